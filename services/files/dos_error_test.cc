/*
 * Checks the choice of error numbers for critical errors and for refused accesses, with cases that
 * differ in code, kind of device, extended error and DOS version.
 */
#include "services/files/dos_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelto {
namespace {

// The first two cases show that a violation wins over the table. The third repeats the first with
// DOS 2, where the extended code no longer counts, and so falls through to the last disk row.
// Cases that give no version run with the default, 5.
TEST(CriticalErrorTest, FirstMatchingRowOfTheTable) {
  struct Case {
    CriticalError error;
    ErrorNumber expected;
  };
  using enum CriticalCode;
  const std::vector<Case> cases = {
      {{kGeneralFailure, false, extended_error::kSharingViolation}, ErrorNumber::kPermissionDenied},
      {{kNotReady, true, extended_error::kLockViolation}, ErrorNumber::kPermissionDenied},
      {{kGeneralFailure, false, extended_error::kSharingViolation, 2}, ErrorNumber::kDeviceIoError},
      {{kWriteProtected, false}, ErrorNumber::kPermissionDenied},
      {{kUnknownUnit, true}, ErrorNumber::kDeviceUnavailable},
      {{kUnknownUnit, false}, ErrorNumber::kDeviceUnavailable},
      {{kOutOfPaper, true}, ErrorNumber::kOutOfPaper},
      {{kWriteFault, false}, ErrorNumber::kDeviceFault},
      {{kNotReady, true}, ErrorNumber::kDeviceTimeout},
      {{kUnknownMedia, true}, ErrorNumber::kDeviceIoError},
      {{kGeneralFailure, true}, ErrorNumber::kDeviceIoError},
      {{kNotReady, false}, ErrorNumber::kDiskNotReady},
      {{kUnknownMedia, false}, ErrorNumber::kDiskMediaError},
      {{kGeneralFailure, false}, ErrorNumber::kDeviceIoError},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Names the failing case by its index, counted from 0.
    SCOPED_TRACE(i);
    EXPECT_EQ(CriticalErrorNumber(cases[i].error), cases[i].expected);
  }
}

// Version 3 is the lowest at which a violation counts, so the sharing case is tried at 3 and again
// at 2, where it must give the general access error.
TEST(CriticalErrorTest, AccessRefinement) {
  const DosStatus sharing{DosErrorCode::kAccessDenied, extended_error::kSharingViolation};
  const DosStatus lock{DosErrorCode::kAccessDenied, extended_error::kLockViolation};
  const DosStatus plain{DosErrorCode::kAccessDenied, 5};
  EXPECT_EQ(RefinedAccessError(sharing, 3), ErrorNumber::kPermissionDenied);
  EXPECT_EQ(RefinedAccessError(lock, 5), ErrorNumber::kPermissionDenied);
  EXPECT_EQ(RefinedAccessError(plain, 5), ErrorNumber::kPathFileAccessError);
  EXPECT_EQ(RefinedAccessError(sharing, 2), ErrorNumber::kPathFileAccessError);
}

}  // namespace
}  // namespace kelto
