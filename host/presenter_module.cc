#include "host/presenter_module.h"

#include <dlfcn.h>

#include <system_error>

namespace kelto {
namespace {

// Exit code of a program whose chosen device cannot be had.
constexpr int kNoDeviceExitCode = 1;

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path();
}

std::string FileName(std::string_view name) {
  return "kelto-" + std::string(name) + ".so";
}

}  // namespace

std::filesystem::path PresenterModulePath(std::string_view name) {
  const std::filesystem::path folder = ProgramFolder();
  if (folder.empty()) return {};
  // Installed: bin/kelto beside lib/.../kelto/; in the build tree: build/kelto beside
  // build/lib/kelto/.
  for (const std::filesystem::path& relative :
       {std::filesystem::path(KELTO_MODULE_DIR_FROM_PROGRAM), std::filesystem::path("lib/kelto")}) {
    std::filesystem::path candidate = (folder / relative / FileName(name)).lexically_normal();
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

bool PresenterModule::Exists(std::string_view name) {
  return !PresenterModulePath(name).empty();
}

std::unique_ptr<PresenterModule> PresenterModule::Load(std::string_view name) {
  const std::filesystem::path path = PresenterModulePath(name);
  if (path.empty()) {
    throw PresenterError("kelto: the " + std::string(name) + " display is not installed (" +
                             FileName(name) + " is missing beside the program)",
                         kNoDeviceExitCode);
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    throw PresenterError(
        "kelto: cannot load the " + std::string(name) + " display: " + std::string(dlerror()),
        kNoDeviceExitCode);
  }
  void* symbol = dlsym(handle, kPresenterFactoryName);
  if (symbol == nullptr) {
    dlclose(handle);
    throw PresenterError("kelto: " + path.string() + " is not a display module", kNoDeviceExitCode);
  }
  return std::unique_ptr<PresenterModule>(
      new PresenterModule(handle, reinterpret_cast<PresenterFactory>(symbol)));
}

PresenterModule::~PresenterModule() {
  // The library stays loaded: threads and handlers of the host libraries that it brought in may
  // outlive the presenter, and the process ends soon after anyway.
}

// The caller owns the presenter; a null from the factory becomes an empty pointer.
std::unique_ptr<Presenter> PresenterModule::Create(const PresenterSetup& setup) const {
  return std::unique_ptr<Presenter>(factory_(&setup));
}

}  // namespace kelto
