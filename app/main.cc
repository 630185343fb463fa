// kelto: shows the raw bytes of a file as a picture of their bits.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "host/signal_keys.h"
#include "services/errors/error_report.h"
#include "services/errors/startup_facts.h"
#include "services/run_time.h"
#include "services/standard_streams.h"
#include "viewer/main_flow.h"

extern char** environ;

namespace {

constexpr char kUsage[] =
    "Usage: kelto [OPTION]...\n"
    "Shows the raw bytes of a file as a picture of their bits, one block of 572 bytes a page.\n"
    "It asks for the file name; a file named standard.nam must be in the current directory.\n"
    "\n"
    "  --display=none  no device: the screen exists only in memory (the only one built yet)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "With standard input redirected, the name and the page keys are read from it; with\n"
    "standard output redirected, the texts are written to it as lines ending in CR LF.\n";

constexpr int kUsageExitCode = 2;

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (option == "--version") {
      std::puts("kelto " KELTO_VERSION);
      return 0;
    }
    if (option == "--display=none") continue;
    std::fprintf(stderr, "kelto: unrecognized option '%s'\nTry 'kelto --help' for more.\n",
                 argv[i]);
    return kUsageExitCode;
  }

  // Before any thread starts, so that the signals reach only the thread that takes them.
  kelto::SignalKeys::BlockSignals();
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
  kelto::MainFlow main_flow(*run_time);
  kelto::KeyboardDevice keyboard(run_time->keyboard_state());
  kelto::SignalKeys signal_keys(keyboard, [&streams] { streams.InterruptInput(); });
  const int exit_code = run_time->Run(facts, [&main_flow] { main_flow.Run(); });
  if (const int signal = signal_keys.Finish()) kelto::SignalKeys::TakeDefaultAction(signal);
  return exit_code;
}
