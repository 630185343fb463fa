// A cache in front of a host's directories, so that a name found in a large directory at every
// page costs one look at the directory instead of reading and sorting all its names: what was
// learnt of a directory (its names, and the entry each component reached there, found as
// dos_names.h finds it) is kept and answers again while the directory is the same one (its
// device and inode) with the same change time. A change time says nothing of a change made
// within its resolution after the directory was read: what was read while the directory's last
// change was that recent, or on a file system whose times this machine's clock does not stamp,
// is not trusted, and the directory is read again at the next look.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/files/host_directories.h"

namespace kelto {

class KeptDirectories final : public HostDirectories {
 public:
  // `host` outlives this.
  explicit KeptDirectories(const HostDirectories& host) : host_(host) {}

  HostLook Look(const std::string& path, bool follow_link) const override {
    return host_.Look(path, follow_link);
  }
  std::optional<std::vector<std::string>> List(const std::string& directory) const override {
    return host_.List(directory);
  }
  std::optional<std::string> WorkingDirectoryPath() const override {
    return host_.WorkingDirectoryPath();
  }
  int64_t Now() const override { return host_.Now(); }
  std::optional<int64_t> ChangeTimeResolution(const std::string& directory) const override {
    return host_.ChangeTimeResolution(directory);
  }

  // Reads the directory and keeps what it holds.
  std::optional<std::string> FindEntryIn(const std::string& directory,
                                         std::string_view component) const override;
  // Answers from what was kept, after one look at the directory.
  std::optional<KeptEntry> KeptEntryIn(const std::string& directory,
                                       std::string_view component) const override;
  void FileOpened(const std::string& path, uint64_t device, uint64_t inode) const override;

 private:
  struct Found {
    std::string name;
    std::optional<bool> plain_file;  // asked of the host at the first answer from the cache
    uint64_t device = 0;             // with `inode`, the regular file seen then
    uint64_t inode = 0;
  };
  struct Kept {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t change_time = 0;
    bool trusted = false;  // its change time was older than its resolution when it was read
    std::vector<std::string> names;
    std::map<std::string, Found, std::less<>> found;  // by component
  };

  const HostDirectories& host_;
  mutable std::map<std::string, Kept, std::less<>> kept_;  // by directory
};

}  // namespace kelto
