// Finds a presenter module beside the program and loads it, only when that presenter is chosen.
#pragma once

#include <memory>
#include <string_view>

#include "host/kit/presenter.h"

namespace kelto {

// A presenter module that is there but lacks a library it needs: its message names the package
// that brings the library.
class ModuleLibraryMissing : public PresenterError {
 public:
  using PresenterError::PresenterError;
};

class PresenterModule {
 public:
  // The module of presenter `name` ("window", "terminal") in the module folder beside the
  // program: where an install puts it, or in the build tree's lib/kelto. Throws
  // ModuleLibraryMissing when a library it needs is not installed, else PresenterError with the
  // loader's own reason when it cannot be loaded.
  static std::unique_ptr<PresenterModule> Load(std::string_view name);

  std::unique_ptr<Presenter> Create(const PresenterSetup& setup) const;

 private:
  explicit PresenterModule(PresenterFactory factory) : factory_(factory) {}

  PresenterFactory factory_;
};

}  // namespace kelto
