// What the DOS drive needs of the host's file system to find a file: the facts of one path and
// the names of one directory. The walk of a DOS path (dos_walk.h) and the DOS form of a host path
// (host_dos_form.h) are pure functions over it; the Linux file system is one (host/posix), a tree
// held in memory another (memory_dos_drive.h).
//
// A path's identity and change time are part of its facts, so that what is learnt of a directory
// (its names sorted, their aliases) can be kept and checked against them at the next look
// instead of being read again: such a cache stands in front of another HostDirectories and
// answers FindEntryIn from what it kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelto {

enum class HostKind : uint8_t {
  kRegular,
  kDirectory,
  kCharacterDevice,
  kFifo,
  kSocket,
  kLink,  // only when the look does not follow links
  kOther,
};

// Whether DOS sees a file of this kind as a character device: it is read as it comes, never at
// an offset.
inline bool IsCharacterDevice(HostKind kind) {
  return kind == HostKind::kCharacterDevice || kind == HostKind::kFifo || kind == HostKind::kSocket;
}

struct HostEntry {
  HostKind kind = HostKind::kOther;
  uint64_t device = 0;  // with `inode`, the file's identity
  uint64_t inode = 0;
  int64_t change_time = 0;  // in nanoseconds; a directory's changes with its names
};

// A look at a path: its facts, or the host's error number (errno) when it cannot be had.
struct HostLook {
  std::optional<HostEntry> entry;
  int error = 0;
};

class HostDirectories {
 public:
  virtual ~HostDirectories() = default;

  // `path` is absolute. Without `follow_link`, a link is seen as itself.
  virtual HostLook Look(const std::string& path, bool follow_link) const = 0;
  // The names in `directory` without "." and ".."; nothing when it cannot be read.
  virtual std::optional<std::vector<std::string>> List(const std::string& directory) const = 0;
  // The absolute path of the working directory; nothing when the host cannot tell it.
  virtual std::optional<std::string> WorkingDirectoryPath() const = 0;

  // The name in `directory` that a shaped DOS component reaches when its exact name is not
  // there (FindEntry of dos_names.h over the listing): "" for none, nothing when the directory
  // cannot be listed.
  virtual std::optional<std::string> FindEntryIn(const std::string& directory,
                                                 std::string_view component) const;

  // What a cache kept of the entry that `component` reaches in `directory` (exact name, case,
  // alias), when what it learnt of the directory still holds: nothing when it has nothing to say,
  // and the walk looks for itself.
  struct KeptEntry {
    std::string name;         // "" for none
    bool plain_file = false;  // a regular file itself, not through a link
  };
  virtual std::optional<KeptEntry> KeptEntryIn(const std::string& /*directory*/,
                                               std::string_view /*component*/) const {
    return std::nullopt;
  }

  // Told of each file the drive opened by a walked path, with the identity of what it opened: a
  // cache that kept another file under that name forgets the directory.
  virtual void FileOpened(const std::string& /*path*/, uint64_t /*device*/,
                          uint64_t /*inode*/) const {}

  // The time now, in nanoseconds, on the clock that stamps change times.
  virtual int64_t Now() const { return 0; }
  // How long after a change of `directory` a further change can leave its change time as it
  // was: the resolution of the times that stamp it. Nothing where its times are not stamped by
  // the clock of Now (a network or user-space file system, or a host that does not tell):
  // nothing learnt of it can be trusted by its time.
  virtual std::optional<int64_t> ChangeTimeResolution(const std::string& /*directory*/) const {
    return std::nullopt;
  }
};

}  // namespace kelto
