// Who looks at the screen at the moments a user would: when the program waits for a key
// through ReadKey (once a page, at its prompt) and just before the start mode is set again at
// the end. Screenshots hang here; the run time knows nothing of how they are written.
#pragma once

#include "services/display/display_state.h"

namespace kelto {

class ScreenWatcher {
 public:
  virtual ~ScreenWatcher() = default;
  virtual void KeyWaitBegins(const DisplayState& screen) = 0;
  virtual void StartModeAboutToBeRestored(const DisplayState& screen) = 0;
};

}  // namespace kelto
