// The host's side of a failure that became a numbered error: which of the host's files it
// concerned and why the host refused. A DOS error number says "Path/File access error" where a
// Linux user wants to read "is a directory"; the program's end tells it on standard error.
#pragma once

#include <cstdint>
#include <string>

namespace kelto {

// What the host said when one of its calls failed.
struct HostError {
  std::string path;  // the host path the call was about
  int error = 0;     // its errno
};

struct HostFailure {
  enum class Subject : uint8_t {
    kFile,     // a numbered file: its open, read or close
    kPrinter,  // the printer of the echo
  };
  Subject subject = Subject::kFile;
  uint16_t number = 0;  // the error number that the failure raised
  std::string name;     // the file's name as the program gave it to the open; the printer's path
  HostError host;       // host.error is 0 when the refusal was DOS's own (a bad name, no device)
};

}  // namespace kelto
