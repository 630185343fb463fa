#include "host/modules/missing_library.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelto {
namespace {

// The next word of `text` (words are parted by blanks), taken off its front.
std::string_view TakeWord(std::string_view& text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    text = {};
    return {};
  }
  text.remove_prefix(start);
  const std::string_view word = text.substr(0, text.find_first_of(" \t"));
  text.remove_prefix(word.size());
  return word;
}

}  // namespace

std::optional<MissingLibrary> FindMissingLibrary(std::string_view loader_reason,
                                                 std::string_view package_list) {
  // "LIBRARY: cannot open shared object file: " and the text of ENOENT, both in the language of
  // the process's messages.
  const std::string not_found = std::string(": ") + std::strerror(ENOENT);
  if (!loader_reason.ends_with(not_found)) return std::nullopt;
  const size_t colon = loader_reason.find(": ");
  if (colon == 0 || colon + not_found.size() >= loader_reason.size()) return std::nullopt;
  std::string_view library = loader_reason.substr(0, colon);
  // A library asked for by its path is named by its file name in the list.
  if (const size_t slash = library.rfind('/'); slash != std::string_view::npos) {
    library.remove_prefix(slash + 1);
  }
  MissingLibrary missing{std::string(library), {}};
  while (!package_list.empty()) {
    const size_t end = package_list.find('\n');
    std::string_view line = package_list.substr(0, end);
    package_list.remove_prefix(end == std::string_view::npos ? package_list.size() : end + 1);
    if (TakeWord(line) == library) {
      missing.package = TakeWord(line);
      break;
    }
  }
  return missing;
}

std::string ReadPackageList(const std::filesystem::path& module) {
  std::filesystem::path list = module;
  list.replace_extension(".packages");
  std::string text;
  const int fd = open(list.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(fd);
  return text;
}

std::string NeedsText(const MissingLibrary& missing) {
  if (missing.package.empty()) return "it needs " + missing.library + ", which is not installed";
  return "it needs the package " + missing.package + " (" + missing.library + " is missing)";
}

}  // namespace kelto
