// Loading a module and finding its entry point: the one loader of the presenters and the PNG
// writer. A module loaded is never unloaded: threads and handlers of the host libraries that it
// brought in may outlive what it made, and the process ends soon after anyway.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelto {

// Why a module cannot be had. Each caller words its own message around what().
class ModuleLoadError : public std::runtime_error {
 public:
  enum class Reason {
    kNotInstalled,    // no such module beside the program; what() is its file name
    kLibraryMissing,  // a library it needs is not installed; what() names it and its package
    kNotLoadable,     // the loader refused it otherwise; what() is the quoted path and reason
    kNoEntry,         // loaded, but not the module asked for; what() is its quoted path
  };
  ModuleLoadError(Reason reason, const std::string& detail)
      : std::runtime_error(detail), reason_(reason) {}
  Reason reason() const { return reason_; }

 private:
  Reason reason_;
};

// The entry point `entry` of the module at `path`, loaded now with all it needs. Throws
// ModuleLoadError.
void* LoadModuleEntryAt(const std::filesystem::path& path, const char* entry);

// The entry point `entry` of module `name` (kelto-NAME.so), found beside the program as
// ModulePath finds it. Throws ModuleLoadError.
void* LoadModuleEntry(std::string_view name, const char* entry);

}  // namespace kelto
