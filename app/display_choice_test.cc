#include "app/display_choice.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelto
