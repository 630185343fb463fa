// A drive that answers one DOS path from a drive of its own and every other path from the drive
// it stands in front of, as a DOS redirector answers the paths of its share. The path is matched
// as DOS would: without regard to case, either slash separating. Handles are this drive's own,
// each leading to the drive that opened it.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "services/files/forwarding_dos_drive.h"

namespace kelto {

class RoutedDosDrive final : public ForwardingDosDrive {
 public:
  // `routed` and `rest` outlive this drive. `path` is a full DOS path as shaped.
  RoutedDosDrive(std::string path, DosDrive& routed, DosDrive& rest)
      : ForwardingDosDrive(rest), path_(std::move(path)), routed_(routed) {}

  DosResult<int> Open(const std::string& path, Access access) override;
  DosStatus CreateEmpty(const std::string& path) override;
  DosStatus Close(int handle) override;
  DosResult<DeviceInformation> GetDeviceInformation(int handle) override;
  DosStatus SetRawMode(int handle) override;
  DosStatus Seek(int handle, uint64_t offset) override;
  DosResult<size_t> Read(int handle, std::span<char> bytes) override;
  std::optional<OpenFileFacts> FactsOf(int handle) const override;
  void SetEndingDescriptor(int descriptor) override;
  void SetWaitBegins(std::function<void()> wait_begins) override;
  std::optional<HostError> TakeHostError() override;

 private:
  struct Route {
    DosDrive* drive;
    int handle;  // the drive's own
  };
  bool Routed(const std::string& path) const;
  const Route* Find(int handle) const;

  std::string path_;
  DosDrive& routed_;
  std::map<int, Route> routes_;  // by this drive's handle
  int next_handle_ = 5;          // after the handles DOS gives every program
};

}  // namespace kelto
