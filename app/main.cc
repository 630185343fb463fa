// kelto: shows the raw bytes of a file as a picture of their bits.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "host/process_start.h"
#include "host/screenshots.h"
#include "host/signal_keys.h"
#include "services/errors/error_report.h"
#include "services/errors/startup_facts.h"
#include "services/run_time.h"
#include "services/standard_streams.h"
#include "viewer/main_flow.h"

extern char** environ;

namespace {

constexpr int kUsageExitCode = 2;

}  // namespace

int main(int argc, char** argv) {
  kelto::StartProcess();
  // The whole command line is checked before anything else happens.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : argc), argv + argc);
  kelto::Options options;
  try {
    options = kelto::ParseOptions(arguments);
    if (options.action == kelto::Options::Action::kHelp) {
      std::fputs(kelto::UsageText().c_str(), stdout);
      return 0;
    }
    if (options.action == kelto::Options::Action::kVersion) {
      std::puts("kelto " KELTO_VERSION);
      return 0;
    }
    // Only the display "none" is built yet: the choice is checked, and it is that one.
    (void)kelto::ChooseDisplay(options, kelto::ReadSurroundings());
    if (options.screenshots) kelto::CheckScreenshotDirectory(*options.screenshots);
  } catch (const kelto::CommandLineError& error) {
    std::fprintf(stderr, "%s\nTry 'kelto --help' for more.\n", error.what());
    return kUsageExitCode;
  }
  std::optional<kelto::Screenshots> screenshots;
  if (options.screenshots) screenshots.emplace(*options.screenshots);

  // Before any thread starts, so that the signals reach only the thread that takes them.
  kelto::SignalKeys::BlockSignals();
  // Writing to a pipe nobody reads fails with EPIPE instead, so that the end is a clean one.
  std::signal(SIGPIPE, SIG_IGN);
  kelto::ProcessStandardStreams streams;
  kelto::StartupFacts facts = kelto::ReadProcessStartupFacts(environ);
  // The screen and the program's data are the memory it needs before anything else.
  std::unique_ptr<kelto::RunTime> run_time(new (std::nothrow) kelto::RunTime(streams));
  if (run_time == nullptr) facts.enough_memory_for_stack = false;
  if (!facts.enough_memory_for_stack) {
    const std::string form =
        kelto::FormatLowestLayerFailure(kelto::LowestLayerFailure::kStackOverflow);
    streams.WriteOutput(form);
    streams.FlushOutput();
    return kelto::kLowestLayerExitCode;
  }
  if (screenshots) run_time->set_screen_watcher(&*screenshots);
  kelto::MainFlow main_flow(*run_time);
  kelto::KeyboardDevice keyboard(run_time->keyboard_state());
  kelto::SignalKeys signal_keys(keyboard, [&streams] { streams.InterruptInput(); });
  // A closed output pipe ends the program as SIGTERM does, and with SIGPIPE's own status.
  streams.SetOutputClosedHandler([&keyboard, &streams] {
    keyboard.RequestTermination(SIGPIPE);
    streams.InterruptInput();
  });
  run_time->files().SetEndingDescriptor(streams.interrupt_descriptor());
  const int exit_code = run_time->Run(facts, [&main_flow] { main_flow.Run(); });
  int signal = signal_keys.Finish();
  if (signal == 0) signal = run_time->keyboard_state().termination_signal.load();
  if (signal != 0) kelto::SignalKeys::TakeDefaultAction(signal);
  return exit_code;
}
