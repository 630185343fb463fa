// The walk of a full DOS path over a host's directories, as a DOS file system would resolve it:
// one component at a time without regard to case (the exact name first, otherwise the first
// match in byte order, otherwise the entry whose short alias it is: dos_names.h), DOS's own
// device names in every directory, and a path that begins with the current directory going on
// from the working directory itself. A pure function of what the directories tell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/files/dos_error.h"
#include "services/files/host_directories.h"
#include "services/files/host_dos_form.h"
#include "services/host_failure.h"

namespace kelto {

// Where a full DOS path leads on the host.
struct WalkedPath {
  // The host path of the file (or of the directory, when the DOS path ends with a separator);
  // when nothing is there, the file to create, under the last component as given.
  std::string path;
  bool exists = false;
  bool plain_file = false;  // seen to be a regular file itself, not through a link
};

// Walks `dos_path` ("C:\..." as shaped) from the root of `directories`, or from `working` where
// the path lies within its DOS form. Raises the critical error of an unknown unit for another
// drive, and a disk failure on the way as its own; what the host said of a failed look goes to
// `noted`.
DosResult<WalkedPath> WalkDosPath(const HostDirectories& directories, std::string_view dos_path,
                                  const WorkingDirectory* working, std::optional<HostError>& noted);

// The components of a DOS path, split at backslashes and slashes; empty ones kept.
std::vector<std::string_view> SplitDosPath(std::string_view path);

}  // namespace kelto
