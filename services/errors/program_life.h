// The program's life around the main flow: Startup, the error trap, the error report, the
// break end, the normal end and the Shutdown that every end goes through.
#pragma once

#include <chrono>
#include <memory>

#include "services/dos_console.h"
#include "services/errors/error_report.h"
#include "services/errors/error_state.h"
#include "services/errors/startup_facts.h"
#include "services/files/file_services.h"
#include "services/floating_point.h"
#include "services/program_ends.h"

namespace kelto {

class ProgramLife final : public ProgramEnds {
 public:
  ProgramLife(ErrorState& state, DisplayServices& display, KeyboardServices& keyboard,
              FileServices& files, DosConsole& console)
      : state_(state), display_(display), keyboard_(keyboard), files_(files), console_(console) {}

  // Startup up to the main flow: ends the program (throws ProgramEnd) on a start-up failure,
  // and returns the arithmetic to use.
  std::unique_ptr<FloatingPoint> Startup(const StartupFacts& facts, StandardStreams& streams);

  void ArmErrorTrap(Handler handler) { state_.handler = std::move(handler); }
  // Records the step about to run, for a report of an error it raises.
  void NoteStep(CodeLocation where) { state_.step = where; }

  // An error raised and caught at the main flow's level, its operation abandoned. Returns the
  // handler to continue at when the trap takes the error (at most 255, not in the handler, a
  // handler armed); otherwise writes the report and ends the program.
  Handler RaiseError(const RunError& error);

  [[noreturn]] void BreakEnd() override;
  [[noreturn]] void EndProgram() override;
  [[noreturn]] void Shutdown(int exit_code);
  // The end that a signal forces, wherever the program stood: Shutdown's setting back of the
  // files, the screen and the keyboard, without a report or a prompt. Returns.
  void EndAtOnce();

  // The pause before the exit prompt's key wait: any short pause serves.
  void set_exit_pause(std::chrono::milliseconds pause) { exit_pause_ = pause; }

 private:
  [[noreturn]] void StartupFailure(uint16_t id);
  [[noreturn]] void FailLowestLayer(LowestLayerFailure failure);
  void CloseEverything();
  void ExitPrompt();

  ErrorState& state_;
  DisplayServices& display_;
  KeyboardServices& keyboard_;
  FileServices& files_;
  DosConsole& console_;
  std::chrono::milliseconds exit_pause_{250};
};

}  // namespace kelto
