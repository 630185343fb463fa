#include "host/kit/displays.h"

namespace kelto {
namespace {

using enum DisplayNeed;
using enum OpenFailure;
using enum LeftOnTerminal;

// One line a display. The build reads the names of those with a module from this table
// (host/CMakeLists.txt): keep each record on one line that begins with its quoted name.
// clang-format off
constexpr Display kDisplays[] = {
    {"window",   true,  kGraphicalDisplay,    kPassedOver, kTextScreenRows,          "a window showing the PC screen"},
    {"terminal", true,  kControllingTerminal, kRefused,    kWhatThePresenterLeaves,  "the screen in this terminal"},
    {"none",     false, kNothing,             kPassedOver, kWhatThePresenterLeaves,  "no device: the texts on standard output, the screen in screenshots"},
};
// clang-format on

}  // namespace

std::span<const Display> Displays() {
  return kDisplays;
}

const Display* FindDisplay(std::string_view name) {
  for (const Display& display : kDisplays) {
    if (display.name == name) return &display;
  }
  return nullptr;
}

std::string DisplayNames() {
  std::string names;
  for (const Display& display : kDisplays) {
    if (!names.empty()) names += ", ";
    names += display.name;
  }
  return names;
}

}  // namespace kelto
