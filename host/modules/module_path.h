// Where the program's modules are: beside the program, where an install puts them
// (LIBDIR/kelto), or in the build tree's lib/kelto. Each is loaded only when its part is used.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelto {

// The exit code of a program whose module (a display, the PNG writer, the program that loads
// them) cannot be had.
inline constexpr int kModuleFailedExitCode = 1;

// The file name of module `name`: kelto-NAME.so.
std::string ModuleFileName(std::string_view name);

// The file of module `name`, found relative to the running program; empty when there is none.
std::filesystem::path ModulePath(std::string_view name);

// The file `file_name` in the module folder, found as the modules are; empty when there is none.
std::filesystem::path ModuleFolderFile(std::string_view file_name);

// The loader's reason (dlerror's text) for a module at `path` that cannot be loaded, for a
// message: the path, which begins the text as the loader writes it, quoted.
std::string LoaderReason(const std::filesystem::path& path, std::string_view text);

}  // namespace kelto
