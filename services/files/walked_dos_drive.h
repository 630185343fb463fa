// What every DOS drive over host directories shares: drive C: alone, DOS 5, the working
// directory that stands for C:'s current directory, the walk of a DOS path over the directories
// (dos_walk.h), and what the host said at the last failure.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "services/files/dos_drive.h"
#include "services/files/dos_walk.h"
#include "services/files/host_directories.h"
#include "services/files/host_dos_form.h"

namespace kelto {

class WalkedDosDrive : public DosDrive {
 public:
  uint8_t MajorVersion() const override { return 5; }
  char CurrentDrive() const override { return 'C'; }
  std::optional<std::string> CurrentDirectory(char drive) const override;
  void SetWorkingDirectory(std::optional<WorkingDirectory> working) override {
    working_ = std::move(working);
    working_read_ = true;
  }
  std::optional<HostError> TakeHostError() override { return std::exchange(host_error_, {}); }

 protected:
  // The directories the drive walks; they outlive every call.
  virtual const HostDirectories& directories() const = 0;
  // Where a full DOS path leads; what the host said of a failure on the way is noted.
  DosResult<WalkedPath> Resolve(const std::string& dos_path) const {
    return WalkDosPath(directories(), dos_path, Working(), host_error_);
  }
  // Records what the host said of a failed call, for TakeHostError, and returns its error.
  int Note(std::string path, int error) const {
    host_error_ = HostError{std::move(path), error};
    return error;
  }

 private:
  // The working directory as it was given, or as the directories tell it at the first need.
  const WorkingDirectory* Working() const;

  mutable std::optional<HostError> host_error_;
  mutable std::optional<WorkingDirectory> working_;
  mutable bool working_read_ = false;
};

}  // namespace kelto
