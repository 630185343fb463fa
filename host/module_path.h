// Where the program's modules are: beside the program, where an install puts them
// (LIBDIR/kelto), or in the build tree's lib/kelto. Each is loaded only when its part is used.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelto {

// The file name of module `name`: kelto-NAME.so.
std::string ModuleFileName(std::string_view name);

// The file of module `name`, found relative to the running program; empty when there is none.
std::filesystem::path ModulePath(std::string_view name);

// The file `file_name` in the module folder, found as the modules are; empty when there is none.
std::filesystem::path ModuleFolderFile(std::string_view file_name);

}  // namespace kelto
