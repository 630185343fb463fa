// Numbered files on a DOS drive: OpenFile, ReadAt and CloseAllFiles, with the error number of
// every failure. Nothing is ever written to a file; the one lasting effect an open can have is
// the empty file that binary mode creates for a missing name.
#pragma once

#include <cstdint>
#include <list>
#include <span>
#include <string>

#include "services/files/dos_drive.h"
#include "services/host_failure.h"
#include "services/int16.h"
#include "services/values.h"

namespace kelto {

inline constexpr uint8_t kSequentialInputMode = 1;
inline constexpr uint8_t kSequentialOutputMode = 2;
inline constexpr uint8_t kRandomMode = 4;
inline constexpr uint8_t kAppendMode = 8;
inline constexpr uint8_t kBinaryMode = 32;

// The bits of FileRecord::flags.
namespace file_flag {
inline constexpr uint8_t kConsoleInput = 0x01;  // as DOS reports them for the device
inline constexpr uint8_t kConsoleOutput = 0x02;
inline constexpr uint8_t kNotAtEnd = 0x40;  // set at open and by every transfer
inline constexpr uint8_t kCharacterDevice = 0x80;
}  // namespace file_flag

struct FileRecord {
  uint8_t number = 0;  // 1..255
  uint8_t mode = 0;    // the mode code
  int handle = -1;     // the DOS handle
  int8_t device = 0;   // 0 for anything opened by its path
  uint8_t flags = 0;   // file_flag bits
  uint16_t record_length = 1;
  uint32_t position = 0;  // binary mode: the 0-based offset of the next transfer
  uint16_t buffer_fill = 0;
  std::string buffer;  // record_length bytes; the sequential modes only use it
  std::string path;    // the full path as shaped
  std::string name;    // the name as the open was given it

  bool character_device() const { return (flags & file_flag::kCharacterDevice) != 0; }
  bool not_at_end() const { return (flags & file_flag::kNotAtEnd) != 0; }
};

class FileServices {
 public:
  // Over `drive`, which outlives the services.
  explicit FileServices(DosDrive& drive);
  FileServices(const FileServices&) = delete;
  FileServices& operator=(const FileServices&) = delete;
  // Closes what is still open, quietly.
  ~FileServices();

  void OpenFile(const CountedString& name, Int16 file_number, Int16 record_length, Int16 mode_word);
  void ReadAt(Int16 file_number, int32_t position, CountedString& target, Int16 size);
  // An empty list closes every open file. A failing close releases the record all the same
  // and then raises its error.
  void CloseAllFiles(std::span<const Int16> file_numbers);

  // See DosDrive::SetEndingDescriptor: reads from devices give up when the program is ended.
  void SetEndingDescriptor(int descriptor) { drive_.SetEndingDescriptor(descriptor); }
  // See DosDrive::SetWorkingDirectory.
  void SetWorkingDirectory(std::optional<WorkingDirectory> working) {
    drive_.SetWorkingDirectory(std::move(working));
  }
  void SetWaitBegins(std::function<void()> wait_begins) {
    drive_.SetWaitBegins(std::move(wait_begins));
  }

  // The last OpenFile, ReadAt or close that failed: the name it was given, the number it raised
  // and what the host said, for a message after the end. Nothing until one fails.
  const std::optional<HostFailure>& last_failure() const { return *failure_log_; }
  // Keeps the failures in `log` instead, which outlives the services.
  void LogFailuresTo(std::optional<HostFailure>& log) { failure_log_ = &log; }

  bool IsOpen(int file_number) const { return Find(file_number) != nullptr; }
  const FileRecord* Find(int file_number) const;
  size_t open_count() const { return records_.size(); }

 private:
  FileRecord* FindRecord(int file_number);
  void Open(const CountedString& name, Int16 file_number, Int16 record_length, Int16 mode_word);
  void Read(Int16 file_number, int32_t position, CountedString& target);
  // Runs `operation`, and notes its failure under `name` before the error goes on.
  template <typename Operation>
  void Noted(std::string_view name, const Operation& operation);
  int OpenForInput(const std::string& path);
  int OpenForBinary(const std::string& path);
  int OpenWithLesserAccess(const std::string& path);
  void NoteDevice(FileRecord& record);
  void Close(std::list<FileRecord>::iterator record);

  DosDrive& drive_;
  std::list<FileRecord> records_;  // searched by number, in the order the files were opened
  std::optional<HostFailure> last_failure_;
  std::optional<HostFailure>* failure_log_ = &last_failure_;
};

}  // namespace kelto
