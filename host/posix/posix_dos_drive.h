// The DOS drive over the Linux file system. Drive C: is the host root and its current
// directory the process's working directory in its DOS form; there are no other drives. A path
// is resolved one component at a time without regard to case, as a DOS file system would be: an
// exact match wins, otherwise the first match in byte order, otherwise the entry whose short
// alias it is (the walk: services/files/dos_walk.h). A path that begins with the current directory
// goes on from the working directory itself. A missing file is created under its name as typed
// (after shaping), mode 0666 less the umask; nothing else is ever written. A directory refuses
// every access. A terminal switched to raw mode is set back when its handle is closed.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "host/posix/posix_directories.h"
#include "services/files/kept_directories.h"
#include "services/files/walked_dos_drive.h"

namespace kelto {

class PosixDosDrive final : public WalkedDosDrive {
 public:
  PosixDosDrive() = default;
  PosixDosDrive(const PosixDosDrive&) = delete;
  PosixDosDrive& operator=(const PosixDosDrive&) = delete;
  ~PosixDosDrive() override;

  DosResult<int> Open(const std::string& path, Access access) override;
  DosStatus CreateEmpty(const std::string& path) override;
  DosStatus Close(int handle) override;
  DosResult<DeviceInformation> GetDeviceInformation(int handle) override;
  DosStatus SetRawMode(int handle) override;
  DosStatus Seek(int handle, uint64_t offset) override;
  DosResult<size_t> Read(int handle, std::span<char> bytes) override;
  std::optional<OpenFileFacts> FactsOf(int handle) const override;
  void SetEndingDescriptor(int descriptor) override { ending_descriptor_ = descriptor; }
  void SetWaitBegins(std::function<void()> wait_begins) override {
    wait_begins_ = std::move(wait_begins);
  }

  // The host path that a full DOS path names, when it names something that exists.
  std::optional<std::string> HostPathOf(const std::string& dos_path) const;

 private:
  const HostDirectories& directories() const override { return kept_; }
  void RestoreTerminal(int handle);

  std::map<int, termios> saved_terminals_;  // by handle: the settings found before raw mode
  // A handle this drive opened: its file type, which an open descriptor keeps for its whole
  // life, so that it is asked of the host once; for a regular file the handle's pointer, kept
  // here and read at with pread, so that a seek costs no system call; and the host path it was
  // opened by, for what the host says of its failures; and a regular file's length at the open.
  struct Opened {
    mode_t kind = 0;
    off_t position = 0;
    std::string path;
    uint64_t length = 0;
  };
  std::map<int, Opened> opened_;
  std::string PathOf(int handle) const;
  // The file type of a handle, from the open or from the host.
  std::optional<mode_t> KindOf(int handle) const;
  int ending_descriptor_ = -1;
  PosixDirectories directories_;
  KeptDirectories kept_{directories_};  // what was learnt of each directory walked
  std::function<void()> wait_begins_;
};

}  // namespace kelto
