// The viewer's own control logic: the start screen, the file-name prompt, the companion file,
// and the page loop of load, draw and key. Every failure after the trap is armed, the regular
// end at block 59 included, ends in EndOfFileHandler.
#pragma once

#include "services/services.h"
#include "viewer/viewer_state.h"

namespace kelto {

class MainFlow {
 public:
  explicit MainFlow(Services& services) : services_(services) {}

  // Never returns: the program ends through EndProgram, the break end or an error report.
  [[noreturn]] void Run();

  const ViewerState& state() const { return state_; }

 private:
  // Ends the program: it never returns.
  void EndOfFileHandler();

  Services& services_;
  ViewerState state_;
};

}  // namespace kelto
