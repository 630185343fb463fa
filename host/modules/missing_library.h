// A module that cannot be loaded because a library it needs is not installed: which library
// that is, and which package brings it, as the module's build found it. The build writes the
// list beside the module: kelto-NAME.packages, a line "LIBRARY PACKAGE" for each library the
// module needs, directly or through another (no PACKAGE where the build could not tell).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelto {

struct MissingLibrary {
  std::string library;  // as the loader looks for it: "libchafa.so.0"
  std::string package;  // the package that brings it; empty when it is not known
};

// The library that the loader's reason says it could not find, with its package from the
// module's list; nothing when the reason is another.
std::optional<MissingLibrary> FindMissingLibrary(std::string_view loader_reason,
                                                 std::string_view package_list);

// The package list beside the module at `module`; empty when there is none.
std::string ReadPackageList(const std::filesystem::path& module);

// "it needs the package libchafa0 (libchafa.so.0 is missing)", or without a known package
// "it needs libchafa.so.0, which is not installed".
std::string NeedsText(const MissingLibrary& missing);

}  // namespace kelto
