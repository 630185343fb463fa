// A DOS drive over a tree of folders and files held in memory, for tests and the web page: the
// same walk of a DOS path as on the host (dos_walk.h), the same refusals where the host would
// refuse (a directory, a device opened for writing, a file without the permission asked), and
// files of each kind the drive tells apart: regular files read at an offset, devices and FIFOs
// read as their bytes come, terminals that are the console and have a raw mode.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/files/host_directories.h"
#include "services/files/walked_dos_drive.h"

namespace kelto {

class MemoryDirectories final : public HostDirectories {
 public:
  struct Node {
    HostKind kind = HostKind::kRegular;
    // A regular file's bytes; what a device or FIFO has still to give, each byte once.
    std::string contents;
    bool readable = true;   // for a directory: can be listed
    bool writable = true;   // for a directory: can take a new file
    bool terminal = false;  // a character device that is a terminal
    uint64_t inode = 0;
    int64_t change_time = 0;
  };

  MemoryDirectories();

  // Adds `path` (absolute) and the directories above it that are missing; gives the node.
  Node& Add(const std::string& path, HostKind kind = HostKind::kRegular, std::string contents = {});
  // Takes `path` and everything below it away, as a change of the directory that held it.
  void Remove(const std::string& path);
  Node* Find(const std::string& path);
  const Node* Find(const std::string& path) const;
  void SetWorkingDirectory(std::optional<std::string> path) { working_ = std::move(path); }

  HostLook Look(const std::string& path, bool follow_link) const override;
  std::optional<std::vector<std::string>> List(const std::string& directory) const override;
  std::optional<std::string> WorkingDirectoryPath() const override { return working_; }
  // Every change is stamped with a time of its own: a count of the changes.
  int64_t Now() const override { return clock_; }
  std::optional<int64_t> ChangeTimeResolution(const std::string&) const override { return 0; }

 private:
  std::map<std::string, Node> nodes_;  // by absolute path; "/" is the root
  std::optional<std::string> working_ = "/";
  uint64_t next_inode_ = 2;
  int64_t clock_ = 1;
};

class MemoryDosDrive final : public WalkedDosDrive {
 public:
  MemoryDirectories& tree() { return tree_; }
  // Whether `handle` is a terminal switched to raw mode.
  bool IsRaw(int handle) const;
  // The host path `handle` was opened by, and with which access; nothing for no such handle.
  std::optional<std::pair<std::string, Access>> OpenedAs(int handle) const;

  DosResult<int> Open(const std::string& path, Access access) override;
  DosStatus CreateEmpty(const std::string& path) override;
  DosStatus Close(int handle) override;
  DosResult<DeviceInformation> GetDeviceInformation(int handle) override;
  DosStatus SetRawMode(int handle) override;
  DosStatus Seek(int handle, uint64_t offset) override;
  DosResult<size_t> Read(int handle, std::span<char> bytes) override;
  std::optional<OpenFileFacts> FactsOf(int handle) const override;

 private:
  struct Opened {
    std::string path;
    Access access = Access::kReadOnly;
    uint64_t position = 0;
    bool raw = false;
  };
  const HostDirectories& directories() const override { return tree_; }
  DosStatus Fail(std::string path, int error) {
    return FromHostError(Note(std::move(path), error));
  }

  MemoryDirectories tree_;
  std::map<int, Opened> opened_;
  int next_handle_ = 5;  // after the handles DOS gives every program
};

}  // namespace kelto
