// A module that the loader cannot load: the library it is linked with is not installed.
extern "C" int kelto_absent_library_answer();

extern "C" int kelto_module_without_library_answer() {
  return kelto_absent_library_answer();
}
