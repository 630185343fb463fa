// A drive that notes in a ShownBytesRecord what every read of a file gave: the file, where the
// bytes lie in it and how many there were. It changes nothing of what the drive behind it does.
#pragma once

#include <cstdint>
#include <map>

#include "services/files/forwarding_dos_drive.h"
#include "services/files/shown_bytes.h"

namespace kelto {

class WatchedDosDrive final : public ForwardingDosDrive {
 public:
  // `record` outlives this drive.
  WatchedDosDrive(DosDrive& inner, ShownBytesRecord& record)
      : ForwardingDosDrive(inner), record_(record) {}

  DosResult<int> Open(const std::string& path, Access access) override;
  DosStatus Close(int handle) override;
  DosStatus Seek(int handle, uint64_t offset) override;
  DosResult<size_t> Read(int handle, std::span<char> bytes) override;

 private:
  ShownBytesRecord& record_;
  std::map<int, uint64_t> positions_;  // by handle: where its next read begins
};

}  // namespace kelto
