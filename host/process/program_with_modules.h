// A program linked statically, as a static PIE, starts in a fraction of the time that loading
// the shared C library takes; but it cannot load the modules, which bring in a shared C library
// of their own. A run that needs a module (the window, the terminal, the PNG writer) is
// therefore handed on, by exec, to the same program linked dynamically, installed among the
// modules. A program linked dynamically loads them itself.
#pragma once

#include <string_view>

namespace kelto {

#ifdef KELTO_PROGRAM_WITH_MODULES
inline constexpr bool kModulesLoadHere = false;
#else
inline constexpr bool kModulesLoadHere = true;
#endif

// Whether module `name` is installed and can be loaded: here, or by the program that loads the
// modules.
bool ModuleAvailable(std::string_view name);

// Where the modules cannot be loaded here: the program that loads them is not installed beside
// them (a copied program, a broken install), so that no module can be had.
bool ProgramWithModulesMissing();

// Runs the program that loads the modules in place of this one, with the same arguments and
// environment; the signals blocked and ignored here stay so. Where it cannot be run, reports
// why and ends the process with exit code 1, as for a module that cannot be loaded.
[[noreturn]] void HandOverToProgramWithModules(char** argv);

}  // namespace kelto
