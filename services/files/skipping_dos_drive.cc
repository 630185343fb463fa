/*
 * Shifts what a handle's offset 0 means by a start worked out at Open. For a disk file the start
 * is added at each Seek; for a device, Read first drops that many bytes. A caller must therefore
 * Seek a disk file before its first Read, since Open does not move the inner position.
 */
#include "services/files/skipping_dos_drive.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

namespace kelto {

DosResult<int> SkippingDosDrive::Open(const std::string& path, Access access) {
  const DosResult<int> handle = inner().Open(path, access);
  if (!handle.ok()) return handle;
  const std::optional<OpenFileFacts> facts = inner().FactsOf(handle.value);
  const std::optional<uint64_t> length = facts ? facts->length : std::nullopt;
  Opened opened;
  if (length) {
    opened.disk_file = true;
    // With a length of 10, a skip of 4 from the end starts at 6; a skip of 20 is cut to 10 and
    // starts at 0, where the plain difference would wrap.
    opened.start = !skip_.from_end ? skip_.bytes : *length - std::min(*length, skip_.bytes);
  } else if (skip_.from_end) {
    // The inner open succeeded, so its handle is closed here; the caller gets none to close.
    inner().Close(handle.value);
    // To the user, the host cannot seek from the end of a device.
    refusal_ = HostError{facts ? facts->path : std::string(), ESPIPE};
    return {-1, {DosErrorCode::kAccessDenied}};
  } else {
    // start stays as it is for FactsOf, while still_to_drop counts down as bytes are dropped.
    opened.start = opened.still_to_drop = skip_.bytes;
  }
  opened_[handle.value] = opened;
  return handle;
}

DosStatus SkippingDosDrive::Close(int handle) {
  opened_.erase(handle);
  return inner().Close(handle);
}

DosStatus SkippingDosDrive::Seek(int handle, uint64_t offset) {
  const auto opened = opened_.find(handle);
  // A device's start is left out, because its skipped bytes are read away and not sought past.
  const uint64_t start =
      opened == opened_.end() || !opened->second.disk_file ? 0 : opened->second.start;
  // Past what any file holds, where the sum would wrap.
  const uint64_t far = std::numeric_limits<uint64_t>::max() - start < offset
                           ? std::numeric_limits<uint64_t>::max()
                           : start + offset;
  return inner().Seek(handle, far);
}

DosStatus SkippingDosDrive::DropSkippedBytes(int handle, Opened& opened) {
  std::array<char, 4096> dropped;
  while (opened.still_to_drop > 0) {
    // Never asks past the skip, or bytes meant for the caller would be lost: a skip of 5000 asks
    // for 4096, then 904 if the first read is full.
    const size_t asked =
        static_cast<size_t>(std::min<uint64_t>(dropped.size(), opened.still_to_drop));
    const DosResult<size_t> read = inner().Read(handle, std::span(dropped.data(), asked));
    if (!read.ok()) return read.status;
    opened.still_to_drop -= read.value;
    if (read.value == 0) break;  // the device has no more: nothing is left to show
  }
  return {};
}

DosResult<size_t> SkippingDosDrive::Read(int handle, std::span<char> bytes) {
  if (const auto opened = opened_.find(handle);
      opened != opened_.end() && opened->second.still_to_drop > 0) {
    // Bytes dropped before a failure stay counted, so a later Read goes on with the remainder.
    if (const DosStatus dropped = DropSkippedBytes(handle, opened->second); !dropped.ok()) {
      return {0, dropped};
    }
    if (opened->second.still_to_drop > 0) return {0};
  }
  return inner().Read(handle, bytes);
}

std::optional<HostError> SkippingDosDrive::TakeHostError() {
  // Taken even when the refusal is returned instead, so it does not turn up at a later call.
  std::optional<HostError> inner_error = inner().TakeHostError();
  return refusal_ ? std::exchange(refusal_, std::nullopt) : inner_error;
}

std::optional<OpenFileFacts> SkippingDosDrive::FactsOf(int handle) const {
  std::optional<OpenFileFacts> facts = inner().FactsOf(handle);
  if (const auto opened = opened_.find(handle); facts && opened != opened_.end()) {
    facts->first += opened->second.start;
  }
  return facts;
}

}  // namespace kelto
