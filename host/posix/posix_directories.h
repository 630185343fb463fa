// The Linux file system as the DOS drive looks at it: lstat or stat for the facts of a path,
// readdir for the names of a directory, getcwd for the working directory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/files/host_directories.h"

namespace kelto {

class PosixDirectories final : public HostDirectories {
 public:
  HostLook Look(const std::string& path, bool follow_link) const override;
  std::optional<std::vector<std::string>> List(const std::string& directory) const override;
  std::optional<std::string> WorkingDirectoryPath() const override;
  int64_t Now() const override;
  // The file systems that this machine's kernel stamps with its own clock, at its tick and at
  // the file system's own granularity; nothing for the others.
  std::optional<int64_t> ChangeTimeResolution(const std::string& directory) const override;
};

// The file kind of a stat mode.
HostKind HostKindOf(unsigned mode);

}  // namespace kelto
