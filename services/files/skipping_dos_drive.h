// A drive that shows every disk file from a given byte on, as if the bytes before it were not
// there: a read at offset 0 reads the byte at the skip. A skip counted from the end is taken
// from the file's length at each open, so that a file that grows or is replaced between opens
// is shown by its last bytes as they are then; a skip longer than the file starts at its first
// byte. A device cannot be read at an offset: a skip from its start drops that many of its bytes
// before the first read of each open, and one from its end cannot be had (the open is refused, as
// an access would be).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "services/files/forwarding_dos_drive.h"

namespace kelto {

// Where a viewing starts in a file: so many bytes from its start, or from its end.
struct ByteOffset {
  uint64_t bytes = 0;
  bool from_end = false;
  constexpr bool operator==(const ByteOffset&) const = default;
};

class SkippingDosDrive final : public ForwardingDosDrive {
 public:
  SkippingDosDrive(DosDrive& inner, ByteOffset skip) : ForwardingDosDrive(inner), skip_(skip) {}

  DosResult<int> Open(const std::string& path, Access access) override;
  DosStatus Close(int handle) override;
  DosStatus Seek(int handle, uint64_t offset) override;
  DosResult<size_t> Read(int handle, std::span<char> bytes) override;
  std::optional<OpenFileFacts> FactsOf(int handle) const override;
  std::optional<HostError> TakeHostError() override;

 private:
  struct Opened {
    uint64_t start = 0;          // where the handle's offset 0 lies in the file
    uint64_t still_to_drop = 0;  // a device's bytes before the skip, not yet read
    bool disk_file = false;      // read at an offset, where the skip is added
  };
  // The handle's bytes dropped up to the skip; fails as the drive's read fails.
  DosStatus DropSkippedBytes(int handle, Opened& opened);

  ByteOffset skip_;
  std::map<int, Opened> opened_;
  std::optional<HostError> refusal_;  // why the last open from the end was refused
};

}  // namespace kelto
