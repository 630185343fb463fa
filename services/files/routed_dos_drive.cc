/*
 * Gives out handle numbers of its own and keeps, for each open one, the drive that opened it and
 * that drive's own handle. Open and CreateEmpty choose a drive by path; the calls that take a
 * handle look up the route instead, so the path matters no more once a file is open. A handle
 * without a route is answered here and reaches neither drive.
 */
#include "services/files/routed_dos_drive.h"

#include <algorithm>

namespace kelto {
namespace {

// Folds ASCII letters only; other bytes compare as they are. Both "c:/dev" and "C:\DEV" fold to
// "C:\DEV".
char Folded(char c) {
  if (c == '/') return '\\';
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr DosStatus kBadHandle{DosErrorCode::kInvalidHandle};

}  // namespace

bool RoutedDosDrive::Routed(const std::string& path) const {
  // With both ends given, paths of different lengths are unequal, so a longer path that begins
  // with path_ is not routed.
  return std::equal(path.begin(), path.end(), path_.begin(), path_.end(),
                    [](char a, char b) { return Folded(a) == Folded(b); });
}

const RoutedDosDrive::Route* RoutedDosDrive::Find(int handle) const {
  const auto route = routes_.find(handle);
  return route == routes_.end() ? nullptr : &route->second;
}

DosResult<int> RoutedDosDrive::Open(const std::string& path, Access access) {
  DosDrive& drive = Routed(path) ? routed_ : inner();
  const DosResult<int> opened = drive.Open(path, access);
  if (!opened.ok()) return opened;
  // Numbers only go up and are not reused after a close, so a stale handle cannot reach a file
  // opened later.
  const int handle = next_handle_++;
  routes_[handle] = {&drive, opened.value};
  return {handle};
}

DosStatus RoutedDosDrive::CreateEmpty(const std::string& path) {
  return (Routed(path) ? routed_ : inner()).CreateEmpty(path);
}

DosStatus RoutedDosDrive::Close(int handle) {
  // The route is gone before the drive is asked to close, so the handle is spent even if that
  // close fails.
  const auto route = routes_.extract(handle);
  if (route.empty()) return kBadHandle;
  return route.mapped().drive->Close(route.mapped().handle);
}

DosResult<DeviceInformation> RoutedDosDrive::GetDeviceInformation(int handle) {
  const Route* route = Find(handle);
  if (route == nullptr) return {{}, kBadHandle};
  return route->drive->GetDeviceInformation(route->handle);
}

DosStatus RoutedDosDrive::SetRawMode(int handle) {
  const Route* route = Find(handle);
  return route == nullptr ? kBadHandle : route->drive->SetRawMode(route->handle);
}

DosStatus RoutedDosDrive::Seek(int handle, uint64_t offset) {
  const Route* route = Find(handle);
  return route == nullptr ? kBadHandle : route->drive->Seek(route->handle, offset);
}

DosResult<size_t> RoutedDosDrive::Read(int handle, std::span<char> bytes) {
  const Route* route = Find(handle);
  if (route == nullptr) return {0, kBadHandle};
  return route->drive->Read(route->handle, bytes);
}

std::optional<OpenFileFacts> RoutedDosDrive::FactsOf(int handle) const {
  const Route* route = Find(handle);
  return route == nullptr ? std::nullopt : route->drive->FactsOf(route->handle);
}

void RoutedDosDrive::SetEndingDescriptor(int descriptor) {
  routed_.SetEndingDescriptor(descriptor);
  inner().SetEndingDescriptor(descriptor);
}

void RoutedDosDrive::SetWaitBegins(std::function<void()> wait_begins) {
  // Copied here and moved only in the second call; the other order would hand routed_ an emptied
  // function.
  routed_.SetWaitBegins(wait_begins);
  inner().SetWaitBegins(std::move(wait_begins));
}

std::optional<HostError> RoutedDosDrive::TakeHostError() {
  std::optional<HostError> routed = routed_.TakeHostError();
  // Both drives are asked before one answer is chosen, so an error of routed_ does not wait behind
  // one from the rest.
  std::optional<HostError> rest = inner().TakeHostError();
  return rest ? rest : routed;
}

}  // namespace kelto
