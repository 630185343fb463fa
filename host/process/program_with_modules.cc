#include "host/process/program_with_modules.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/modules/module_path.h"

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

void HandOverToProgramWithModules(char** argv) {
  const std::filesystem::path program = ProgramWithModules();
  if (!program.empty()) execv(program.c_str(), argv);
  std::fprintf(stderr, "kelto: cannot start %s: %s\n",
               program.empty() ? "the program that loads the modules" : program.c_str(),
               program.empty() ? "it is not installed beside them" : std::strerror(errno));
  std::fflush(stderr);
  _exit(kModuleFailedExitCode);
}

}  // namespace kelto
