// A drive in front of another that passes every call on unchanged: the drives that change a few
// calls of the one behind them (skipping_dos_drive.h, watched_dos_drive.h) override those alone.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "services/files/dos_drive.h"

namespace kelto {

// Holds nothing but the reference, so handles, the working directory and a pending host error all
// belong to the drive behind. A handle from Open is the inner drive's own and stays valid through
// a stack of such drives.
class ForwardingDosDrive : public DosDrive {
 public:
  // `inner` outlives this drive.
  explicit ForwardingDosDrive(DosDrive& inner) : inner_(inner) {}

  uint8_t MajorVersion() const override { return inner_.MajorVersion(); }
  char CurrentDrive() const override { return inner_.CurrentDrive(); }
  std::optional<std::string> CurrentDirectory(char drive) const override {
    return inner_.CurrentDirectory(drive);
  }
  DosResult<int> Open(const std::string& path, Access access) override {
    return inner_.Open(path, access);
  }
  DosStatus CreateEmpty(const std::string& path) override { return inner_.CreateEmpty(path); }
  DosStatus Close(int handle) override { return inner_.Close(handle); }
  DosResult<DeviceInformation> GetDeviceInformation(int handle) override {
    return inner_.GetDeviceInformation(handle);
  }
  DosStatus SetRawMode(int handle) override { return inner_.SetRawMode(handle); }
  DosStatus Seek(int handle, uint64_t offset) override { return inner_.Seek(handle, offset); }
  DosResult<size_t> Read(int handle, std::span<char> bytes) override {
    return inner_.Read(handle, bytes);
  }
  // DosDrive has a default for this call and the three setters below, as ScriptedDrive does
  // without them. Dropping a forward here would still compile, and the default would silently
  // answer in place of the inner drive.
  std::optional<OpenFileFacts> FactsOf(int handle) const override { return inner_.FactsOf(handle); }
  void SetEndingDescriptor(int descriptor) override { inner_.SetEndingDescriptor(descriptor); }
  void SetWorkingDirectory(std::optional<WorkingDirectory> working) override {
    inner_.SetWorkingDirectory(std::move(working));
  }
  void SetWaitBegins(std::function<void()> wait_begins) override {
    inner_.SetWaitBegins(std::move(wait_begins));
  }
  std::optional<HostError> TakeHostError() override { return inner_.TakeHostError(); }

 protected:
  DosDrive& inner() { return inner_; }
  // Lets const overrides reach the inner drive without being able to change it; a reference member
  // does not pass on constness by itself.
  const DosDrive& inner() const { return inner_; }

 private:
  DosDrive& inner_;
};

}  // namespace kelto
