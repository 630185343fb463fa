/*
 * Settles where a run's modules come from, opens its display, runs the program and prints what
 * stays on the terminal. kModulesLoadHere picks the branches when compiled: modules are loaded in
 * this process, or TakeTheModules hands the run over. That must precede OpenFirstDisplay, which
 * skips displays with modules when it cannot load them.
 */
#include "app/module_seam.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/presented_run.h"
#include "host/modules/presenter_module.h"
#include "host/png/screen_png_writer.h"
#include "host/process/program_with_modules.h"
#include "host/text/terminal_codeset.h"
#include "host/text/text_left_on_screen.h"

namespace kelto {

ScreenPngWriter TakeTheModules(const Options& options, std::span<const Display* const> displays,
                               char** argv) {
  ScreenPngWriter write_png;
  if (options.screenshots) {
    if constexpr (kModulesLoadHere) {
      try {
        write_png = LoadScreenPngWriter();
      } catch (const std::runtime_error& error) {
        throw ModuleUnavailable(std::string("kelto: --screenshots is not available: ") +
                                error.what());
      }
    }
    // An empty writer after a load that did not throw means not installed; without loading,
    // ModuleAvailable answers before any hand-over.
    if (kModulesLoadHere ? !write_png : !ModuleAvailable("png")) {
      throw CommandLineError(
          "kelto: --screenshots is not available: its module is not installed beside the "
          "program");
    }
  }
  if constexpr (!kModulesLoadHere) {
    // `displays` must not be empty; only its first entry, the preferred one, decides here.
    if (options.screenshots || displays.front()->has_module) HandOverToProgramWithModules(argv);
  }
  return write_png;
}

OpenedDisplay OpenFirstDisplay(std::span<const Display* const> displays, bool asked,
                               const PresenterSetup& setup) {
  for (const Display* display : displays) {
    if (!display->has_module) return {display, nullptr};
    if constexpr (kModulesLoadHere) {
      try {
        return {display, OpenPresenter(display->name, setup)};
      } catch (const ModuleLibraryMissing& error) {
        if (asked) throw;
        // Passed over, with the package to install.
        std::fprintf(stderr, "%s\n", error.what());
      } catch (const PresenterError& error) {
        // Unless asked for, a display that fails gives way to the next, except one marked kRefused
        // whose error is not passed_over().
        if (asked || (display->open_failure == OpenFailure::kRefused && !error.passed_over())) {
          throw;
        }
        if (error.passed_over()) std::fprintf(stderr, "%s\n", error.what());
      }
    }
  }
  // Reached when every display has a module and none was opened.
  return {displays.back(), nullptr};
}

int RunOn(Presenter* presenter, const std::function<int()>& program) {
  if constexpr (kModulesLoadHere) {
    if (presenter != nullptr) return RunBesidePresenter(*presenter, program);
  }
  return program();
}

void LeaveOnTerminal(const Display& display, ProcessStandardStreams& streams,
                     const DisplayState& screen) {
  if constexpr (kModulesLoadHere) {
    if (display.left_on_terminal != LeftOnTerminal::kTextScreenRows) return;
    if (isatty(STDOUT_FILENO) != 1) return;
    // Flushed first, so that the screen text follows the program's own output.
    streams.FlushOutput();
    // In the terminal's codeset, as the terminal presenter writes it.
    const std::string text = TerminalCodeset::OfLocale("").FromUtf8(TextLeftOnScreen(screen));
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace kelto
