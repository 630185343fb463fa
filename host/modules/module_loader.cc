/*
 * Loads a module with the dynamic loader, looks up its entry point and turns each failure into a
 * ModuleLoadError with its reason.
 */
#include "host/modules/module_loader.h"

#include <dlfcn.h>

#include "host/modules/missing_library.h"
#include "host/modules/module_path.h"
#include "host/text/shell_quoted.h"

namespace kelto {

void* LoadModuleEntryAt(const std::filesystem::path& path, const char* entry) {
  using enum ModuleLoadError::Reason;
  // RTLD_NOW resolves undefined functions here, so a missing one fails the load and not a later
  // call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Copied at once, as a later loader call may overwrite dlerror's text.
    const std::string reason = dlerror();
    if (const auto missing = FindMissingLibrary(reason, ReadPackageList(path))) {
      throw ModuleLoadError(kLibraryMissing, NeedsText(*missing));
    }
    throw ModuleLoadError(kNotLoadable, LoaderReason(path, reason));
  }
  void* symbol = dlsym(handle, entry);
  if (symbol == nullptr) {
    dlclose(handle);
    throw ModuleLoadError(kNoEntry, ShellQuoted(path.string()));
  }
  return symbol;
}

void* LoadModuleEntry(std::string_view name, const char* entry) {
  const std::filesystem::path path = ModulePath(name);
  if (path.empty())
    throw ModuleLoadError(ModuleLoadError::Reason::kNotInstalled, ModuleFileName(name));
  return LoadModuleEntryAt(path, entry);
}

}  // namespace kelto
