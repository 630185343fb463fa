// Thrown by Shutdown once everything is set back: the program's end with its exit code.
// Caught only where the run time was entered; deliberately not a std::exception.
#pragma once

namespace kelto {

struct ProgramEnd {
  int exit_code;
};

}  // namespace kelto
