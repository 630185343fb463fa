#include "host/png/screen_png_writer.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "host/modules/missing_library.h"
#include "host/modules/module_path.h"
#include "host/png/png_module.h"
#include "host/text/shell_quoted.h"

namespace kelto {

ScreenPngWriter LoadScreenPngWriter() {
  const std::filesystem::path path = ModulePath("png");
  if (path.empty()) return {};
  // Never closed: the process ends soon after its last screenshot anyway.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const std::string reason = dlerror();
    if (const auto missing = FindMissingLibrary(reason, ReadPackageList(path)))
      throw std::runtime_error(NeedsText(*missing));
    throw std::runtime_error("cannot load the PNG writer: " + LoaderReason(path, reason.c_str()));
  }
  void* symbol = dlsym(handle, kWriteScreenPngEntryName);
  if (symbol == nullptr) {
    dlclose(handle);
    throw std::runtime_error(ShellQuoted(path.string()) + " is not the PNG writer");
  }
  const auto entry = reinterpret_cast<WriteScreenPngEntry>(symbol);
  return [entry](const std::filesystem::path& file, const DisplayState& screen) {
    char reason[512] = "";
    if (!entry(file.c_str(), &screen, reason, sizeof reason)) throw std::runtime_error(reason);
  };
}

}  // namespace kelto
