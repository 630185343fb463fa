#include "host/posix/posix_directories.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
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

int64_t PosixDirectories::Now() const {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

std::optional<int64_t> PosixDirectories::ChangeTimeResolution(const std::string& directory) const {
  struct statfs file_system;
  if (statfs(directory.c_str(), &file_system) != 0) return std::nullopt;
  // The granularity of each local file system's times, in nanoseconds (the magic numbers of
  // linux/magic.h). Network file systems take their times from a server's clock, user-space ones
  // from whatever their daemon says.
  constexpr int64_t kNanosecond = 1;
  static constexpr struct {
    unsigned long type;
    int64_t granularity;
  } kLocal[] = {
      {0xEF53, kNanosecond},      // ext2, ext3, ext4
      {0x58465342, kNanosecond},  // xfs
      {0x9123683E, kNanosecond},  // btrfs
      {0x01021994, kNanosecond},  // tmpfs
      {0x858458F6, kNanosecond},  // ramfs
      {0xF2F52010, kNanosecond},  // f2fs
      {0x794C7630, kNanosecond},  // overlay
      {0x2FC12FC1, kNanosecond},  // zfs
      {0xCA451A4E, kNanosecond},  // bcachefs
      {0x7366746E, 100},          // ntfs3
      {0x2011BAB0, 10'000'000},   // exfat
      {0x4D44, 2'000'000'000},    // vfat, msdos
  };
  const auto type = static_cast<unsigned long>(file_system.f_type);
  for (const auto& local : kLocal) {
    if (local.type != type) continue;
    // Times come from the kernel's coarse clock, which moves a tick at a time.
    timespec tick{0, 10'000'000};
    clock_getres(CLOCK_REALTIME_COARSE, &tick);
    return local.granularity + 2 * (int64_t{tick.tv_sec} * 1'000'000'000 + tick.tv_nsec);
  }
  return std::nullopt;
}

std::optional<std::string> PosixDirectories::WorkingDirectoryPath() const {
  std::array<char, PATH_MAX> buffer;
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return std::nullopt;
  return std::string(buffer.data());
}

}  // namespace kelto
