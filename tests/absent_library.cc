// A library that the module_without_library fixture is linked with and that no search path leads
// to where that module is loaded.
extern "C" int kelto_absent_library_answer() {
  return 42;
}
