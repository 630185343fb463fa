// "-" as FILE: the data comes from standard input, read once and at most what a viewing shows
// (the skip, then 58 pages of 572 bytes), and the keys from the console in its place. On drive
// C: the data is the file C:\DEV\STDIN, the name typed at the prompt; every other path leads to
// the host's files as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "services/files/forwarding_dos_drive.h"
#include "services/files/memory_dos_drive.h"
#include "services/files/skipping_dos_drive.h"

namespace kelto {

inline constexpr char kStandardInputDosName[] = "C:\\DEV\\STDIN";
// The most bytes a viewing shows: 58 pages of 572.
inline constexpr size_t kViewingBytes = 58 * 572;

// Refuses (StartRefused) what cannot be viewed so, before anything is read: standard input
// that is a terminal (it holds the keys, not the data), a skip from the end of something that is
// not a regular file, and a run with no keys anywhere else: no presenter tried and no terminal.
void CheckStandardInputData(ByteOffset skip, bool presenter_tried);

// The data's descriptor, taken off standard input: descriptor 0 becomes the controlling
// terminal, or /dev/null without one, which is the console, so that the keys come from the
// window or the terminal (as less reads them).
int TakeStandardInputData();

// The drive that holds the data as C:\DEV\STDIN, read from `descriptor` at its first open,
// which is then closed: the writer of a pipe is not left waiting for a reader, nor is more read
// from it. The read waits beside the ending descriptor, as a device's does.
class StandardInputDrive final : public ForwardingDosDrive {
 public:
  StandardInputDrive(int descriptor, ByteOffset skip);
  ~StandardInputDrive() override;
  StandardInputDrive(const StandardInputDrive&) = delete;
  StandardInputDrive& operator=(const StandardInputDrive&) = delete;

  DosResult<int> Open(const std::string& path, Access access) override;
  DosStatus CreateEmpty(const std::string& path) override;
  std::optional<OpenFileFacts> FactsOf(int handle) const override;
  void SetEndingDescriptor(int descriptor) override { ending_descriptor_ = descriptor; }
  void SetWaitBegins(std::function<void()> wait_begins) override {
    wait_begins_ = std::move(wait_begins);
  }

 private:
  // Holds the data, made before the drive in front of it.
  struct Held {
    MemoryDosDrive memory;
  };
  StandardInputDrive(std::unique_ptr<Held> held, int descriptor, ByteOffset skip);
  void ReadOnce();
  void ReadRegularFile(std::string& data);
  void ReadStream(std::string& data);
  // Waits until the descriptor can be read; throws Terminated when the program is ended first.
  void WaitForData();

  std::unique_ptr<Held> held_;
  int descriptor_;
  ByteOffset skip_;
  bool read_ = false;
  uint64_t first_ = 0;              // the offset in the stream of the first byte held
  std::optional<uint64_t> length_;  // the stream's length, once its end was met
  int ending_descriptor_ = -1;
  std::function<void()> wait_begins_;
};

}  // namespace kelto
