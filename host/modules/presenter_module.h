// Finds a presenter module beside the program and loads it, only when that presenter is chosen.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "host/kit/presenter.h"

namespace kelto {

// Loads module `name` (kelto-NAME.so) from the module folder, for the display `display`, whose
// name the messages give: the loader's handle, never closed. Throws ModuleLibraryMissing when a
// library it needs is not installed, else PresenterError with the loader's own reason.
void* LoadModuleFile(std::string_view name, std::string_view display);

class PresenterModule {
 public:
  // The module of presenter `name` ("window", "terminal") in the module folder beside the
  // program: where an install puts it, or in the build tree's lib/kelto. Throws
  // ModuleLibraryMissing when a library it needs is not installed, else PresenterError with the
  // loader's own reason when it cannot be loaded.
  static std::unique_ptr<PresenterModule> Load(std::string_view name);
  // Whether the module file is there at all (nothing is loaded).
  static bool Exists(std::string_view name);

  ~PresenterModule();
  PresenterModule(const PresenterModule&) = delete;
  PresenterModule& operator=(const PresenterModule&) = delete;

  std::unique_ptr<Presenter> Create(const PresenterSetup& setup) const;

 private:
  PresenterModule(void* handle, PresenterFactory factory) : handle_(handle), factory_(factory) {}

  // Kept though never closed (see the destructor): the loaded library's handle.
  [[maybe_unused]] void* handle_;
  PresenterFactory factory_;
};

}  // namespace kelto
