// The ends of the program that services other than the error services must be able to reach:
// the break end (from the break keys) and the normal end (from the end of a redirected input).
#pragma once

namespace kelto {

class ProgramEnds {
 public:
  virtual ~ProgramEnds() = default;
  [[noreturn]] virtual void BreakEnd() = 0;
  [[noreturn]] virtual void EndProgram() = 0;
};

// Thrown on the program thread when the host ends the program at once (SIGTERM, SIGHUP): it
// abandons whatever runs, up to where the run time was entered, which closes the files and
// sets the screen back. Deliberately neither a RunError nor a std::exception: nothing traps it.
struct Terminated {};

}  // namespace kelto
