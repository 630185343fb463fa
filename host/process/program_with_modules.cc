/*
 * Answers whether a module can be had, and replaces the process where another program must load
 * it. With KELTO_PROGRAM_WITH_MODULES defined, a module needs its own path and that program's;
 * without it, its own path is enough.
 */
#include "host/process/program_with_modules.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/modules/module_path.h"
#include "host/text/shell_quoted.h"

namespace kelto {
namespace {

std::filesystem::path ProgramWithModules() {
#ifdef KELTO_PROGRAM_WITH_MODULES
  return ModuleFolderFile(KELTO_PROGRAM_WITH_MODULES);
#else
  return {};
#endif
}

}  // namespace

bool ModuleAvailable(std::string_view name) {
  if (ModulePath(name).empty()) return false;
  return kModulesLoadHere || !ProgramWithModules().empty();
}

bool ProgramWithModulesMissing() {
  return !kModulesLoadHere && ProgramWithModules().empty();
}

void HandOverToProgramWithModules(char** argv) {
  const std::filesystem::path program = ProgramWithModules();
  // execv returns only on failure, so past this line either there was no path to run or errno
  // tells why.
  if (!program.empty()) execv(program.c_str(), argv);
  const std::string why = program.empty()
                              ? "it is not installed beside them"
                              : ShellQuoted(program.string()) + ": " + std::strerror(errno);
  std::fprintf(stderr, "kelto: cannot start the program that loads the modules: %s\n", why.c_str());
  // _exit flushes no stdio buffers and runs no exit handlers, so the message is pushed out first.
  std::fflush(stderr);
  _exit(kModuleFailedExitCode);
}

}  // namespace kelto
