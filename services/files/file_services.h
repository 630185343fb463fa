// Numbered files over the host's file system: OpenFile, ReadAt and CloseAllFiles, with the
// error number of every failure. Nothing is ever written to a file; the one lasting effect an
// open can have is the empty file that binary mode creates for a missing name.
#pragma once

#include <cstdint>
#include <list>
#include <span>
#include <string>

#include "services/int16.h"
#include "services/values.h"

namespace kelto {

inline constexpr uint8_t kSequentialInputMode = 1;
inline constexpr uint8_t kSequentialOutputMode = 2;
inline constexpr uint8_t kRandomMode = 4;
inline constexpr uint8_t kAppendMode = 8;
inline constexpr uint8_t kBinaryMode = 32;

struct FileRecord {
  uint8_t number = 0;
  uint8_t mode = 0;
  int handle = -1;
  int8_t device = 0;  // 0 for anything opened by its path
  bool character_device = false;
  bool not_at_end = true;
  uint16_t record_length = 1;
  uint32_t position = 0;  // binary mode: the 0-based offset of the next transfer
  std::string path;       // as handed to the host
};

class FileServices {
 public:
  FileServices() = default;
  FileServices(const FileServices&) = delete;
  FileServices& operator=(const FileServices&) = delete;
  ~FileServices();

  void OpenFile(const CountedString& name, Int16 file_number, Int16 record_length, Int16 mode_word);
  void ReadAt(Int16 file_number, int32_t position, CountedString& target, Int16 size);
  // An empty list closes every open file. A failing close releases the record all the same
  // and then raises its error.
  void CloseAllFiles(std::span<const Int16> file_numbers);

  bool IsOpen(int file_number) const { return Find(file_number) != nullptr; }
  const FileRecord* Find(int file_number) const;
  size_t open_count() const { return records_.size(); }

 private:
  FileRecord* Find(int file_number);
  void Close(std::list<FileRecord>::iterator record);

  std::list<FileRecord> records_;  // searched by number, in the order the files were opened
};

}  // namespace kelto
