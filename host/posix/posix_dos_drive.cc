#include "host/posix/posix_dos_drive.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "services/program_ends.h"

namespace kelto {
namespace {

bool IsCharacterDevice(mode_t mode) {
  return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

}  // namespace

std::optional<std::string> PosixDosDrive::HostPathOf(const std::string& dos_path) const {
  const auto resolved = Resolve(dos_path);
  if (!resolved.ok() || !resolved.value.exists) return std::nullopt;
  return resolved.value.path;
}

PosixDosDrive::~PosixDosDrive() {
  for (const auto& [handle, settings] : saved_terminals_) tcsetattr(handle, TCSANOW, &settings);
}

std::string PosixDosDrive::PathOf(int handle) const {
  const auto opened = opened_.find(handle);
  return opened == opened_.end() ? std::string() : opened->second.path;
}

DosResult<int> PosixDosDrive::Open(const std::string& path, Access access) {
  const auto resolved = Resolve(path);
  if (!resolved.ok()) return {-1, resolved.status};
  if (!resolved.value.exists) {
    Note(resolved.value.path, ENOENT);
    return {-1, {DosErrorCode::kFileNotFound}};
  }

  // The file is only ever read. A device is opened for reading alone: write access is refused
  // as for a read-only file, and the open sequence falls through to read-only. So a FIFO
  // reaches its end when its writers are gone, and no device sees a writer it has no use for.
  // A plain file that the lookup has just seen needs no second look.
  struct stat target;
  if (access != Access::kReadOnly && !resolved.value.plain_file &&
      stat(resolved.value.path.c_str(), &target) == 0 && IsCharacterDevice(target.st_mode)) {
    Note(resolved.value.path, EACCES);
    return {-1, {DosErrorCode::kAccessDenied}};
  }
  // Not blocking for a FIFO without a writer or a line without carrier. A device stays
  // non-blocking: its reads wait in poll(), where the end of the program can reach them. A
  // regular file never blocks, so the flag means nothing to it and is left on.
  const int flags = static_cast<int>(access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const int handle = open(resolved.value.path.c_str(), flags);
  if (handle < 0) return {-1, FromHostError(Note(resolved.value.path, errno))};
  struct stat status;
  const bool known = fstat(handle, &status) == 0;
  const int unknown_error = errno;
  if (known) directories().FileOpened(resolved.value.path, status.st_dev, status.st_ino);
  const bool usable = known && !S_ISDIR(status.st_mode);
  // What the lookup saw may have been replaced since: the open handle is what counts.
  const bool device_refused =
      usable && access != Access::kReadOnly && IsCharacterDevice(status.st_mode);
  if (!usable || device_refused ||
      (!S_ISREG(status.st_mode) && !IsCharacterDevice(status.st_mode) &&
       fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK) != 0)) {
    Note(resolved.value.path, !known ? unknown_error : !usable ? EISDIR : EACCES);
    close(handle);
    return {-1, {DosErrorCode::kAccessDenied}};
  }
  opened_[handle] = {status.st_mode & S_IFMT, 0, resolved.value.path,
                     static_cast<uint64_t>(status.st_size)};
  return {handle};
}

DosStatus PosixDosDrive::CreateEmpty(const std::string& path) {
  const auto resolved = Resolve(path);
  if (!resolved.ok()) return resolved.status;
  if (resolved.value.exists) return {};
  // O_EXCL: whatever is there by now, even a dangling link, is never written through.
  const int handle =
      open(resolved.value.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (handle < 0) {
    return errno == EEXIST ? DosStatus{} : FromHostError(Note(resolved.value.path, errno));
  }
  close(handle);
  return {};
}

std::optional<mode_t> PosixDosDrive::KindOf(int handle) const {
  if (const auto opened = opened_.find(handle); opened != opened_.end()) {
    return opened->second.kind;
  }
  struct stat status;
  if (fstat(handle, &status) != 0) return std::nullopt;
  return status.st_mode & S_IFMT;
}

DosStatus PosixDosDrive::Close(int handle) {
  const std::optional<mode_t> kind = KindOf(handle);
  const bool character_device = kind && IsCharacterDevice(*kind);
  const auto opened = opened_.extract(handle);
  RestoreTerminal(handle);
  // After EINTR the descriptor is closed all the same on Linux.
  if (close(handle) != 0 && errno != EINTR) {
    return FromHostError(Note(opened.empty() ? std::string() : opened.mapped().path, errno),
                         character_device);
  }
  return {};
}

DosResult<DeviceInformation> PosixDosDrive::GetDeviceInformation(int handle) {
  const std::optional<mode_t> kind = KindOf(handle);
  if (!kind) return {{}, FromHostError(Note(PathOf(handle), errno))};
  DeviceInformation information;
  information.character_device = IsCharacterDevice(*kind);
  // A terminal is the console: keys in, text out. Only a character special file can be one.
  information.console_input = information.console_output = S_ISCHR(*kind) && isatty(handle) == 1;
  return {information};
}

DosStatus PosixDosDrive::SetRawMode(int handle) {
  if (isatty(handle) != 1) return {};  // no line discipline: raw already
  termios settings;
  if (tcgetattr(handle, &settings) != 0) return FromHostError(Note(PathOf(handle), errno), true);
  termios raw = settings;
  // Bytes as they come: no line editing, echo or translation. Signals stay on, so that
  // Ctrl+C on the terminal still reaches the program as its break key.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(handle, TCSANOW, &raw) != 0)
    return FromHostError(Note(PathOf(handle), errno), true);
  saved_terminals_.try_emplace(handle, settings);
  return {};
}

void PosixDosDrive::RestoreTerminal(int handle) {
  const auto saved = saved_terminals_.find(handle);
  if (saved == saved_terminals_.end()) return;
  tcsetattr(handle, TCSANOW, &saved->second);
  saved_terminals_.erase(saved);
}

std::optional<OpenFileFacts> PosixDosDrive::FactsOf(int handle) const {
  const auto opened = opened_.find(handle);
  if (opened == opened_.end()) return std::nullopt;
  OpenFileFacts facts;
  facts.path = opened->second.path;
  facts.name = facts.path.substr(facts.path.rfind('/') + 1);
  if (S_ISREG(opened->second.kind)) facts.length = opened->second.length;
  return facts;
}

DosStatus PosixDosDrive::Seek(int handle, uint64_t offset) {
  if (const auto opened = opened_.find(handle);
      opened != opened_.end() && S_ISREG(opened->second.kind)) {
    opened->second.position = static_cast<off_t>(offset);
    return {};
  }
  if (lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return FromHostError(Note(PathOf(handle), errno));
  }
  return {};
}

DosResult<size_t> PosixDosDrive::Read(int handle, std::span<char> bytes) {
  // Asked only once a read falls short or fails: a whole read of a disk file, the usual one,
  // needs no look at the handle's kind.
  std::optional<bool> device;
  const auto character_device = [&] {
    if (!device) {
      const std::optional<mode_t> kind = KindOf(handle);
      device = kind && IsCharacterDevice(*kind);
    }
    return *device;
  };
  // A regular file this drive opened is read at its pointer, kept here.
  off_t* position = nullptr;
  if (const auto opened = opened_.find(handle);
      opened != opened_.end() && S_ISREG(opened->second.kind)) {
    position = &opened->second.position;
  }
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t count =
        position != nullptr ? pread(handle, bytes.data() + filled, bytes.size() - filled, *position)
                            : read(handle, bytes.data() + filled, bytes.size() - filled);
    if (count > 0 && position != nullptr) *position += count;
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A device with nothing to give yet: the read waits, but the end of the program, should
      // it come meanwhile, does not wait with it.
      if (wait_begins_) wait_begins_();
      pollfd watched[2] = {{handle, POLLIN, 0}, {ending_descriptor_, POLLIN, 0}};
      poll(watched, ending_descriptor_ >= 0 ? 2 : 1, -1);
      if ((watched[1].revents & POLLIN) != 0) throw Terminated{};
      continue;
    }
    if (count < 0) {
      const int error = errno;
      // A handle opened for writing alone, because reading was refused, cannot be read: to the
      // user, reading was refused.
      Note(PathOf(handle), error == EBADF ? EACCES : error);
      return {filled, FromHostError(error, character_device())};
    }
    filled += static_cast<size_t>(count);
    // A disk file gives all it has in one DOS read; a device what it has at the moment.
    if (count == 0 || (filled < bytes.size() && character_device())) break;
  }
  return {filled};
}

}  // namespace kelto
