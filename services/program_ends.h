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

}  // namespace kelto
