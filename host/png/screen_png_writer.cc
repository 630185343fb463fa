/*
 * Wraps the module's entry function, which reports failure by a false result and text in a buffer,
 * in a callable that throws instead.
 */
#include "host/png/screen_png_writer.h"

#include <stdexcept>
#include <string>

#include "host/modules/module_loader.h"
#include "host/png/png_module.h"

namespace kelto {

ScreenPngWriter LoadScreenPngWriter() {
  WriteScreenPngEntry entry = nullptr;
  try {
    entry = reinterpret_cast<WriteScreenPngEntry>(LoadModuleEntry("png", kWriteScreenPngEntryName));
  } catch (const ModuleLoadError& error) {
    switch (error.reason()) {
      case ModuleLoadError::Reason::kNotInstalled:
        return {};
      case ModuleLoadError::Reason::kLibraryMissing:
        throw std::runtime_error(error.what());
      case ModuleLoadError::Reason::kNotLoadable:
        throw std::runtime_error(std::string("cannot load the PNG writer: ") + error.what());
      case ModuleLoadError::Reason::kNoEntry:
        // Goes on to the throw after the switch, where what() begins the sentence.
        break;
    }
    throw std::runtime_error(std::string(error.what()) + " is not the PNG writer");
  }
  // Captured by value, since the closure outlives this function's local.
  return [entry](const std::filesystem::path& file, const DisplayState& screen) {
    // Empty at first, so a failure that writes no reason still gives a terminated string.
    char reason[512] = "";
    if (!entry(file.c_str(), &screen, reason, sizeof reason)) throw std::runtime_error(reason);
  };
}

}  // namespace kelto
