/*
 * Sorts file failures into two ways out. FromHostError returns ordinary failures as a DosStatus,
 * while disk and device failures leave through RaiseCriticalError, which picks the error number
 * with CriticalErrorNumber and never comes back. RefinedAccessError serves the returned ones: it
 * reads the extended code to split a refused access in two. Both routes share one test for sharing
 * and lock violations.
 */
#include "services/files/dos_error.h"

#include <array>
#include <cerrno>
#include <optional>

namespace kelto {
namespace {

enum class Unit : uint8_t { kAny, kCharacterDevice, kDisk };

struct CriticalRow {
  std::optional<CriticalCode> code;  // nothing: any code
  Unit unit;
  ErrorNumber error;
};

// In the order the handler tries them; the sharing and lock violations come before these.
// clang-format off
constexpr std::array<CriticalRow, 9> kCriticalTable = {{
    {CriticalCode::kWriteProtected, Unit::kAny,             ErrorNumber::kPermissionDenied},
    {CriticalCode::kUnknownUnit,    Unit::kAny,             ErrorNumber::kDeviceUnavailable},
    {CriticalCode::kOutOfPaper,     Unit::kAny,             ErrorNumber::kOutOfPaper},
    {CriticalCode::kWriteFault,     Unit::kAny,             ErrorNumber::kDeviceFault},
    {CriticalCode::kNotReady,       Unit::kCharacterDevice, ErrorNumber::kDeviceTimeout},
    {std::nullopt,                  Unit::kCharacterDevice, ErrorNumber::kDeviceIoError},
    {CriticalCode::kNotReady,       Unit::kDisk,            ErrorNumber::kDiskNotReady},
    {CriticalCode::kUnknownMedia,   Unit::kDisk,            ErrorNumber::kDiskMediaError},
    {std::nullopt,                  Unit::kDisk,            ErrorNumber::kDeviceIoError},
}};
// clang-format on

bool IsSharingOrLock(uint8_t extended, uint8_t dos_major) {
  // Extended codes are ignored below DOS 3, so 32 with `dos_major` 2 is no sharing violation.
  return dos_major >= 3 && (extended == extended_error::kSharingViolation ||
                            extended == extended_error::kLockViolation);
}

}  // namespace

ErrorNumber CriticalErrorNumber(const CriticalError& error) {
  if (IsSharingOrLock(error.extended, error.dos_major)) return ErrorNumber::kPermissionDenied;
  const Unit unit = error.character_device ? Unit::kCharacterDevice : Unit::kDisk;
  for (const CriticalRow& row : kCriticalTable) {
    // The first match wins, so a row without a code must stay behind the specific rows of its
    // unit. kNotReady on a character device stops at kDeviceTimeout; on a disk it passes both
    // device rows and gives kDiskNotReady.
    if ((row.unit == Unit::kAny || row.unit == unit) && (!row.code || *row.code == error.code)) {
      return row.error;
    }
  }
  return ErrorNumber::kDeviceIoError;  // not reached: the last row matches every disk failure
}

ErrorNumber RefinedAccessError(const DosStatus& status, uint8_t dos_major) {
  return IsSharingOrLock(status.extended, dos_major) ? ErrorNumber::kPermissionDenied
                                                     : ErrorNumber::kPathFileAccessError;
}

DosStatus FromHostError(int error, bool character_device) {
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
      // The extended code keeps this apart from EACCES, which leaves it 0: RefinedAccessError
      // turns 32 into kPermissionDenied, but 0 into kPathFileAccessError.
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
      // No break is needed after these calls, as RaiseCriticalError does not return. `extended`
      // stays 0, so the table alone decides.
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

}  // namespace kelto
