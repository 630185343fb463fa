#include "host/modules/presenter_module.h"

#include <dlfcn.h>

#include "host/modules/missing_library.h"
#include "host/modules/module_path.h"
#include "host/text/shell_quoted.h"

namespace kelto {

bool PresenterModule::Exists(std::string_view name) {
  return !ModulePath(name).empty();
}

void* LoadModuleFile(std::string_view name, std::string_view display) {
  const std::filesystem::path path = ModulePath(name);
  if (path.empty()) {
    throw PresenterError("kelto: the " + std::string(display) + " display is not installed (" +
                             ModuleFileName(name) + " is missing beside the program)",
                         kModuleFailedExitCode);
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const std::string reason = dlerror();
    if (const auto missing = FindMissingLibrary(reason, ReadPackageList(path))) {
      throw ModuleLibraryMissing("kelto: the " + std::string(display) +
                                     " display is not available: " + NeedsText(*missing),
                                 kModuleFailedExitCode);
    }
    throw PresenterError("kelto: cannot load the " + std::string(display) +
                             " display: " + LoaderReason(path, reason.c_str()),
                         kModuleFailedExitCode);
  }
  return handle;
}

std::unique_ptr<PresenterModule> PresenterModule::Load(std::string_view name) {
  void* handle = LoadModuleFile(name, name);
  void* symbol = dlsym(handle, kPresenterFactoryName);
  if (symbol == nullptr) {
    dlclose(handle);
    throw PresenterError(
        "kelto: " + ShellQuoted(ModulePath(name).string()) + " is not a display module",
        kModuleFailedExitCode);
  }
  return std::unique_ptr<PresenterModule>(
      new PresenterModule(handle, reinterpret_cast<PresenterFactory>(symbol)));
}

PresenterModule::~PresenterModule() {
  // The library stays loaded: threads and handlers of the host libraries that it brought in may
  // outlive the presenter, and the process ends soon after anyway.
}

std::unique_ptr<Presenter> PresenterModule::Create(const PresenterSetup& setup) const {
  return std::unique_ptr<Presenter>(factory_(&setup));
}

}  // namespace kelto
