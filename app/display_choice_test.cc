#include "app/display_choice.h"

#include <gtest/gtest.h>

#include "app/dos_start.h"

#include <string>
#include <vector>

namespace kelto {
namespace {

// The names of the displays chosen, as "window terminal none".
std::string Chosen(const Options& options, const Surroundings& surroundings) {
  std::string names;
  for (const Display* display : ChooseDisplays(options, surroundings)) {
    if (!names.empty()) names += ' ';
    names += display->name;
  }
  return names;
}

TEST(DisplayChoiceTest, TheOneAskedForOrWhatTheSurroundingsShow) {
  const Surroundings desktop{
      .graphical_display = true, .controlling_terminal = true, .built = {"window", "terminal"}};
  Surroundings console = desktop;
  console.graphical_display = false;
  Surroundings script = desktop;
  script.scripted = true;
  Surroundings unbuilt = desktop;
  unbuilt.built = {};
  Surroundings window_only = desktop;
  window_only.built = {"window"};
  const struct {
    Surroundings surroundings;
    std::string chosen;
  } cases[] = {
      {desktop, "window terminal none"},
      {console, "terminal none"},
      {script, "none"},
      {unbuilt, "none"},
      {{}, "none"},
      {window_only, "window none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Chosen({}, c.surroundings), c.chosen);
  }
  for (const std::string_view name : {"window", "terminal", "none"}) {
    SCOPED_TRACE(name);
    Options asked;
    asked.display = FindDisplay(name);
    EXPECT_EQ(Chosen(asked, script), name);  // asked for is asked for
    if (asked.display->has_module) {
      EXPECT_THROW(ChooseDisplays(asked, unbuilt), CommandLineError);
    }
  }
}

// TERM=dumb: a terminal of text alone, as an editor's shell is. The terminal display is passed
// over with a line saying why, where it would have been tried, and refused when asked for.
TEST(DisplayChoiceTest, ADumbTerminalIsNoScreen) {
  const Surroundings dumb{
      .controlling_terminal = true, .dumb_terminal = true, .built = {"terminal"}};
  EXPECT_EQ(Chosen({}, dumb), "none");
  const std::string line =
      "kelto: the terminal display is not used: TERM=dumb (a terminal of text alone)";
  EXPECT_EQ(PassedOverLine({}, dumb), line);
  Surroundings desktop = dumb;
  desktop.graphical_display = true;
  desktop.built = {"window", "terminal"};
  EXPECT_EQ(Chosen({}, desktop), "window none");
  EXPECT_EQ(PassedOverLine({}, desktop), std::nullopt);  // the window comes first
  Surroundings script = dumb;
  script.scripted = true;
  EXPECT_EQ(PassedOverLine({}, script), std::nullopt);
  Surroundings no_terminal = dumb;
  no_terminal.controlling_terminal = false;
  EXPECT_EQ(PassedOverLine({}, no_terminal), std::nullopt);

  Options asked;
  asked.display = FindDisplay("terminal");
  try {
    ChooseDisplays(asked, dumb);
    ADD_FAILURE() << "not refused";
  } catch (const StartRefused& refusal) {
    EXPECT_EQ(refusal.what(), line);
  }
  asked.display = FindDisplay("none");
  EXPECT_EQ(Chosen(asked, dumb), "none");
}

}  // namespace
}  // namespace kelto
