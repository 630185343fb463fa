/*
 * Opens, reads and closes numbered files on a DOS drive and turns each DOS status into an error
 * number of the run time. The public calls run their work inside Noted, which logs a failure with
 * the file's name and the host's error and then lets it go on to the caller. An open checks its
 * arguments, gets a handle by a sequence that depends on the mode, stores a record and then asks
 * whether the handle is a device. Later calls find that record by number, and the record owns the
 * handle until it is closed.
 */
#include "services/files/file_services.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <new>
#include <utility>

#include "services/files/dos_path.h"
#include "services/run_error.h"

namespace kelto {
namespace {

// The named devices: four letters and a colon, then the device's option text.
struct NamedDevice {
  // Four characters without the colon; the search compares just these four.
  const char* name;
  int8_t code;
  std::initializer_list<uint8_t> modes;  // the mode codes it accepts
  bool serial_port;
};

// clang-format off
const std::array<NamedDevice, 9> kNamedDevices = {{
    {"KYBD", -1, {kSequentialInputMode},                                              false},
    {"SCRN", -2, {kSequentialOutputMode, kRandomMode},                                false},
    {"CONS", -3, {kSequentialOutputMode},                                             false},
    {"COM1", -4, {kSequentialInputMode, kSequentialOutputMode, kRandomMode, kAppendMode}, true},
    {"COM2", -5, {kSequentialInputMode, kSequentialOutputMode, kRandomMode, kAppendMode}, true},
    {"LPT1", -6, {kSequentialOutputMode, kRandomMode},                                false},
    {"LPT2", -7, {kSequentialOutputMode, kRandomMode},                                false},
    {"LPT3", -8, {kSequentialOutputMode, kRandomMode},                                false},
    {"PIPE", -9, {},                                                                  false},
}};
// clang-format on

char ToUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The length test comes first, so the colon and the four letters before it are in range. "lpt1:x"
// matches LPT1, while "LPT1" without a colon does not and goes on to be shaped as a path.
const NamedDevice* FindNamedDevice(const CountedString& name) {
  if (name.size() < 5 || name[4] != ':') return nullptr;
  for (const NamedDevice& device : kNamedDevices) {
    if (std::equal(device.name, device.name + 4, name.begin(),
                   [](char a, char b) { return a == ToUpper(b); })) {
      return &device;
    }
  }
  return nullptr;
}

// Opening a named device (COM1:, LPT1:, SCRN: ...). None of them is attached here, so even a
// mode a device accepts ends in 68; the serial ports fail their set-up, which comes before the
// mode check.
[[noreturn]] void OpenNamedDevice(const NamedDevice& device, uint8_t mode) {
  if (device.serial_port) Raise(ErrorNumber::kDeviceUnavailable);
  if (device.modes.size() == 0) Raise(ErrorNumber::kDeviceUnavailable);  // PIPE
  // Example: KYBD: with mode 2 raises the bad mode error here, while with mode 1 it passes this
  // check and ends as an unavailable device.
  if (std::find(device.modes.begin(), device.modes.end(), mode) == device.modes.end()) {
    Raise(ErrorNumber::kBadFileMode);
  }
  Raise(ErrorNumber::kDeviceUnavailable);
}

}  // namespace

FileServices::FileServices(DosDrive& drive) : drive_(drive) {}

// Each close has its own try, so that one failure neither leaves the destructor nor keeps the
// later handles open. The drive is called directly, not through Noted, so the failure log is left
// as it was.
FileServices::~FileServices() {
  for (const FileRecord& record : records_) {
    try {
      drive_.Close(record.handle);
    } catch (const RunError&) {
      // Nothing can be reported any more; the rest are closed all the same.
    }
  }
}

// Returns null for a number that is not open. The records are in a list, so the pointer stays
// valid while other files are opened or closed, until its own record is erased.
const FileRecord* FileServices::Find(int file_number) const {
  for (const FileRecord& record : records_) {
    if (record.number == file_number) return &record;
  }
  return nullptr;
}

FileRecord* FileServices::FindRecord(int file_number) {
  // The cast only takes off the const that as_const put on, so there is one search for both forms.
  return const_cast<FileRecord*>(std::as_const(*this).Find(file_number));
}

template <typename Operation>
void FileServices::Noted(std::string_view name, const Operation& operation) {
  // Without this, a host error from an earlier call could be logged as the cause of this failure.
  drive_.TakeHostError();  // what an earlier call left
  try {
    operation();
  } catch (const RunError& error) {
    HostFailure failure;
    failure.number = error.id();
    failure.name = std::string(name);
    // The host part stays unset when the drive has nothing to tell, as when an argument was
    // refused before the drive was asked for anything.
    if (std::optional<HostError> host = drive_.TakeHostError()) failure.host = std::move(*host);
    *failure_log_ = std::move(failure);
    throw;
  }
}

void FileServices::OpenFile(const CountedString& name, Int16 file_number, Int16 record_length,
                            Int16 mode_word) {
  Noted(std::string_view(name.data(), name.size()),
        [&] { Open(name, file_number, record_length, mode_word); });
}

void FileServices::ReadAt(Int16 file_number, int32_t position, CountedString& target, Int16) {
  // Looked up before the read so that a failure can be logged under the file's name; a number that
  // is not open is logged with an empty name, and Read then raises the error.
  const FileRecord* record = Find(file_number.value());
  Noted(record != nullptr ? std::string_view(record->name) : std::string_view(),
        [&] { Read(file_number, position, target); });
}

void FileServices::Open(const CountedString& name, Int16 file_number, Int16 record_length,
                        Int16 mode_word) {
  // The low byte is the mode and the high byte is only tested for zero: 0x0120 means mode 32 with
  // a nonzero high byte, which needs DOS 3 or later.
  const uint8_t mode = mode_word.low_byte();
  if (mode_word.high_byte() != 0 && drive_.MajorVersion() < 3) {
    Raise(ErrorNumber::kAdvancedFeatureUnavailable);
  }
  if (name.empty()) Raise(ErrorNumber::kBadFileNameOrNumber);

  // A device name skips the path shaping, but the open is refused only after the number and length
  // checks below. Their order decides which error a call with several mistakes gets: LPT1: under a
  // number already in use raises the already open error.
  const NamedDevice* device = FindNamedDevice(name);
  ShapedPath shaped;
  if (device == nullptr) {
    shaped = ShapePath(name, drive_.CurrentDrive(),
                       [this](char drive) { return drive_.CurrentDirectory(drive); });
    if (LastComponentHasWildcard(shaped.full_path)) Raise(ErrorNumber::kBadFileName);
  }

  // -1 is an internal number of the run time that this system never passes.
  if (file_number <= 0 || file_number > 255) Raise(ErrorNumber::kBadFileNameOrNumber);
  if (IsOpen(file_number.value())) Raise(ErrorNumber::kFileAlreadyOpen);
  // -1 asks for the default length, so it is the one negative value let through.
  if (record_length != -1 && record_length <= 0) Raise(ErrorNumber::kIllegalFunctionCall);

  // This call does not return, so below it the name is a path and has been shaped.
  if (device != nullptr) OpenNamedDevice(*device, mode);
  int handle;
  switch (mode) {
    case kSequentialInputMode:
      handle = OpenForInput(shaped.typed_case);
      break;
    case kBinaryMode:
      // The typed spelling goes to the drive because this mode may create the file; the upper-case
      // path is kept in the record.
      handle = OpenForBinary(shaped.typed_case);
      break;
    default:
      // Output, append and record-addressed files are not carried by this run time: nothing
      // can be opened for writing.
      Raise(ErrorNumber::kBadFileMode);
  }

  // Until the record is stored, nothing else owns the handle, so running out of memory here has to
  // close it.
  try {
    FileRecord& record = records_.emplace_back();
    record.number = static_cast<uint8_t>(file_number.value());
    record.mode = mode;
    record.handle = handle;
    // Binary mode uses 1 whatever was passed. In the other mode that gets here, -1 gives a
    // 512-byte buffer and 128 gives 128 bytes.
    record.record_length = mode == kBinaryMode   ? 1
                           : record_length == -1 ? 512
                                                 : static_cast<uint16_t>(record_length.value());
    record.flags = file_flag::kNotAtEnd;
    record.buffer.assign(record.record_length, '\0');
    record.path = shaped.full_path;
    record.name.assign(name.data(), name.size());
  } catch (const std::bad_alloc&) {
    // When emplace_back itself fails, the last record belongs to another file; comparing handles
    // keeps that one from being removed.
    if (!records_.empty() && records_.back().handle == handle) records_.pop_back();
    drive_.Close(handle);
    Raise(ErrorNumber::kOutOfMemory);
  }
  // Stands outside the try because NoteDevice removes the record and closes the handle itself when
  // it fails.
  NoteDevice(records_.back());
}

// The DOS open sequence of mode 1: never creates anything.
int FileServices::OpenForInput(const std::string& path) {
  const DosResult<int> opened = drive_.Open(path, Access::kReadOnly);
  if (opened.ok()) return opened.value;
  if (opened.status.Is(DosErrorCode::kPathNotFound)) Raise(ErrorNumber::kPathNotFound);
  if (opened.status.Is(DosErrorCode::kAccessDenied)) {
    Raise(RefinedAccessError(opened.status, drive_.MajorVersion()));
  }
  // Any status not picked out above ends here, not only a missing file.
  Raise(ErrorNumber::kFileNotFound);
}

// The DOS open sequence of mode 32: read/write, a missing file created empty first.
int FileServices::OpenForBinary(const std::string& path) {
  DosResult<int> opened = drive_.Open(path, Access::kReadWrite);
  if (opened.status.Is(DosErrorCode::kFileNotFound)) {
    // Creating returns a status and no handle, so the new file is opened by a second call.
    const DosStatus created = drive_.CreateEmpty(path);
    if (created.Is(DosErrorCode::kFileNotFound)) Raise(ErrorNumber::kFileNotFound);
    if (created.Is(DosErrorCode::kAccessDenied)) {
      // A refused creation counts as too many files when the extended error says that no directory
      // entry could be made, and for any refusal below DOS 3.
      Raise(created.extended == extended_error::kCannotMakeDirectoryEntry ||
                    drive_.MajorVersion() < 3
                ? ErrorNumber::kTooManyFiles
                : ErrorNumber::kPathFileAccessError);
    }
    if (!created.ok()) Raise(ErrorNumber::kPathFileAccessError);
    opened = drive_.Open(path, Access::kReadWrite);
    if (opened.status.Is(DosErrorCode::kFileNotFound)) Raise(ErrorNumber::kFileNotFound);
    // A refusal is let through, to be retried with lesser access below. A path not found from this
    // second open becomes an access error here, so the check further down sees that status only
    // from the first open.
    if (!opened.ok() && !opened.status.Is(DosErrorCode::kAccessDenied)) {
      Raise(ErrorNumber::kPathFileAccessError);
    }
  }
  if (opened.ok()) return opened.value;
  if (opened.status.Is(DosErrorCode::kPathNotFound)) Raise(ErrorNumber::kPathNotFound);
  if (opened.status.Is(DosErrorCode::kAccessDenied)) return OpenWithLesserAccess(path);
  Raise(ErrorNumber::kPathFileAccessError);
}

// Read/write refused: write-only, then read-only, so that a read-only file still opens.
int FileServices::OpenWithLesserAccess(const std::string& path) {
  const DosResult<int> write_only = drive_.Open(path, Access::kWriteOnly);
  if (write_only.ok()) return write_only.value;
  // Only a refusal leads to the read-only attempt; any other failure ends the sequence.
  if (!write_only.status.Is(DosErrorCode::kAccessDenied)) Raise(ErrorNumber::kPathFileAccessError);
  const DosResult<int> read_only = drive_.Open(path, Access::kReadOnly);
  if (read_only.ok()) return read_only.value;
  if (read_only.status.Is(DosErrorCode::kAccessDenied)) {
    Raise(RefinedAccessError(read_only.status, drive_.MajorVersion()));
  }
  Raise(ErrorNumber::kPathFileAccessError);
}

// After the open: a character device is noted as one and switched to raw mode; a file that
// cannot be is not left open.
void FileServices::NoteDevice(FileRecord& record) {
  // Copied because release removes the record before it closes the handle.
  const int handle = record.handle;
  // The file is not left open under its number, whether the call reports its failure or a
  // critical error raises one.
  const auto release = [this, handle] {
    // Removes the last record, so this method must be called while the record it was given is
    // still the newest.
    records_.pop_back();
    try {
      drive_.Close(handle);
    } catch (const RunError&) {
    }
  };
  // A failed status is raised as an error inside this block, so it gets the same clean-up as an
  // error the drive raises itself.
  try {
    const DosResult<DeviceInformation> information = drive_.GetDeviceInformation(handle);
    if (!information.ok()) Raise(ErrorNumber::kDeviceIoError);
    if (!information.value.character_device) return;
    record.flags |= file_flag::kCharacterDevice;
    if (information.value.console_input) record.flags |= file_flag::kConsoleInput;
    if (information.value.console_output) record.flags |= file_flag::kConsoleOutput;
    if (!drive_.SetRawMode(handle).ok()) Raise(ErrorNumber::kDeviceIoError);
  } catch (const RunError&) {
    release();
    throw;
  }
}

void FileServices::Read(Int16 file_number, int32_t position, CountedString& target) {
  // The position is checked before the number, so position 0 on a file that is not open raises the
  // bad record number error.
  if (position <= 0) Raise(ErrorNumber::kBadRecordNumber);
  FileRecord* record = FindRecord(file_number.value());
  if (record == nullptr) Raise(ErrorNumber::kBadFileNameOrNumber);
  if (record->mode != kBinaryMode && record->mode != kRandomMode) Raise(ErrorNumber::kBadFileMode);
  // An empty target succeeds without moving the position or changing the flags, but only after the
  // checks above have passed.
  if (target.empty()) return;

  // Positions count from 1 and offsets from 0, so position 1 reads from offset 0. A device is not
  // sought, though its record still keeps the position.
  record->position = static_cast<uint32_t>(position - 1);
  if (!record->character_device() && !drive_.Seek(record->handle, record->position).ok()) {
    Raise(ErrorNumber::kBadRecordNumber);
  }
  // One transfer straight into the string's characters.
  const DosResult<size_t> read = drive_.Read(record->handle, target);
  if (!read.ok()) {
    if (record->character_device()) Raise(ErrorNumber::kDeviceIoError);
    Raise(RefinedAccessError(read.status, drive_.MajorVersion()));
  }
  record->position += static_cast<uint32_t>(read.value);
  record->flags |= file_flag::kNotAtEnd;
  // The target keeps its length and the part not read is zeroed. With an 8-byte file, 10
  // characters read at position 5 start at offset 4, get 4 bytes, leave the position at 8 and zero
  // the other 6. A read that ends exactly on the last byte is not short, so the flag stays set.
  if (read.value < target.size()) {
    std::fill(target.begin() + static_cast<ptrdiff_t>(read.value), target.end(), '\0');
    record->flags &= static_cast<uint8_t>(~file_flag::kNotAtEnd);
  }
}

// A close that raises ends the call, and the files not yet reached stay open. The failed record is
// already gone, so calling again with an empty list goes on with the rest.
void FileServices::CloseAllFiles(std::span<const Int16> file_numbers) {
  if (file_numbers.empty()) {
    while (!records_.empty()) Close(records_.begin());
    return;
  }
  for (const Int16 number : file_numbers) {
    const auto listed = std::find_if(records_.begin(), records_.end(), [number](const auto& r) {
      return r.number == number.value();
    });
    // A number that is not open is passed over, so in a list of 3, 3 the second has no effect.
    if (listed != records_.end()) Close(listed);
  }
}

void FileServices::Close(std::list<FileRecord>::iterator record) {
  // Everything the close and its error need is taken out first, since erasing the record ends the
  // iterator. The name must be a local string because Noted holds only a view of it.
  const int handle = record->handle;
  const bool character_device = record->character_device();
  const std::string name = std::move(record->name);
  records_.erase(record);  // released whether or not the close succeeds
  Noted(name, [&] {
    const DosStatus closed = drive_.Close(handle);
    if (closed.ok()) return;
    if (character_device) Raise(ErrorNumber::kDeviceIoError);
    Raise(RefinedAccessError(closed, drive_.MajorVersion()));
  });
}

}  // namespace kelto
