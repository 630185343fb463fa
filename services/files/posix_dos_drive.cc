#include "services/files/posix_dos_drive.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "services/files/dos_names.h"
#include "services/files/host_dos_form.h"
#include "services/program_ends.h"

namespace kelto {
namespace {

char ToUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsCharacterDevice(mode_t mode) {
  return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

// A host error as DOS would report it. Disk and device failures are critical errors and are
// raised here, against a character device or the disk as `character_device` tells.
DosStatus FromErrno(int error, bool character_device = false) {
  using enum DosErrorCode;
  switch (error) {
    case ENOENT:
      return {kFileNotFound};
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return {kPathNotFound};
    case EMFILE:
    case ENFILE:
      return {kTooManyOpenFiles};
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return {kAccessDenied};
    case ETXTBSY:
    case EBUSY:
      return {kAccessDenied, extended_error::kSharingViolation};
    case EAGAIN:
      return {kAccessDenied, extended_error::kLockViolation};
    case ENOSPC:
    case EDQUOT:
      return {kAccessDenied, extended_error::kCannotMakeDirectoryEntry};
    case EBADF:
      return {kInvalidHandle};
    case EIO:
    case EREMOTEIO:
    case ESTALE:
      RaiseCriticalError({CriticalCode::kGeneralFailure, character_device});
    case ENXIO:
    case ENODEV:
      RaiseCriticalError({CriticalCode::kUnknownUnit, character_device});
    case ENOMEDIUM:
    case ETIMEDOUT:
      RaiseCriticalError({CriticalCode::kNotReady, character_device});
    case EMEDIUMTYPE:
      RaiseCriticalError({CriticalCode::kUnknownMedia, character_device});
    default:
      return {kGeneralFailure};
  }
}

std::string Join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// DOS's own device names, which name the device in every directory and with any extension.
// The console is the controlling terminal; for the others this machine has no hardware, and
// they behave as a device with nothing to give.
std::optional<std::string> DosDeviceFor(std::string_view component) {
  const std::string_view base = component.substr(0, component.find('.'));
  if (SameWithoutCase(base, "CON")) return "/dev/tty";
  for (const std::string_view device :
       {"NUL", "AUX", "PRN", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"}) {
    if (SameWithoutCase(base, device)) return "/dev/null";
  }
  return std::nullopt;
}

struct FoundEntry {
  std::string name;
  bool plain_file = false;  // seen to be a regular file, not a link
};

// The entry of `directory` that `component` names (see FindEntry). The exact name is tried on
// its own first, so that an ordinary name costs no listing and no alias is made for it. What
// the host says of a failed look goes to `noted`.
DosResult<std::optional<FoundEntry>> Lookup(const std::string& directory,
                                            std::string_view component,
                                            std::optional<HostError>& noted) {
  std::string_view name = component;
  if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
  for (const std::string_view exact : {component, name}) {
    struct stat status;
    const std::string path = Join(directory, exact);
    if (lstat(path.c_str(), &status) == 0) {
      return {FoundEntry{std::string(exact), S_ISREG(status.st_mode)}};
    }
    if (errno != ENOENT) {
      const int error = errno;
      noted = HostError{path, error};
      return {std::nullopt, FromErrno(error)};
    }
  }
  const std::optional<std::vector<std::string>> names = ListDirectory(directory);
  if (!names) return {std::nullopt};  // only the exact name could be tried
  std::string found = FindEntry(*names, component);
  if (found.empty()) return {std::nullopt};
  return {FoundEntry{std::move(found)}};
}

std::vector<std::string_view> SplitDosPath(std::string_view path) {
  std::vector<std::string_view> components;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find_first_of("\\/", start);
    components.push_back(path.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return components;
}

}  // namespace

DosResult<PosixDosDrive::HostPath> PosixDosDrive::Resolve(const std::string& dos_path) const {
  if (dos_path.size() < 3 || ToUpper(dos_path[0]) != 'C' || dos_path[1] != ':') {
    RaiseCriticalError({CriticalCode::kUnknownUnit, false});  // no such drive
  }
  const std::vector<std::string_view> components =
      SplitDosPath(std::string_view(dos_path).substr(3));  // after "C:\"

  // A path within the current directory goes on from the working directory itself, never
  // through the aliases of its components, which could have changed since the start.
  std::string directory = "/";
  size_t first = 0;
  if (const WorkingDirectory* working = Working(); working && !working->dos_form.empty()) {
    const std::vector<std::string_view> current = SplitDosPath(working->dos_form);
    if (components.size() > current.size() &&
        std::equal(current.begin(), current.end(), components.begin(), SameWithoutCase)) {
      directory = working->host_path;
      first = current.size();
    }
  }
  for (size_t i = first; i + 1 < components.size(); ++i) {
    const std::string_view component = components[i];
    if (component.empty()) {
      Note(directory, ENOENT);
      return {{}, {DosErrorCode::kPathNotFound}};
    }
    const auto entry = Lookup(directory, component, host_error_);
    if (!entry.ok()) return {{}, entry.status};
    if (!entry.value) {
      Note(Join(directory, component), ENOENT);
      return {{}, {DosErrorCode::kPathNotFound}};
    }
    directory = Join(directory, entry.value->name);
    struct stat status;
    if (stat(directory.c_str(), &status) != 0) {
      const DosStatus failure = FromErrno(Note(directory, errno));
      return {{},
              failure.Is(DosErrorCode::kFileNotFound) ? DosStatus{DosErrorCode::kPathNotFound}
                                                      : failure};
    }
    if (!S_ISDIR(status.st_mode)) {
      Note(directory, ENOTDIR);
      return {{}, {DosErrorCode::kPathNotFound}};
    }
  }

  const std::string_view last = components.back();
  if (last.empty()) return {{directory, true}};
  if (std::optional<std::string> device = DosDeviceFor(last)) return {{*device, true}};
  const auto entry = Lookup(directory, last, host_error_);
  if (!entry.ok()) return {{}, entry.status};
  if (entry.value) return {{Join(directory, entry.value->name), true, entry.value->plain_file}};
  std::string_view created = last;
  if (created.size() > 1 && created.back() == '.') created.remove_suffix(1);
  return {{Join(directory, created), false}};
}

const WorkingDirectory* PosixDosDrive::Working() const {
  if (!working_read_) {
    working_ = ReadWorkingDirectory();
    working_read_ = true;
  }
  return working_ ? &*working_ : nullptr;
}

std::optional<std::string> PosixDosDrive::HostPathOf(const std::string& dos_path) const {
  const auto resolved = Resolve(dos_path);
  if (!resolved.ok() || !resolved.value.exists) return std::nullopt;
  return resolved.value.path;
}

PosixDosDrive::~PosixDosDrive() {
  for (const auto& [handle, settings] : saved_terminals_) tcsetattr(handle, TCSANOW, &settings);
}

std::optional<std::string> PosixDosDrive::CurrentDirectory(char drive) const {
  const WorkingDirectory* working = Working();
  if (drive != 'C' || working == nullptr || !working->FitsDos()) return std::nullopt;
  return working->dos_form;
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
  if (handle < 0) return {-1, FromErrno(Note(resolved.value.path, errno))};
  struct stat status;
  const bool known = fstat(handle, &status) == 0;
  const int unknown_error = errno;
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
  opened_[handle] = {status.st_mode & S_IFMT, 0, resolved.value.path};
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
    return errno == EEXIST ? DosStatus{} : FromErrno(Note(resolved.value.path, errno));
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
    return FromErrno(Note(opened.empty() ? std::string() : opened.mapped().path, errno),
                     character_device);
  }
  return {};
}

DosResult<DeviceInformation> PosixDosDrive::GetDeviceInformation(int handle) {
  const std::optional<mode_t> kind = KindOf(handle);
  if (!kind) return {{}, FromErrno(Note(PathOf(handle), errno))};
  DeviceInformation information;
  information.character_device = IsCharacterDevice(*kind);
  // A terminal is the console: keys in, text out. Only a character special file can be one.
  information.console_input = information.console_output = S_ISCHR(*kind) && isatty(handle) == 1;
  return {information};
}

DosStatus PosixDosDrive::SetRawMode(int handle) {
  if (isatty(handle) != 1) return {};  // no line discipline: raw already
  termios settings;
  if (tcgetattr(handle, &settings) != 0) return FromErrno(Note(PathOf(handle), errno), true);
  termios raw = settings;
  // Bytes as they come: no line editing, echo or translation. Signals stay on, so that
  // Ctrl+C on the terminal still reaches the program as its break key.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(handle, TCSANOW, &raw) != 0) return FromErrno(Note(PathOf(handle), errno), true);
  saved_terminals_.try_emplace(handle, settings);
  return {};
}

void PosixDosDrive::RestoreTerminal(int handle) {
  const auto saved = saved_terminals_.find(handle);
  if (saved == saved_terminals_.end()) return;
  tcsetattr(handle, TCSANOW, &saved->second);
  saved_terminals_.erase(saved);
}

DosStatus PosixDosDrive::Seek(int handle, uint32_t offset) {
  if (const auto opened = opened_.find(handle);
      opened != opened_.end() && S_ISREG(opened->second.kind)) {
    opened->second.position = static_cast<off_t>(offset);
    return {};
  }
  if (lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return FromErrno(Note(PathOf(handle), errno));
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
      return {filled, FromErrno(error, character_device())};
    }
    filled += static_cast<size_t>(count);
    // A disk file gives all it has in one DOS read; a device what it has at the moment.
    if (count == 0 || (filled < bytes.size() && character_device())) break;
  }
  return {filled};
}

}  // namespace kelto
