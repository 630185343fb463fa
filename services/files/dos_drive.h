// The DOS calls that the file services are built on, behind one interface: the real one maps
// them onto the host's file system (host/posix/posix_dos_drive.h), another onto a tree held in
// memory (memory_dos_drive.h); tests put a double in front of either to refuse accesses. Every path
// is a full DOS path as shaped, in the letter case the user typed. A critical error (a disk or
// device failure) is raised inside the call as its error number, with nothing of the call left
// behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "services/files/dos_error.h"
#include "services/files/host_dos_form.h"
#include "services/host_failure.h"

namespace kelto {

enum class Access : uint8_t { kReadOnly = 0, kWriteOnly = 1, kReadWrite = 2 };

// What function 4400h reports about a handle.
struct DeviceInformation {
  bool character_device = false;
  bool console_input = false;
  bool console_output = false;
};

// An open handle as the host sees it.
struct OpenFileFacts {
  std::string path;                // the host path it was opened by
  std::string name;                // the file's own name on the host, without its folders
  std::optional<uint64_t> length;  // a disk file's length at the open; nothing for a device
  uint64_t first = 0;              // where the handle's offset 0 lies in the host's file
};

class DosDrive {
 public:
  virtual ~DosDrive() = default;

  virtual uint8_t MajorVersion() const = 0;
  // Function 19h: the current drive letter.
  virtual char CurrentDrive() const = 0;
  // Function 47h: the drive's current directory without drive and leading backslash ("" for
  // the root); nothing when there is no such drive.
  virtual std::optional<std::string> CurrentDirectory(char drive) const = 0;

  // Function 3Dh, compatibility sharing mode: a handle.
  virtual DosResult<int> Open(const std::string& path, Access access) = 0;
  // Function 3Ch with the normal attribute, its handle closed at once (3Eh). Never truncates:
  // a file that is there already is left as it is.
  virtual DosStatus CreateEmpty(const std::string& path) = 0;
  // Function 3Eh.
  virtual DosStatus Close(int handle) = 0;
  // Functions 4400h and 4401h (raw bit added). Raw mode lasts until the handle is closed.
  virtual DosResult<DeviceInformation> GetDeviceInformation(int handle) = 0;
  virtual DosStatus SetRawMode(int handle) = 0;
  // Function 42h, method 0: the handle's pointer to an offset from the start; beyond the end is
  // allowed. Wider than DOS's 32 bits, so that a drive in front of another can add to it.
  virtual DosStatus Seek(int handle, uint64_t offset) = 0;
  // Function 3Fh: one read into `bytes`; fewer bytes than asked at the end or from a device.
  virtual DosResult<size_t> Read(int handle, std::span<char> bytes) = 0;

  // A descriptor that becomes readable when the program is being ended at once (SIGTERM): a
  // read from a device that waits then gives up by throwing Terminated. -1 for none.
  virtual void SetEndingDescriptor(int) {}
  // The working directory that stands for the current directory of C:, read once at the start
  // (nothing when the host could not tell it). Unless it is given, it is read at the first need.
  virtual void SetWorkingDirectory(std::optional<WorkingDirectory>) {}
  // Called before a read from a device waits, so that what the program has written so far is
  // out before it stands still.
  virtual void SetWaitBegins(std::function<void()>) {}

  // What the host knows of an open handle, for telling the user which bytes are on the screen;
  // the program never asks. Nothing for no such handle, or for a drive that cannot tell.
  virtual std::optional<OpenFileFacts> FactsOf(int) const { return std::nullopt; }

  // What the host said at the last failure since the previous call (nothing when no host call
  // failed, or for a drive with no host below it), and forgets it.
  virtual std::optional<HostError> TakeHostError() { return std::nullopt; }
};

}  // namespace kelto
