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

#include <unistd.h>

#include "app/dos_start.h"
#include "app/end_reason.h"
#include "app/options.h"
#include "app/presented_run.h"
#include "host/modules/module_path.h"
#include "host/modules/presenter_module.h"
#include "host/png/screen_png_writer.h"
#include "host/png/screenshots.h"
#include "host/process/process_start.h"
#include "host/process/program_with_modules.h"
#include "host/process/signal_keys.h"
#include "host/text/terminal_codeset.h"
#include "host/text/text_left_on_screen.h"
#include "services/errors/error_report.h"
#include "services/errors/startup_facts.h"
#include "services/run_time.h"
#include "services/standard_streams.h"
#include "viewer/main_flow.h"

extern char** environ;

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELTO_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(KELTO_THREAD_SANITIZER)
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

// The run time's own start failing for want of stack: its report, and the exit of that layer.
int FailForWantOfStack(kelto::ProcessStandardStreams& streams) {
  streams.WriteOutput(kelto::FormatLowestLayerFailure(kelto::LowestLayerFailure::kStackOverflow));
  streams.FlushOutput();
  return kelto::kLowestLayerExitCode;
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
      facts.typed_folder_names = kelto::TypedFolderNames(facts.failure->name, facts.working_directory);
    }
  }
  if (const std::optional<std::string> reason = kelto::EndReason(facts)) {
    std::fputs(reason->c_str(), stderr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  kelto::StartProcess();
  // The whole command line is checked before anything else happens.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : argc), argv + argc);
  kelto::Options options;
  std::vector<kelto::DisplayKind> displays;
  kelto::DosStart dos_start;
  kelto::ScreenPngWriter write_png;
  kelto::StartupFacts facts;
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
    // Before the working directory is read: in some builds that takes more of the stack than a
    // limit too small for the run time leaves.
    facts = kelto::ReadProcessStartupFacts(environ);
    if (!facts.enough_memory_for_stack) {
      kelto::ProcessStandardStreams streams;
      return FailForWantOfStack(streams);
    }
    // Only what the choice turns on is looked at: a display asked for needs its module alone,
    // and a script needs nothing at all.
    kelto::Surroundings surroundings;
    if (options.display) {
      if (*options.display != kelto::DisplayKind::kNone) {
        const bool built = kelto::ModuleAvailable(kelto::NameOf(*options.display));
        surroundings.window_built = surroundings.terminal_built = built;
      }
    } else {
      surroundings = kelto::ReadSurroundings();
      if (!surroundings.scripted) {
        surroundings.window_built =
            surroundings.graphical_display && kelto::ModuleAvailable("window");
        surroundings.terminal_built =
            surroundings.controlling_terminal && kelto::ModuleAvailable("terminal");
      }
    }
    displays = kelto::ChooseDisplays(options, surroundings);
    // Before the screenshot folder is made, so that a refused FILE leaves nothing behind.
    dos_start = kelto::PrepareDosStart(options.file);
    if (options.printer) kelto::CheckPrinter(*options.printer);
    if (options.screenshots) {
      if constexpr (kelto::kModulesLoadHere) {
        try {
          write_png = kelto::LoadScreenPngWriter();
        } catch (const std::runtime_error& error) {
          std::fprintf(stderr, "kelto: --screenshots is not available: %s\n", error.what());
          return kelto::kModuleFailedExitCode;
        }
      }
      if (kelto::kModulesLoadHere ? !write_png : !kelto::ModuleAvailable("png")) {
        throw kelto::CommandLineError(
            "kelto: --screenshots is not available: its module is not installed beside the "
            "program");
      }
    }
    if constexpr (!kelto::kModulesLoadHere) {
      if (options.screenshots || displays.front() != kelto::DisplayKind::kNone) {
        kelto::HandOverToProgramWithModules(argv);
      }
    }
    if (options.screenshots) kelto::CheckScreenshotDirectory(*options.screenshots);
  } catch (const kelto::CommandLineError& error) {
    std::fprintf(stderr, "%s\nTry 'kelto --help' for more.\n", error.what());
    return kUsageExitCode;
  } catch (const kelto::StartRefused& refusal) {
    std::fprintf(stderr, "%s\n", refusal.what());
    return kUsageExitCode;
  }
  std::optional<kelto::Screenshots> screenshots;
  if (options.screenshots) screenshots.emplace(*options.screenshots, std::move(write_png));

  kelto::ProcessStandardStreams streams;
  // The screen and the program's data are the memory it needs before anything else.
  std::unique_ptr<kelto::RunTime> run_time;
  try {
    run_time.reset(new kelto::RunTime(streams));
  } catch (const std::bad_alloc&) {
    facts.enough_memory_for_stack = false;
  }
  if (!facts.enough_memory_for_stack) return FailForWantOfStack(streams);
  if (screenshots) run_time->set_screen_watcher(&*screenshots);
  if (options.printer) run_time->SetPrinter(*options.printer);
  kelto::ApplyDosStart(dos_start, *run_time);
  kelto::MainFlow main_flow(*run_time);
  kelto::KeyboardDevice keyboard(run_time->keyboard_state());

  // The first presenter that can be had; one that was asked for must be had.
  kelto::ProgramLink link(keyboard, streams);
  const kelto::PresenterSetup setup{&run_time->display_state(), &link};
  std::shared_ptr<kelto::Presenter> opened;
  kelto::DisplayKind display = kelto::DisplayKind::kNone;
  if constexpr (kelto::kModulesLoadHere) {
    for (const kelto::DisplayKind kind : displays) {
      if (kind == kelto::DisplayKind::kNone) break;
      try {
        opened = kelto::OpenPresenter(kelto::NameOf(kind), setup);
        display = kind;
        break;
      } catch (const kelto::ModuleLibraryMissing& error) {
        // Passed over, with the package to install, unless it was asked for.
        std::fprintf(stderr, "%s\n", error.what());
        if (options.display) return error.exit_code();
      } catch (const kelto::PresenterError& error) {
        // The terminal is where the user is: one that cannot serve is refused, not passed over.
        if (options.display || kind == kelto::DisplayKind::kTerminal) {
          std::fprintf(stderr, "%s\n", error.what());
          return error.exit_code();
        }
      }
    }
  }
  kelto::Presenter* presenter = opened.get();
  if (presenter != nullptr) {
    facts.console_keyboard = true;
    facts.start_mode.columns = presenter->start_screen().columns;
    facts.start_mode.rows = presenter->start_screen().rows;
    run_time->display_state().bell = presenter;
    run_time->keyboard_state().room_bell = [presenter] { presenter->Ring(); };
  }

  kelto::SignalKeys signal_keys(keyboard, [&streams] { streams.InterruptInput(); });
  if (presenter != nullptr)
    signal_keys.SetBeforeForcedEnd([presenter] { presenter->EmergencyRestore(); });
  // A closed output pipe ends the program as SIGTERM does, and with SIGPIPE's own status.
  streams.SetOutputClosedHandler([&keyboard, &streams] {
    keyboard.RequestTermination(SIGPIPE);
    streams.InterruptInput();
  });
  // An output that cannot be written ends the program at once, as a closed pipe does, and then
  // the process with its own exit code and a word on standard error.
  streams.SetOutputFailedHandler([&link] { link.EndAtOnce(kOutputFailedExitCode); });
  run_time->files().SetEndingDescriptor(streams.interrupt_descriptor());
  const auto run = [&] { return run_time->Run(facts, [&main_flow] { main_flow.Run(); }); };
  int exit_code = 0;
  if constexpr (kelto::kModulesLoadHere) {
    exit_code = presenter != nullptr ? kelto::RunBesidePresenter(*presenter, run) : run();
  } else {
    exit_code = run();
  }
  // A window's text screen is gone with the window; on the PC it would have stayed on the
  // screen above the prompt, so it stays on the terminal that started the program.
  if constexpr (kelto::kModulesLoadHere) {
    if (display == kelto::DisplayKind::kWindow && isatty(STDOUT_FILENO) == 1) {
      streams.FlushOutput();
      // In the terminal's codeset, as the terminal presenter writes it.
      const std::string text = kelto::TerminalCodeset::OfLocale("").FromUtf8(
          kelto::TextLeftOnScreen(run_time->display_state()));
      std::fputs(text.c_str(), stdout);
      std::fflush(stdout);
    }
  }
  streams.FlushOutput();
  int signal = signal_keys.Finish();
  TellTheEnd(streams, *run_time, main_flow, dos_start);
  if (link.forced_exit_code() >= 0) return link.forced_exit_code();
  if (signal == 0) signal = run_time->keyboard_state().termination_signal.load();
  if (signal != 0) kelto::SignalKeys::TakeDefaultAction(signal);
  return exit_code;
}
