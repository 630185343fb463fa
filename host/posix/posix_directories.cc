#include "host/posix/posix_directories.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <string_view>

namespace kelto {

HostKind HostKindOf(unsigned mode) {
  if (S_ISREG(mode)) return HostKind::kRegular;
  if (S_ISDIR(mode)) return HostKind::kDirectory;
  if (S_ISCHR(mode)) return HostKind::kCharacterDevice;
  if (S_ISFIFO(mode)) return HostKind::kFifo;
  if (S_ISSOCK(mode)) return HostKind::kSocket;
  if (S_ISLNK(mode)) return HostKind::kLink;
  return HostKind::kOther;
}

HostLook PosixDirectories::Look(const std::string& path, bool follow_link) const {
  struct stat status;
  if ((follow_link ? stat(path.c_str(), &status) : lstat(path.c_str(), &status)) != 0) {
    return {std::nullopt, errno};
  }
  HostEntry entry;
  entry.kind = HostKindOf(status.st_mode);
  entry.device = status.st_dev;
  entry.inode = status.st_ino;
  entry.change_time = int64_t{status.st_ctim.tv_sec} * 1'000'000'000 + status.st_ctim.tv_nsec;
  return {entry};
}

std::optional<std::vector<std::string>> PosixDirectories::List(const std::string& directory) const {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(listing);
  return names;
}

std::optional<std::string> PosixDirectories::WorkingDirectoryPath() const {
  std::array<char, PATH_MAX> buffer;
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return std::nullopt;
  return std::string(buffer.data());
}

}  // namespace kelto
