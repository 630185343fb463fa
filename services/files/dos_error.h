// The error codes of the DOS calls that the file services make, and the critical-error table
// that turns a disk or device failure into its error number.
#pragma once

#include <cstdint>
#include <utility>

#include "services/run_error.h"

namespace kelto {

// DOS error codes (what a failing call returns) as far as the open sequence tells them apart.
enum class DosErrorCode : uint8_t {
  kNone = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidDrive = 15,
  kGeneralFailure = 31,
};

// Extended error codes (function 59h) that access refinement and the create step look at.
namespace extended_error {
inline constexpr uint8_t kSharingViolation = 32;
inline constexpr uint8_t kLockViolation = 33;
inline constexpr uint8_t kCannotMakeDirectoryEntry = 82;
}  // namespace extended_error

// How a DOS call ended: kNone, or the error code with the extended error that DOS would give
// for it right after.
struct DosStatus {
  DosErrorCode code = DosErrorCode::kNone;
  uint8_t extended = 0;

  bool ok() const { return code == DosErrorCode::kNone; }
  bool Is(DosErrorCode other) const { return code == other; }
};

template <typename T>
struct DosResult {
  DosResult(T result = {}, DosStatus result_status = {})
      : value(std::move(result)), status(result_status) {}

  T value;
  DosStatus status;

  bool ok() const { return status.ok(); }
};

// Critical error codes, as DOS hands them to the critical-error handler.
enum class CriticalCode : uint8_t {
  kWriteProtected = 0x00,
  kUnknownUnit = 0x01,
  kNotReady = 0x02,
  kUnknownMedia = 0x07,
  kOutOfPaper = 0x09,
  kWriteFault = 0x0A,
  kGeneralFailure = 0x0C,
};

struct CriticalError {
  CriticalCode code;
  bool character_device;  // the failure was reported against a character device
  uint8_t extended = 0;   // the extended error of the failure
  uint8_t dos_major = 5;  // extended errors only count from DOS 3 on
};

// The first matching row of the critical-error table.
ErrorNumber CriticalErrorNumber(const CriticalError& error);

// The critical-error handler: the DOS call is abandoned and its error raised.
[[noreturn]] inline void RaiseCriticalError(const CriticalError& error) {
  Raise(CriticalErrorNumber(error));
}

// A host error number (errno) as DOS would report it. Disk and device failures are critical
// errors and are raised here, against a character device or the disk as `character_device` tells.
DosStatus FromHostError(int error, bool character_device = false);

// Access refinement after a refused access: a sharing or lock violation is 70 "Permission
// denied", anything else 75 "Path/File access error"; below DOS 3 always 75.
ErrorNumber RefinedAccessError(const DosStatus& status, uint8_t dos_major);

}  // namespace kelto
