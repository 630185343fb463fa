/*
 * Follows each handle's position beside the inner drive, since a read does not say where it began.
 * Open starts it at 0, a successful Seek sets it and Read moves it on.
 */
#include "services/files/watched_dos_drive.h"

namespace kelto {

DosResult<int> WatchedDosDrive::Open(const std::string& path, Access access) {
  const DosResult<int> handle = inner().Open(path, access);
  if (handle.ok()) positions_[handle.value] = 0;
  return handle;
}

DosStatus WatchedDosDrive::Close(int handle) {
  positions_.erase(handle);
  return inner().Close(handle);
}

DosStatus WatchedDosDrive::Seek(int handle, uint64_t offset) {
  const DosStatus status = inner().Seek(handle, offset);
  if (status.ok()) positions_[handle] = offset;
  return status;
}

DosResult<size_t> WatchedDosDrive::Read(int handle, std::span<char> bytes) {
  const DosResult<size_t> read = inner().Read(handle, bytes);
  uint64_t& position = positions_[handle];
  // The position is still where this read began: a first of 100 and a position of 572 are noted as
  // 672.
  if (const std::optional<OpenFileFacts> facts = inner().FactsOf(handle)) {
    record_.Set({facts->name, facts->first + position, read.value, facts->length});
  }
  position += read.value;
  return read;
}

}  // namespace kelto
