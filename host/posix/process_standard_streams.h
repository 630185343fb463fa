// The process's own standard input and output, descriptors 0 and 1, as the run time's standard
// streams: reads that wait in poll() beside a descriptor that the end of the program makes
// readable, and output held until a chunk is full, a read waits or the program ends.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>

#include "services/standard_streams.h"

namespace kelto {

// Whether the stream carries data (a regular file, a pipe or FIFO, a socket) and so counts as
// redirected; a terminal, /dev/null, another character device or a closed stream is the console.
bool CarriesData(int fd);

// The process's own standard input and output, descriptors 0 and 1.
class ProcessStandardStreams final : public StandardStreams {
 public:
  ProcessStandardStreams(int input_fd = 0, int output_fd = 1);
  ~ProcessStandardStreams() override;

  std::optional<uint8_t> ReadInputByte() override;
  void WriteOutput(std::string_view bytes) override;
  void FlushOutput() override;
  bool InputIsRedirected() const override { return input_redirected_; }
  bool OutputIsRedirected() const override { return output_redirected_; }

  // From any thread: a read of standard input that waits, or the next one, throws Terminated
  // instead of waiting on (the program is being ended by a signal).
  void InterruptInput();
  // Readable from the moment InterruptInput was called; for other waits to watch too.
  int interrupt_descriptor() const { return interrupt_fd_; }
  // Called once, on the writing thread, when standard output turns out to have no reader any
  // more (a closed pipe). What would have gone there is dropped.
  void SetOutputClosedHandler(std::function<void()> handler) {
    output_closed_handler_ = std::move(handler);
  }
  // Called once, on the writing thread, when standard output cannot take what is written any
  // more (a full disk, an I/O error): what would have gone there is dropped, and output_error()
  // tells why.
  void SetOutputFailedHandler(std::function<void()> handler) {
    output_failed_handler_ = std::move(handler);
  }
  // The errno of the write that failed; 0 while every write has gone through (or only the
  // reader of a pipe has gone).
  int output_error() const { return output_error_; }

 private:
  // The input's file type is asked of the host once.
  ProcessStandardStreams(int input_fd, int output_fd, mode_t input_kind);

  int input_fd_;
  int output_fd_;
  bool input_is_regular_file_;  // whose reads never wait
  bool input_redirected_;
  bool output_redirected_;
  std::string pending_output_;
  int interrupt_fd_;
  std::atomic<bool> interrupted_{false};  // InterruptInput was called
  bool output_closed_ = false;            // closed or failed: nothing more is written
  int output_error_ = 0;
  std::function<void()> output_closed_handler_;
  std::function<void()> output_failed_handler_;
};

}  // namespace kelto
