/*
 * Loads a display's module by name, keeps the factory found in it and makes presenters through
 * that factory. Load rewords each ModuleLoadError as a PresenterError that says what is wrong with
 * the display.
 */
#include "host/modules/presenter_module.h"

#include <string>

#include "host/modules/module_loader.h"
#include "host/modules/module_path.h"

namespace kelto {

std::unique_ptr<PresenterModule> PresenterModule::Load(std::string_view name) {
  try {
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<PresenterModule>(new PresenterModule(
        reinterpret_cast<PresenterFactory>(LoadModuleEntry(name, kPresenterFactoryName))));
  } catch (const ModuleLoadError& error) {
    const std::string display(name);
    const std::string detail = error.what();
    switch (error.reason()) {
      case ModuleLoadError::Reason::kNotInstalled:
        throw PresenterError("kelto: the " + display + " display is not installed (" + detail +
                                 " is missing beside the program)",
                             kModuleFailedExitCode);
      case ModuleLoadError::Reason::kLibraryMissing:
        throw ModuleLibraryMissing("kelto: the " + display + " display is not available: " + detail,
                                   kModuleFailedExitCode);
      case ModuleLoadError::Reason::kNotLoadable:
        throw PresenterError("kelto: cannot load the " + display + " display: " + detail,
                             kModuleFailedExitCode);
      // Leaves the switch for the throw below, where detail is the quoted path of a module that
      // loaded but lacks the factory entry.
      case ModuleLoadError::Reason::kNoEntry:
        break;
    }
    throw PresenterError("kelto: " + detail + " is not a display module", kModuleFailedExitCode);
  }
}

std::unique_ptr<Presenter> PresenterModule::Create(const PresenterSetup& setup) const {
  // The caller owns the presenter that the factory returns.
  return std::unique_ptr<Presenter>(factory_(&setup));
}

}  // namespace kelto
