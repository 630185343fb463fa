// The numbered errors of the run time and the exception that carries one.
#pragma once

#include <cstdint>

namespace kelto {

// Ordinary errors (1..255) can be trapped; ids from 0x9000 on are fatal and never are.
// The numbers are those of the message table (message id = 0x1000 + number).
enum class ErrorNumber : uint16_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kAdvancedFeatureUnavailable = 73,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// Message ids of the fatal conditions and of the pieces of the reports.
namespace message_id {
inline constexpr uint16_t kOrdinaryBase = 0x1000;
inline constexpr uint16_t kUnprintableError = 0x10FF;
inline constexpr uint16_t kHitAnyKey = 0x8007;
inline constexpr uint16_t kIn = 0x8008;
inline constexpr uint16_t kLine = 0x800A;
inline constexpr uint16_t kModule = 0x800B;
inline constexpr uint16_t kAtAddress = 0x800C;
inline constexpr uint16_t kBreak = 0x800D;
inline constexpr uint16_t kStringSpaceCorrupt = 0x9000;
inline constexpr uint16_t kErrorInExeFile = 0x9005;
inline constexpr uint16_t kOutOfStackSpace = 0x9007;
inline constexpr uint16_t kNoLineNumber = 0x9400;
inline constexpr uint16_t kRequiresDos210 = 0x9800;
inline constexpr uint16_t kInitializationError = 0x9801;
inline constexpr uint16_t kStartupOutOfMemory = 0x9802;
inline constexpr uint16_t kDosArenaError = 0x9803;
inline constexpr uint16_t kFarHeapCorrupt = 0x9804;
}  // namespace message_id

// Thrown where an operation fails; it never returns to the failing caller. What happens next
// (the trap, or the report and the end) is decided by the error services where it is caught.
// Deliberately not a std::exception, so that no generic handler swallows it.
class RunError {
 public:
  explicit constexpr RunError(uint16_t id) : id_(id) {}
  constexpr RunError(ErrorNumber number) : id_(static_cast<uint16_t>(number)) {}

  constexpr uint16_t id() const { return id_; }
  constexpr bool operator==(const RunError&) const = default;

  static constexpr RunError IllegalFunctionCall() { return ErrorNumber::kIllegalFunctionCall; }
  static constexpr RunError Overflow() { return ErrorNumber::kOverflow; }
  static constexpr RunError SubscriptOutOfRange() { return ErrorNumber::kSubscriptOutOfRange; }

 private:
  uint16_t id_;
};

[[noreturn]] inline void Raise(ErrorNumber number) {
  throw RunError(number);
}

}  // namespace kelto
