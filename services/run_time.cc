#include "services/run_time.h"

#include <new>

#include "services/errors/program_end.h"

namespace kelto {

RunTime::RunTime(const Machine& machine)
    : streams_(machine.streams),
      display_(display_state_),
      files_(machine.drive),
      life_(error_state_, display_, keyboard_, files_, console_),
      keyboard_(keyboard_state_, streams_, life_,
                [this](int number) { return files_.IsOpen(number); }),
      console_(streams_, display_, keyboard_),
      line_input_(display_, keyboard_, console_, streams_, life_),
      printer_(keyboard_state_.printer_echo, machine.printer),
      arithmetic_(MakeFloatingPoint(FloatingPointKind::kHardware)) {
  display_.SetEcho(&printer_);
  files_.LogFailuresTo(last_host_failure_);
  printer_.LogFailuresTo(last_host_failure_);
  files_.SetWaitBegins([this] { streams_.FlushOutput(); });
  // A presenter shows the screen whole when the program sleeps on a key, a request or a pause.
  keyboard_state_.wakeup.SetSleepWatch([this](bool asleep) { display_state_.MarkWaiting(asleep); });
  // Until the first check has put the hook in, every check takes the whole path.
  keyboard_state_.pending.store(1, std::memory_order_relaxed);
  SetQuietLanes({&error_state_.step, &keyboard_state_.pending, &display_state_});
}

int RunTime::Run(const StartupFacts& facts, const std::function<void()>& main_flow) {
  try {
    Handler next = main_flow;
    try {
      arithmetic_ = life_.Startup(facts, streams_);
    } catch (const RunError& error) {
      next = life_.RaiseError(error);  // never trapped: no handler is armed yet
    }
    for (;;) {
      // The main flow and its handlers never return; should one, that is the normal end.
      // An error abandons whatever was running, and the stack is back at the main flow's
      // level here, where the trap passes control to the handler.
      try {
        next();
        EndProgram();
      } catch (const RunError& error) {
        next = life_.RaiseError(error);
      } catch (const std::bad_alloc&) {
        next = life_.RaiseError(RunError(ErrorNumber::kOutOfMemory));
      }
    }
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  } catch (const Terminated&) {
    life_.EndAtOnce();
    return 128 + keyboard_state_.termination_signal.load(std::memory_order_relaxed);
  }
}

}  // namespace kelto
