/*
 * Carries the program from its start-up checks to one of its ends, with the shared error state as
 * the record that all steps read and write. An error raised in the main flow either yields the
 * armed handler or is reported and leads into the shutdown. The ends close the files before they
 * let go of the keyboard, and all but the forced one leave by throwing ProgramEnd. The current
 * error decides whether the exit prompt appears, so it must be set before the shutdown starts.
 */
#include "services/errors/program_life.h"

#include <thread>

#include "services/errors/message_table.h"
#include "services/errors/program_end.h"

namespace kelto {
namespace {

constexpr char kLineEnd[] = "\r\n";

// The value of NO87 after its leading blanks.
std::string_view WithoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

}  // namespace

// The checks of the stack and the coprocessor come before the screen and keyboard are taken over,
// so their failures have nothing to set back. When NO87 is set, the coprocessor is neither used
// nor tested.
std::unique_ptr<FloatingPoint> ProgramLife::Startup(const StartupFacts& facts,
                                                    StandardStreams& streams) {
  if (!facts.enough_memory_for_stack) FailLowestLayer(LowestLayerFailure::kStackOverflow);

  FloatingPointKind kind = FloatingPointKind::kSoftware;
  if (facts.no87) {
    const std::string_view shown = WithoutLeadingBlanks(*facts.no87);
    if (!shown.empty()) {
      console_.WriteDirect(shown);
      console_.WriteDirect(kLineEnd);
    }
  } else if (facts.coprocessor_present) {
    if (!facts.coprocessor_passes_test)
      FailLowestLayer(LowestLayerFailure::kFloatingPointNotLoaded);
    kind = FloatingPointKind::kHardware;
  }

  // The division and overflow faults are the numbered errors 11 and 6 of the arithmetic
  // itself, and host failures become the critical errors of the file services, so there is
  // no handler to install; what is left is taking over the machine.
  if (!facts.machine_set_up) StartupFailure(message_id::kInitializationError);
  state_.input_redirected = streams.InputIsRedirected() || !facts.console_keyboard;
  state_.output_redirected = streams.OutputIsRedirected();
  display_.TakeOver(facts.start_mode, state_.output_redirected ? &streams : nullptr);
  keyboard_.SetInputRedirected(state_.input_redirected);
  if (!facts.enough_data_room) StartupFailure(message_id::kStartupOutOfMemory);

  std::unique_ptr<FloatingPoint> arithmetic = MakeFloatingPoint(kind);
  // Raised as an ordinary error and not as a start-up failure, so its report carries a location as
  // well.
  if (!facts.enough_string_space) throw RunError(ErrorNumber::kOutOfMemory);
  state_.current_error = 0;
  state_.in_handler = false;
  state_.handler = nullptr;
  return arithmetic;
}

// The number and the place are stored before the choice, because both the handler and the report
// depend on them. The trap closes behind the first error it takes: in_handler stays set here, so a
// second error raised in the handler is reported and ends the program.
Handler ProgramLife::RaiseError(const RunError& error) {
  state_.current_error = error.id();
  state_.error_location = state_.step;
  const bool trappable = error.id() >= 1 && error.id() <= 255;
  if (trappable && !state_.in_handler && state_.handler) {
    state_.in_handler = true;
    state_.trapped_error = error.id();
    return state_.handler;
  }
  console_.WriteDirect(FormatErrorReport(state_.current_error, state_.error_location));
  Shutdown(0);
}

void ProgramLife::BreakEnd() {
  console_.FlushTypeAhead();
  // Being nonzero, this also makes Shutdown show the exit prompt when neither stream is
  // redirected.
  state_.current_error = message_id::kBreak;
  console_.WriteDirect(MessageText(message_id::kBreak));
  Shutdown(0);
}

void ProgramLife::EndProgram() {
  state_.current_error = 0;
  Shutdown(0);
}

void ProgramLife::Shutdown(int exit_code) {
  state_.in_handler = true;
  CloseEverything();
  // Tested after the files are closed, because a failed close sets the current error: even a
  // normal end then stops at the prompt. The prompt comes before the start mode is restored, so
  // the report can still be read.
  if (state_.current_error != 0 && !state_.input_redirected && !state_.output_redirected) {
    ExitPrompt();
  }
  display_.RestoreStartMode();
  keyboard_.RemoveHook();
  console_.Flush();
  throw ProgramEnd{exit_code};
}

void ProgramLife::EndAtOnce() {
  state_.in_handler = true;
  CloseEverything();
  display_.RestoreStartMode();
  keyboard_.RemoveHook();
  console_.Flush();
}

void ProgramLife::CloseEverything() {
  try {
    files_.CloseAllFiles({});
  } catch (const RunError& error) {
    // Nothing is trapped during the end: the failure is reported, and the end goes on.
    state_.current_error = error.id();
    state_.error_location = state_.step;
    console_.WriteDirect(FormatErrorReport(state_.current_error, state_.error_location));
    CloseEverything();  // the failed record is released already; close the rest
  }
}

void ProgramLife::ExitPrompt() {
  console_.WriteDirect(kLineEnd);
  console_.WriteDirect(MessageText(message_id::kHitAnyKey));
  console_.Flush();
  std::this_thread::sleep_for(exit_pause_);
  // Keys typed before or during the pause are dropped, so only a later one answers the prompt.
  console_.FlushTypeAhead();
  console_.WaitKeyWithoutEcho();
  console_.WriteDirect(kLineEnd);
}

void ProgramLife::StartupFailure(uint16_t id) {
  state_.current_error = id;
  state_.in_handler = true;
  console_.WriteDirect(FormatErrorReport(id, {}));
  CloseEverything();
  keyboard_.RemoveHook();
  console_.Flush();
  throw ProgramEnd{0};
}

// Writes neither the error state nor the files, screen mode or keyboard hook, as it is called
// before Startup takes anything over.
void ProgramLife::FailLowestLayer(LowestLayerFailure failure) {
  console_.WriteDirect(FormatLowestLayerFailure(failure));
  console_.Flush();
  throw ProgramEnd{kLowestLayerExitCode};
}

}  // namespace kelto
