#include "host/posix/process_standard_streams.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "services/program_ends.h"

namespace kelto {

namespace {

// The file type of a stream, 0 for a closed one.
mode_t KindOf(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// A closed stream counts as the console.
bool CarriesData(mode_t kind) {
  return S_ISREG(kind) || S_ISFIFO(kind) || S_ISSOCK(kind);
}

// Larger output is written at once rather than held.
constexpr size_t kOutputChunk = 4096;

}  // namespace

bool CarriesData(int fd) {
  return CarriesData(KindOf(fd));
}

ProcessStandardStreams::ProcessStandardStreams(int input_fd, int output_fd)
    : ProcessStandardStreams(input_fd, output_fd, KindOf(input_fd)) {}

ProcessStandardStreams::ProcessStandardStreams(int input_fd, int output_fd, mode_t input_kind)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      input_is_regular_file_(S_ISREG(input_kind)),
      input_redirected_(CarriesData(input_kind)),
      output_redirected_(CarriesData(output_fd)),
      interrupt_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ProcessStandardStreams::~ProcessStandardStreams() {
  FlushOutput();
  if (interrupt_fd_ >= 0) close(interrupt_fd_);
}

void ProcessStandardStreams::InterruptInput() {
  interrupted_.store(true);
  const uint64_t one = 1;
  if (interrupt_fd_ >= 0) (void)!write(interrupt_fd_, &one, sizeof one);
}

std::optional<uint8_t> ProcessStandardStreams::ReadInputByte() {
  if (!input_is_regular_file_) FlushOutput();
  for (;;) {
    if (interrupted_.load()) throw Terminated{};
    // The wait for input also watches for the end that a signal forces. A regular file has
    // its bytes at hand: there is nothing to wait for.
    if (!input_is_regular_file_) {
      pollfd watched[2] = {{input_fd_, POLLIN, 0}, {interrupt_fd_, POLLIN, 0}};
      const int ready = poll(watched, interrupt_fd_ >= 0 ? 2 : 1, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready > 0 && (watched[1].revents & POLLIN) != 0) throw Terminated{};
    }
    unsigned char byte;
    const ssize_t count = read(input_fd_, &byte, 1);
    if (count == 1) return byte;
    if (count < 0 && errno == EINTR) continue;
    return std::nullopt;  // the end, or an input that can no longer be read
  }
}

void ProcessStandardStreams::WriteOutput(std::string_view bytes) {
  pending_output_.append(bytes);
  if (pending_output_.size() >= kOutputChunk) FlushOutput();
}

void ProcessStandardStreams::FlushOutput() {
  size_t written = 0;
  while (!output_closed_ && written < pending_output_.size()) {
    const ssize_t count =
        write(output_fd_, pending_output_.data() + written, pending_output_.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking pipe someone else set up: its reader is slower, not gone. The wait
      // gives up when the program is ended.
      pollfd watched[2] = {{output_fd_, POLLOUT, 0}, {interrupt_fd_, POLLIN, 0}};
      if (poll(watched, interrupt_fd_ >= 0 ? 2 : 1, -1) > 0 && (watched[1].revents & POLLIN) != 0)
        break;
      continue;
    }
    if (count < 0 && errno == EPIPE) {
      output_closed_ = true;
      if (output_closed_handler_) output_closed_handler_();
      break;
    }
    if (count <= 0) {
      // What is left cannot be delivered, nor anything after it.
      output_error_ = count < 0 ? errno : EIO;
      output_closed_ = true;
      if (output_failed_handler_) output_failed_handler_();
      break;
    }
    written += static_cast<size_t>(count);
  }
  pending_output_.clear();
}

}  // namespace kelto
