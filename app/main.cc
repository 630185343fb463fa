// kelto: shows the raw bytes of a file as a picture of their bits.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/display_choice.h"
#include "app/dos_start.h"
#include "app/end_reason.h"
#include "app/module_seam.h"
#include "app/options.h"
#include "app/presented_run.h"
#include "app/standard_input_data.h"
#include "app/start_checks.h"
#include "app/surroundings.h"
#include "host/kit/displays.h"
#include "host/modules/module_path.h"
#include "host/png/screenshots.h"
#include "host/posix/posix_dos_drive.h"
#include "host/posix/posix_printer_port.h"
#include "host/posix/process_standard_streams.h"
#include "host/posix/process_startup_facts.h"
#include "host/process/process_start.h"
#include "host/process/program_with_modules.h"
#include "host/process/sanitizers.h"
#include "host/process/signal_keys.h"
#include "services/errors/error_report.h"
#include "services/errors/startup_facts.h"
#include "services/files/routed_dos_drive.h"
#include "services/files/shown_bytes.h"
#include "services/files/watched_dos_drive.h"
#include "services/run_time.h"
#include "viewer/main_flow.h"

extern char** environ;

#ifdef KELTO_THREAD_SANITIZER
// The signal thread may still sleep in its wait when the program ends, and ThreadSanitizer would
// wait a second for it at every end.
extern "C" const char* __tsan_default_options() {
  return "atexit_sleep_ms=0";
}
#endif

namespace {

constexpr int kUsageExitCode = 2;
// As cat and xxd end when their output cannot be written.
constexpr int kOutputFailedExitCode = 1;

// What is settled before the run time is made.
struct Start {
  Start() = default;
  Start(const Start&) = delete;
  Start& operator=(const Start&) = delete;

  kelto::Options options;
  kelto::StartupFacts facts;
  std::vector<const kelto::Display*> displays;
  kelto::DosStart dos_start;
  std::optional<kelto::Screenshots> screenshots;
  int data_descriptor = -1;  // with "-" as FILE, standard input as it was given
};

std::vector<std::string_view> Arguments(int argc, char** argv) {
  return std::vector<std::string_view>(argv + (argc > 0 ? 1 : argc), argv + argc);
}

// --help and --version, answered without anything else.
int Answer(const kelto::Options& options) {
  if (options.action == kelto::Options::Action::kHelp) {
    std::fputs(kelto::UsageText().c_str(), stdout);
  } else {
    std::puts("kelto " KELTO_VERSION);
  }
  return 0;
}

// The run time's own start failing for want of stack: its report, and the exit of that layer.
int FailForWantOfStack(kelto::ProcessStandardStreams& streams) {
  streams.WriteOutput(kelto::FormatLowestLayerFailure(kelto::LowestLayerFailure::kStackOverflow));
  streams.FlushOutput();
  return kelto::kLowestLayerExitCode;
}

int FailForWantOfStack() {
  kelto::ProcessStandardStreams streams;
  return FailForWantOfStack(streams);
}

// Only what the choice turns on is looked at: a display asked for needs its module alone, and a
// script needs nothing at all.
kelto::Surroundings ProbeSurroundings(const kelto::Options& options) {
  kelto::Surroundings surroundings;
  if (options.display == nullptr) {
    surroundings = kelto::ReadSurroundings(options.ViewsStandardInput());
  }
  surroundings.dumb_terminal = kelto::TermIsDumb();
  for (const kelto::Display& display : kelto::Displays()) {
    const bool looked_for =
        options.display != nullptr ? options.display == &display : surroundings.Shows(display.need);
    if (!display.has_module || !looked_for) continue;
    if (kelto::ModuleAvailable(display.name)) {
      surroundings.built.push_back(display.name);
    } else if (!kelto::ModulePath(display.name).empty() && kelto::ProgramWithModulesMissing()) {
      surroundings.modules_unreachable = true;
    }
  }
  return surroundings;
}

// A person at a terminal whose display cannot be had is told why only the texts come.
void TellFallingBack(const kelto::Options& options, const kelto::Surroundings& surroundings,
                     const std::vector<const kelto::Display*>& chosen) {
  if (options.display != nullptr || surroundings.scripted || chosen.empty() ||
      chosen.front()->has_module) {
    return;
  }
  for (const kelto::Display& display : kelto::Displays()) {
    if (!display.has_module || !surroundings.Shows(display.need)) continue;
    std::fprintf(stderr,
                 "kelto: the %.*s display is not available here (%.*s): only the texts are shown\n",
                 static_cast<int>(display.name.size()), display.name.data(),
                 static_cast<int>(surroundings.ModuleMissingReason().size()),
                 surroundings.ModuleMissingReason().data());
    return;
  }
}

// FILE and the printer, before the screenshot folder is made, so that a refused FILE leaves
// nothing behind.
void CheckFileAndPrinter(Start& start) {
  if (start.options.ViewsStandardInput()) {
    kelto::CheckStandardInputData(start.options.skip, start.displays.front()->has_module);
  }
  start.dos_start = kelto::PrepareDosStart(start.options.file, start.options.skip);
  if (start.options.printer) kelto::CheckPrinter(*start.options.printer);
}

void TakeScreenshots(Start& start, kelto::ScreenPngWriter write_png) {
  if (!start.options.screenshots) return;
  kelto::CheckScreenshotDirectory(*start.options.screenshots);
  start.screenshots.emplace(*start.options.screenshots, std::move(write_png));
}

// The screen and the program's data are the memory it needs before anything else: nothing when
// there is not enough of it.
std::unique_ptr<kelto::RunTime> MakeRunTime(const kelto::Machine& machine, Start& start) {
  std::unique_ptr<kelto::RunTime> run_time;
  try {
    run_time.reset(new kelto::RunTime(machine));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (start.screenshots) run_time->set_screen_watcher(&*start.screenshots);
  if (start.options.printer) run_time->SetPrinter(*start.options.printer);
  kelto::ApplyDosStart(start.dos_start, *run_time);
  return run_time;
}

// The presenter's screen becomes the start mode, and its bell the program's.
void AttachPresenter(kelto::Presenter* presenter, kelto::RunTime& run_time, Start& start) {
  if (presenter == nullptr) return;
  start.facts.console_keyboard = true;
  start.facts.start_mode.columns = presenter->start_screen().columns;
  start.facts.start_mode.rows = presenter->start_screen().rows;
  run_time.display_state().bell = presenter;
  run_time.keyboard_state().room_bell = [presenter] { presenter->Ring(); };
}

// How the program is ended from outside: by a signal, a closed or failing output.
void WatchTheEnds(kelto::SignalKeys& signal_keys, kelto::Presenter* presenter,
                  kelto::KeyboardDevice& keyboard, kelto::ProcessStandardStreams& streams,
                  kelto::ProgramLink& link, kelto::RunTime& run_time) {
  if (presenter != nullptr) {
    signal_keys.SetBeforeForcedEnd([presenter] { presenter->EmergencyRestore(); });
    signal_keys.SetSuspension([presenter] { presenter->Suspend(); },
                              [presenter] { presenter->Resume(); });
  }
  // A closed output pipe ends the program as SIGTERM does, and with SIGPIPE's own status.
  streams.SetOutputClosedHandler([&keyboard, &streams] {
    keyboard.RequestTermination(SIGPIPE);
    streams.InterruptInput();
  });
  // An output that cannot be written ends the program at once, as a closed pipe does, and then
  // the process with its own exit code and a word on standard error.
  streams.SetOutputFailedHandler([&link] { link.EndAtOnce(kOutputFailedExitCode); });
  run_time.files().SetEndingDescriptor(streams.interrupt_descriptor());
}

// What the host has to add to the end, once the screen is given back.
void TellTheEnd(const kelto::ProcessStandardStreams& streams, kelto::RunTime& run_time,
                const kelto::MainFlow& main_flow, const kelto::DosStart& dos_start) {
  if (streams.output_error() != 0) {
    std::fprintf(stderr, "kelto: cannot write to standard output: %s\n",
                 std::strerror(streams.output_error()));
    return;  // the viewing was ended for it
  }
  kelto::EndFacts facts;
  facts.reported_error = run_time.error_state().current_error;
  facts.trapped_error = run_time.error_state().trapped_error;
  facts.page_shown = main_flow.state().block_number > 1;
  facts.failure = run_time.last_host_failure();
  if (dos_start.working_directory) {
    facts.working_directory = dos_start.working_directory->host_path;
    facts.current_directory = dos_start.working_directory->dos_form;
    if (facts.failure &&
        facts.failure->number == static_cast<uint16_t>(kelto::ErrorNumber::kBadFileName)) {
      facts.typed_folder_names =
          kelto::TypedFolderNames(facts.failure->name, facts.working_directory);
    }
  }
  if (const std::optional<std::string> reason = kelto::EndReason(facts)) {
    std::fputs(reason->c_str(), stderr);
  }
}

// The exit code of the process, or the signal that ended it taken as its default action.
int ExitCode(int exit_code, int signal, const kelto::ProgramLink& link, kelto::RunTime& run_time) {
  if (link.forced_exit_code() >= 0) return link.forced_exit_code();
  if (signal == 0) signal = run_time.keyboard_state().termination_signal.load();
  if (signal != 0) kelto::SignalKeys::TakeDefaultAction(signal);
  return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  kelto::StartProcess();
  // The whole command line is checked before anything else happens.
  Start start;
  try {
    start.options = kelto::ParseOptions(Arguments(argc, argv));
    if (start.options.action != kelto::Options::Action::kRun) return Answer(start.options);
    // Before the working directory is read: in some builds that takes more of the stack than a
    // limit too small for the run time leaves.
    start.facts = kelto::ReadProcessStartupFacts(environ);
    if (!start.facts.enough_memory_for_stack) return FailForWantOfStack();
    const kelto::Surroundings surroundings = ProbeSurroundings(start.options);
    start.displays = kelto::ChooseDisplays(start.options, surroundings);
    if (const auto line = kelto::PassedOverLine(start.options, surroundings)) {
      std::fprintf(stderr, "%s\n", line->c_str());
    } else {
      TellFallingBack(start.options, surroundings, start.displays);
    }
    CheckFileAndPrinter(start);
    kelto::ScreenPngWriter write_png = kelto::TakeTheModules(start.options, start.displays, argv);
    TakeScreenshots(start, std::move(write_png));
    if (start.options.ViewsStandardInput()) start.data_descriptor = kelto::TakeStandardInputData();
  } catch (const kelto::CommandLineError& error) {
    std::fprintf(stderr, "%s\nTry 'kelto --help' for more.\n", error.what());
    return kUsageExitCode;
  } catch (const kelto::StartRefused& refusal) {
    std::fprintf(stderr, "%s\n", refusal.what());
    return kUsageExitCode;
  } catch (const kelto::ModuleUnavailable& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return kelto::kModuleFailedExitCode;
  }

  kelto::ProcessStandardStreams streams;
  // The host's files from the skip on; with "-", C:\DEV\STDIN from standard input; and what
  // each read gave, for the title.
  kelto::PosixDosDrive host_drive;
  kelto::SkippingDosDrive skipping_drive(host_drive, start.options.skip);
  std::optional<kelto::StandardInputDrive> input_drive;
  std::optional<kelto::RoutedDosDrive> routed_drive;
  kelto::DosDrive* viewed_drive = &skipping_drive;
  if (start.options.ViewsStandardInput()) {
    input_drive.emplace(start.data_descriptor, start.options.skip);
    routed_drive.emplace(kelto::kStandardInputDosName, *input_drive, skipping_drive);
    viewed_drive = &*routed_drive;
  }
  kelto::ShownBytesRecord shown_bytes;
  kelto::WatchedDosDrive drive(*viewed_drive, shown_bytes);
  kelto::PosixPrinterPort printer;
  const std::unique_ptr<kelto::RunTime> run_time = MakeRunTime({streams, drive, printer}, start);
  if (run_time == nullptr) return FailForWantOfStack(streams);
  kelto::MainFlow main_flow(*run_time);
  kelto::KeyboardDevice keyboard(run_time->keyboard_state());

  kelto::ProgramLink link(keyboard, streams);
  kelto::OpenedDisplay opened;
  try {
    opened = kelto::OpenFirstDisplay(start.displays, start.options.display != nullptr,
                                     {&run_time->display_state(), &link, &shown_bytes});
  } catch (const kelto::PresenterError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return error.exit_code();
  }
  kelto::Presenter* presenter = opened.presenter.get();
  AttachPresenter(presenter, *run_time, start);

  kelto::SignalKeys signal_keys(keyboard, [&streams] { streams.InterruptInput(); });
  WatchTheEnds(signal_keys, presenter, keyboard, streams, link, *run_time);
  // With nothing that shows the screen, a person at a terminal still reads the texts and
  // types the keys, as through a pipe; Ctrl+C there is the terminal's SIGINT.
  if (presenter == nullptr && streams.TakeTerminalsAsData()) {
    signal_keys.SetAfterBreak([&streams] { streams.BreakInput(); });
  }
  const int exit_code = kelto::RunOn(
      presenter, [&] { return run_time->Run(start.facts, [&main_flow] { main_flow.Run(); }); });
  kelto::LeaveOnTerminal(*opened.display, streams, run_time->display_state());
  streams.FlushOutput();
  const int signal = signal_keys.Finish();
  TellTheEnd(streams, *run_time, main_flow, start.dos_start);
  return ExitCode(exit_code, signal, link, *run_time);
}
