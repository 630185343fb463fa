/*
 * Makes what arrives on standard input viewable as a file on the DOS drive. CheckStandardInputData
 * examines descriptor 0, so it belongs before TakeStandardInputData, which moves the data to
 * another descriptor and puts the console on 0. The drive owns the descriptor it is given: the
 * first Open or CreateEmpty reads from it into the memory drive and closes it. A regular file is
 * read at its offset, anything else is drained from the front.
 */
#include "app/standard_input_data.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "app/dos_start.h"
#include "services/program_ends.h"

namespace kelto {
namespace {

constexpr char kHostPath[] = "/DEV/STDIN";

bool IsRegular(int descriptor) {
  struct stat status;
  return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

void CheckStandardInputData(ByteOffset skip, bool presenter_tried) {
  constexpr std::string_view kCannot = "kelto: cannot view standard input: ";
  if (isatty(0) == 1) {
    throw StartRefused(std::string(kCannot) +
                       "it is a terminal; '-' reads the data from a pipe or a file");
  }
  // ReadStream takes skip_.bytes as a count from the start, so a skip from the end must not get
  // past here for a pipe.
  if (skip.from_end && !IsRegular(0)) {
    throw StartRefused(std::string(kCannot) +
                       "a negative --skip counts from the end of a regular file, and it is none");
  }
  if (!presenter_tried) {
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
      throw StartRefused(std::string(kCannot) +
                         "the keys would come from a window or a terminal, and there is neither");
    }
    close(terminal);
  }
}

int TakeStandardInputData() {
  const int data = fcntl(0, F_DUPFD_CLOEXEC, 3);
  int console = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (console < 0) console = open("/dev/null", O_RDONLY);
  // With descriptor 0 closed beforehand, open itself returns 0, and the close below would take the
  // console away again.
  if (console >= 0 && console != 0) {
    dup2(console, 0);
    close(console);
  }
  return data;
}

StandardInputDrive::StandardInputDrive(int descriptor, ByteOffset skip)
    : StandardInputDrive(std::make_unique<Held>(), descriptor, skip) {}

// The base is built before held_, so it takes its reference while the parameter still owns the
// memory drive; the move then changes the owner, not the address.
StandardInputDrive::StandardInputDrive(std::unique_ptr<Held> held, int descriptor, ByteOffset skip)
    : ForwardingDosDrive(held->memory),
      held_(std::move(held)),
      descriptor_(descriptor),
      skip_(skip) {}

StandardInputDrive::~StandardInputDrive() {
  if (descriptor_ >= 0) close(descriptor_);
}

DosResult<int> StandardInputDrive::Open(const std::string& path, Access access) {
  ReadOnce();
  return inner().Open(path, access);
}

// Reading first keeps a later Open from adding the data after a file was created here under its
// name.
DosStatus StandardInputDrive::CreateEmpty(const std::string& path) {
  ReadOnce();
  return inner().CreateEmpty(path);
}

std::optional<OpenFileFacts> StandardInputDrive::FactsOf(int handle) const {
  std::optional<OpenFileFacts> facts = inner().FactsOf(handle);
  if (!facts) return facts;
  facts->name = "standard input";
  facts->first = first_;
  facts->length = length_;
  return facts;
}

void StandardInputDrive::ReadOnce() {
  if (read_) return;
  // Set before reading, so that a Terminated thrown by the wait is not followed by a second try.
  read_ = true;
  std::string data;
  if (descriptor_ >= 0) {
    if (IsRegular(descriptor_)) {
      ReadRegularFile(data);
    } else {
      ReadStream(data);
    }
    close(descriptor_);
    descriptor_ = -1;
  } else {
    length_ = 0;
  }
  held_->memory.tree().Add(kHostPath, HostKind::kRegular, std::move(data));
}

void StandardInputDrive::ReadRegularFile(std::string& data) {
  struct stat status;
  if (fstat(descriptor_, &status) != 0) return;
  const auto length = static_cast<uint64_t>(status.st_size);
  length_ = length;
  // Of 1,000 bytes, a skip of 300 from the end gives first_ 700; one of 5,000 is cut to the whole
  // length and gives 0.
  first_ = !skip_.from_end ? skip_.bytes : length - std::min(length, skip_.bytes);
  if (first_ >= length) return;
  data.resize(static_cast<size_t>(std::min<uint64_t>(kViewingBytes, length - first_)));
  size_t filled = 0;
  while (filled < data.size()) {
    const ssize_t count = pread(descriptor_, data.data() + filled, data.size() - filled,
                                static_cast<off_t>(first_ + filled));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    filled += static_cast<size_t>(count);
  }
  data.resize(filled);
}

void StandardInputDrive::WaitForData() {
  pollfd watched[2] = {{descriptor_, POLLIN, 0}, {ending_descriptor_, POLLIN, 0}};
  // This poll does not wait: with data ready or the pipe closed it returns at once, so
  // wait_begins_ hears only of real waits.
  if (poll(watched, 1, 0) > 0) return;
  if (wait_begins_) wait_begins_();
  while (poll(watched, ending_descriptor_ >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) {
  }
  if ((watched[1].revents & POLLIN) != 0) throw Terminated{};
}

void StandardInputDrive::ReadStream(std::string& data) {
  // The bytes before the skip are read and dropped, a buffer at a time.
  std::string dropped(64 * 1024, '\0');
  uint64_t to_drop = skip_.bytes;
  bool ended = false;
  while (!ended && to_drop > 0) {
    WaitForData();
    const ssize_t count = read(descriptor_, dropped.data(),
                               static_cast<size_t>(std::min<uint64_t>(dropped.size(), to_drop)));
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) {
      ended = true;
      break;
    }
    to_drop -= static_cast<uint64_t>(count);
    // Counts what was really dropped: a stream of 40,000 bytes under a skip of 100,000 leaves
    // first_ and length_ at 40,000.
    first_ += static_cast<uint64_t>(count);
  }
  data.resize(kViewingBytes);
  size_t filled = 0;
  while (!ended && filled < data.size()) {
    WaitForData();
    const ssize_t count = read(descriptor_, data.data() + filled, data.size() - filled);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) {
      ended = true;
      break;
    }
    filled += static_cast<size_t>(count);
  }
  data.resize(filled);
  // A stream that just fills the buffer of 33,176 bytes was not read to its end, so length_ stays
  // empty even if nothing follows.
  if (ended) length_ = first_ + filled;
}

}  // namespace kelto
