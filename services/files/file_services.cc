#include "services/files/file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>

#include "services/run_error.h"

namespace kelto {
namespace {

// The named devices: four letters and a colon.
struct NamedDevice {
  const char* name;
  int8_t code;
  std::initializer_list<uint8_t> modes;  // the mode codes it accepts
};

// clang-format off
const std::array<NamedDevice, 9> kNamedDevices = {{
    {"KYBD", -1, {kSequentialInputMode}},
    {"SCRN", -2, {kSequentialOutputMode, kRandomMode}},
    {"CONS", -3, {kSequentialOutputMode}},
    {"COM1", -4, {kSequentialInputMode, kSequentialOutputMode, kRandomMode, kAppendMode}},
    {"COM2", -5, {kSequentialInputMode, kSequentialOutputMode, kRandomMode, kAppendMode}},
    {"LPT1", -6, {kSequentialOutputMode, kRandomMode}},
    {"LPT2", -7, {kSequentialOutputMode, kRandomMode}},
    {"LPT3", -8, {kSequentialOutputMode, kRandomMode}},
    {"PIPE", -9, {}},
}};
// clang-format on

const NamedDevice* FindNamedDevice(const CountedString& name) {
  if (name.size() < 5 || name[4] != ':') return nullptr;
  for (const NamedDevice& device : kNamedDevices) {
    bool same = true;
    for (size_t i = 0; i < 4; ++i) {
      same = same && std::toupper(static_cast<unsigned char>(name[i])) == device.name[i];
    }
    if (same) return &device;
  }
  return nullptr;
}

// DOS error codes of the open sequence.
enum class DosError { kFileNotFound = 2, kPathNotFound = 3, kTooManyOpen = 4, kAccessDenied = 5 };

// A host failure as DOS would have reported it: an error code for the open sequence to act on,
// or a failure DOS reports as a critical error, which becomes its error number at once.
struct HostFailure {
  std::optional<DosError> code;
  bool sharing_violation = false;  // the extended error that access refinement asks for
};

bool ParentExists(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;  // the current directory
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat status;
  return stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

[[noreturn]] void RaiseCritical(int error, bool character_device) {
  // A disk or device failure as the critical-error handler reports it.
  if (error == ENXIO || error == ENODEV) Raise(ErrorNumber::kDeviceUnavailable);
  if (character_device && error == ETIMEDOUT) Raise(ErrorNumber::kDeviceTimeout);
  if (error == ENOMEDIUM) Raise(ErrorNumber::kDiskNotReady);
  if (error == EMEDIUMTYPE) Raise(ErrorNumber::kDiskMediaError);
  Raise(ErrorNumber::kDeviceIoError);
}

bool IsCritical(int error) {
  return error == EIO || error == ENXIO || error == ENODEV || error == ENOMEDIUM ||
         error == EMEDIUMTYPE || error == ETIMEDOUT;
}

HostFailure FromErrno(int error, const std::string& path) {
  if (IsCritical(error)) RaiseCritical(error, false);
  switch (error) {
    case ENOENT:
      return {ParentExists(path) ? DosError::kFileNotFound : DosError::kPathNotFound};
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return {DosError::kPathNotFound};
    case EMFILE:
    case ENFILE:
      return {DosError::kTooManyOpen};
    case ETXTBSY:
    case EBUSY:
      return {DosError::kAccessDenied, /*sharing_violation=*/true};
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return {DosError::kAccessDenied};
    default:
      return {};
  }
}

// Access refinement: a sharing or lock violation is 70, any other refusal 75.
[[noreturn]] void RaiseRefined(const HostFailure& failure) {
  Raise(failure.sharing_violation ? ErrorNumber::kPermissionDenied
                                  : ErrorNumber::kPathFileAccessError);
}

bool IsCharacterDevice(mode_t mode) {
  return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

// Opens a path; a directory refuses every access, as it does on DOS.
std::variant<int, HostFailure> OpenHost(const std::string& path, int access) {
  const int fd = open(path.c_str(), access | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return FromErrno(errno, path);
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    return HostFailure{DosError::kAccessDenied};
  }
  return fd;
}

bool Is(const std::variant<int, HostFailure>& result, DosError code) {
  const HostFailure* failure = std::get_if<HostFailure>(&result);
  return failure != nullptr && failure->code == code;
}

int OpenForInput(const std::string& path) {
  const auto result = OpenHost(path, O_RDONLY);
  if (const int* fd = std::get_if<int>(&result)) return *fd;
  const HostFailure& failure = std::get<HostFailure>(result);
  if (failure.code == DosError::kPathNotFound) Raise(ErrorNumber::kPathNotFound);
  if (failure.code == DosError::kAccessDenied) RaiseRefined(failure);
  Raise(ErrorNumber::kFileNotFound);  // never created in this mode
}

// Read/write refused: write-only, then read-only, so a read-only file still opens.
int OpenWithLesserAccess(const std::string& path) {
  for (const int access : {O_WRONLY, O_RDONLY}) {
    const auto result = OpenHost(path, access);
    if (const int* fd = std::get_if<int>(&result)) return *fd;
    if (!Is(result, DosError::kAccessDenied) || access == O_RDONLY) {
      const HostFailure& failure = std::get<HostFailure>(result);
      if (failure.code == DosError::kAccessDenied) RaiseRefined(failure);
      Raise(ErrorNumber::kPathFileAccessError);
    }
  }
  Raise(ErrorNumber::kPathFileAccessError);
}

int OpenForBinary(const std::string& path) {
  auto result = OpenHost(path, O_RDWR);
  if (Is(result, DosError::kFileNotFound)) {
    // Created empty and opened again. Never truncated: a file that appeared meanwhile is kept.
    const int created = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (created < 0 && errno != EEXIST) {
      const HostFailure failure = FromErrno(errno, path);
      if (failure.code == DosError::kFileNotFound) Raise(ErrorNumber::kFileNotFound);
      if (failure.code == DosError::kPathNotFound) Raise(ErrorNumber::kPathNotFound);
      if (failure.code == DosError::kTooManyOpen) Raise(ErrorNumber::kTooManyFiles);
      Raise(ErrorNumber::kPathFileAccessError);
    }
    if (created >= 0) close(created);
    result = OpenHost(path, O_RDWR);
    if (Is(result, DosError::kFileNotFound)) Raise(ErrorNumber::kFileNotFound);
    if (!std::holds_alternative<int>(result) && !Is(result, DosError::kAccessDenied)) {
      Raise(ErrorNumber::kPathFileAccessError);
    }
  }
  if (const int* fd = std::get_if<int>(&result)) return *fd;
  if (Is(result, DosError::kPathNotFound)) Raise(ErrorNumber::kPathNotFound);
  if (Is(result, DosError::kAccessDenied)) return OpenWithLesserAccess(path);
  Raise(ErrorNumber::kPathFileAccessError);
}

[[noreturn]] void RaiseTransferFailure(int error, bool character_device) {
  if (character_device || IsCritical(error)) RaiseCritical(error, character_device);
  RaiseRefined(FromErrno(error, {}));
}

}  // namespace

FileServices::~FileServices() {
  for (const FileRecord& record : records_) close(record.handle);
}

const FileRecord* FileServices::Find(int file_number) const {
  for (const FileRecord& record : records_) {
    if (record.number == file_number) return &record;
  }
  return nullptr;
}

FileRecord* FileServices::Find(int file_number) {
  return const_cast<FileRecord*>(std::as_const(*this).Find(file_number));
}

void FileServices::OpenFile(const CountedString& name, Int16 file_number, Int16 record_length,
                            Int16 mode_word) {
  const uint8_t mode = mode_word.low_byte();
  if (name.empty()) Raise(ErrorNumber::kBadFileNameOrNumber);
  const NamedDevice* device = FindNamedDevice(name);
  const std::string path = name;
  if (file_number <= 0 || file_number > 255) Raise(ErrorNumber::kBadFileNameOrNumber);
  if (IsOpen(file_number.value())) Raise(ErrorNumber::kFileAlreadyOpen);
  if (record_length != -1 && record_length <= 0) Raise(ErrorNumber::kIllegalFunctionCall);

  if (device != nullptr) {
    if (device->modes.size() == 0) Raise(ErrorNumber::kDeviceUnavailable);
    bool accepted = false;
    for (const uint8_t accepted_mode : device->modes) accepted = accepted || accepted_mode == mode;
    if (!accepted) Raise(ErrorNumber::kBadFileMode);
    // None of the named devices is attached to this machine.
    Raise(ErrorNumber::kDeviceUnavailable);
  }

  int handle;
  switch (mode) {
    case kSequentialInputMode:
      handle = OpenForInput(path);
      break;
    case kBinaryMode:
      handle = OpenForBinary(path);
      break;
    default:
      Raise(ErrorNumber::kBadFileMode);  // the modes this system never uses
  }

  FileRecord record;
  record.number = static_cast<uint8_t>(file_number.value());
  record.mode = mode;
  record.handle = handle;
  record.record_length = mode == kBinaryMode ? 1 : 512;
  record.path = path;
  struct stat status;
  record.character_device = fstat(handle, &status) == 0 && IsCharacterDevice(status.st_mode);
  records_.push_back(std::move(record));
}

void FileServices::ReadAt(Int16 file_number, int32_t position, CountedString& target, Int16) {
  if (position <= 0) Raise(ErrorNumber::kBadRecordNumber);
  FileRecord* record = Find(file_number.value());
  if (record == nullptr) Raise(ErrorNumber::kBadFileNameOrNumber);
  if (record->mode != kBinaryMode && record->mode != kRandomMode) Raise(ErrorNumber::kBadFileMode);
  if (target.empty()) return;

  record->position = static_cast<uint32_t>(position - 1);
  if (!record->character_device &&
      lseek(record->handle, static_cast<off_t>(record->position), SEEK_SET) < 0) {
    Raise(ErrorNumber::kBadRecordNumber);
  }
  // One transfer straight into the string's characters. A disk file gives all it has; a
  // device gives what one read brings.
  size_t filled = 0;
  while (filled < target.size()) {
    const ssize_t count = read(record->handle, target.data() + filled, target.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) RaiseTransferFailure(errno, record->character_device);
    filled += static_cast<size_t>(count);
    if (count == 0 || record->character_device) break;
  }
  record->position += static_cast<uint32_t>(filled);
  record->not_at_end = true;
  if (filled < target.size()) {
    std::fill(target.begin() + static_cast<ptrdiff_t>(filled), target.end(), '\0');
    record->not_at_end = false;
  }
}

void FileServices::CloseAllFiles(std::span<const Int16> file_numbers) {
  if (file_numbers.empty()) {
    while (!records_.empty()) Close(records_.begin());
    return;
  }
  for (const Int16 number : file_numbers) {
    for (auto it = records_.begin(); it != records_.end(); ++it) {
      if (it->number == number.value()) {
        Close(it);
        break;
      }
    }
  }
}

void FileServices::Close(std::list<FileRecord>::iterator record) {
  const int handle = record->handle;
  const bool character_device = record->character_device;
  records_.erase(record);  // released whether or not the close succeeds
  if (close(handle) != 0 && errno != EINTR) RaiseTransferFailure(errno, character_device);
}

}  // namespace kelto
