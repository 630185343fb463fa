// Where a run's modules are loaded: by this program when it is linked dynamically, else by its
// twin (host/process/program_with_modules.h), which a run that needs a module becomes. The one
// place that tells the two apart: the rest of the program is the same in both.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>

#include "app/options.h"
#include "host/kit/displays.h"
#include "host/kit/presenter.h"
#include "host/png/screen_png_writer.h"
#include "host/posix/process_standard_streams.h"
#include "services/display/display_state.h"

namespace kelto {

// A module that is there but cannot be loaded; the message is the whole line for standard
// error, and the program ends with kModuleFailedExitCode.
class ModuleUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The PNG writer of a run with --screenshots, loaded here; and a run that needs a
// module that this program cannot load is handed over to the twin, which does not return.
// Throws CommandLineError when the PNG module is not installed, ModuleUnavailable when it is
// there but cannot be loaded.
ScreenPngWriter TakeTheModules(const Options& options, std::span<const Display* const> displays,
                               char** argv);

struct OpenedDisplay {
  const Display* display = nullptr;
  std::shared_ptr<Presenter> presenter;  // none for a display without a module
};

// The first of `displays` that can be opened, one asked for must be: a display passed over for
// a missing library says so on standard error. Throws PresenterError when the program must not
// start.
OpenedDisplay OpenFirstDisplay(std::span<const Display* const> displays, bool asked,
                               const PresenterSetup& setup);

// Runs `program`, on a thread of its own beside the presenter when there is one.
int RunOn(Presenter* presenter, const std::function<int()>& program);

// What the display leaves on the terminal once it is gone, after the program's own output.
void LeaveOnTerminal(const Display& display, ProcessStandardStreams& streams,
                     const DisplayState& screen);

}  // namespace kelto
