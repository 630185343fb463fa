// The controlling terminal: raw mode, its size, reads and writes, and the setting back of
// everything on every way out, a crash included.
#pragma once

#include <termios.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace kelto {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  int width_pixels = 0;  // 0 when the terminal does not tell
  int height_pixels = 0;
};

class TerminalDevice {
 public:
  TerminalDevice() = default;
  ~TerminalDevice();
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Opens /dev/tty and puts it into raw mode: every byte arrives as typed (Ctrl+C too, never
  // as a signal), and nothing written is changed (the writer sends CR LF itself). From then on
  // a crash signal sets the terminal back before the process dies. Throws PresenterError.
  void Open();
  // Bytes written when the terminal is set back, on any way out (at most 127).
  void SetRestoreBytes(std::string_view bytes);
  // Writes the restore bytes and sets the terminal's modes back as they were found.
  void Close();
  // The same from a signal handler: async-signal-safe.
  static void EmergencyRestore() noexcept;
  // From any thread, around a stop of the process: Suspend sets the terminal back as Close
  // does, but keeps it open; Resume puts it into raw mode again and writes `resume_bytes`.
  // What is written between the two is dropped: the screen is drawn anew after it.
  void Suspend();
  void Resume(std::string_view resume_bytes);

  // The size as the terminal tells it, its cells at most kMostColumns × kMostRows: a terminal
  // said to be larger is taken as a window of that many cells at its top left, so that what is
  // kept of the screen's cells stays a megabyte or so a frame.
  TerminalSize Size() const;
  // As many cells as an 8K display shows with cells of 16 × 27 pixels.
  static constexpr int kMostColumns = 480;
  static constexpr int kMostRows = 160;
  int descriptor() const { return fd_; }
  // Writes everything, waiting while the terminal does not take it.
  void Write(std::string_view bytes) const;
  // Appends what has arrived, at most `limit` bytes, without waiting. False when the terminal
  // is gone: hung up (the end of its input) or failing (an input error).
  bool Read(std::string& bytes, size_t limit) const;
  // Waits up to `limit` for bytes; false when none came.
  bool WaitForInput(std::chrono::milliseconds limit) const;

 private:
  int fd_ = -1;
  bool raw_ = false;
  // A write, a suspension or a resumption at a time; a suspension waits no longer than a while
  // for a write stuck on a terminal nobody reads.
  mutable std::mutex writing_;
  std::atomic<bool> suspended_{false};
};

}  // namespace kelto
