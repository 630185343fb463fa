// The one error record of the program.
#pragma once

#include <cstdint>

#include "services/services.h"

namespace kelto {

struct ErrorState {
  uint16_t current_error = 0;   // the number or id being handled, reported or ended on
  Handler handler;              // none until the trap is first armed
  bool in_handler = false;      // set when the trap passes control, and for all of Shutdown
  CodeLocation step;            // the viewer's step now running
  CodeLocation error_location;  // where the failing step was
  // The error that the trap last took, kept past EndProgram for what the host tells after the
  // end; 0 when none was taken.
  uint16_t trapped_error = 0;
  bool input_redirected = false;
  bool output_redirected = false;
  // The host has no break-check setting to save and set back; the break keys are handled by
  // the keyboard hook alone, so nothing outside this program ever acts on Ctrl+C.
};

}  // namespace kelto
