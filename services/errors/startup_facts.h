// What the host tells the run time about itself at start, read by Startup. A real run reads it
// from the process; tests set each field to reach each start-up failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/display/display_state.h"

namespace kelto {

struct StartupFacts {
  bool enough_memory_for_stack = true;  // else R6000
  bool coprocessor_present = true;
  bool coprocessor_passes_test = true;  // else R6002
  bool machine_set_up = true;           // else "Error during run-time initialization"
  bool enough_data_room = true;         // else "Out of memory" (9802h)
  bool enough_string_space = true;      // else error 7
  // The value of NO87 when the environment holds that exact name.
  std::optional<std::string> no87;
  // The text screen found at start.
  StartMode start_mode;
  // Whether standard input can come from a console keyboard at all; without one it always
  // counts as redirected.
  bool console_keyboard = false;
};

// The smallest stack the run time is trusted with: the main flow's frame and the deepest service
// call fit in far less.
inline constexpr uint64_t kMinimumStack = 64 * 1024;

// The facts that do not depend on the process: the NO87 variable of `environment` and the
// processor's arithmetic. The process's own are read by host/posix/process_startup_facts.h.
StartupFacts ReadStartupFacts(char** environment);

}  // namespace kelto
