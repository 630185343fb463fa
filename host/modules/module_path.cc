#include "host/modules/module_path.h"

#include <system_error>

#include "host/text/shell_quoted.h"

namespace kelto {
namespace {

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path();
}

}  // namespace

std::string ModuleFileName(std::string_view name) {
  return "kelto-" + std::string(name) + ".so";
}

std::filesystem::path ModulePath(std::string_view name) {
  return ModuleFolderFile(ModuleFileName(name));
}

std::filesystem::path ModuleFolderFile(std::string_view file_name) {
  const std::filesystem::path folder = ProgramFolder();
  if (folder.empty()) return {};
  // A program installed among the modules (the one that loads them for a static one) has
  // them in its own folder. Installed: bin/kelto beside lib/.../kelto/; in the build tree:
  // build/kelto beside build/lib/kelto/.
  for (const std::filesystem::path& relative :
       {std::filesystem::path("."), std::filesystem::path(KELTO_MODULE_DIR_FROM_PROGRAM),
        std::filesystem::path("lib/kelto")}) {
    std::filesystem::path candidate = (folder / relative / file_name).lexically_normal();
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

std::string LoaderReason(const std::filesystem::path& path, std::string_view text) {
  const std::string prefix = path.string() + ": ";
  if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return ShellQuoted(path.string()) + ": " + std::string(text);
}

}  // namespace kelto
