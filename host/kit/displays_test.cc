#include "host/kit/displays.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kelto {
namespace {

TEST(DisplaysTest, TheBuildMakesAModuleForEachDisplayThatHasOne) {
  // The list that host/CMakeLists.txt read from the table: a record it could not read would
  // leave its display without a module.
  std::string with_module;
  for (const Display& display : Displays()) {
    if (!display.has_module) continue;
    if (!with_module.empty()) with_module += ' ';
    with_module += display.name;
  }
  EXPECT_EQ(with_module, KELTO_PRESENTER_MODULES);
}

TEST(DisplaysTest, TheDefaultChoiceEndsOnADisplayThatAlwaysServes) {
  // A script, and a machine without any module, still run: on the last display, which needs
  // nothing of the surroundings and no module, and is the only such one (later ones would
  // never be reached).
  const Display& last = Displays().back();
  EXPECT_EQ(last.need, DisplayNeed::kNothing);
  EXPECT_FALSE(last.has_module);
  for (const Display& display : Displays().first(Displays().size() - 1)) {
    EXPECT_NE(display.need, DisplayNeed::kNothing) << display.name;
  }
}

TEST(DisplaysTest, NamesAreFoundExactlyAndListedOnce) {
  std::set<std::string_view> names;
  for (const Display& display : Displays()) {
    EXPECT_TRUE(names.insert(display.name).second) << display.name;
    EXPECT_EQ(FindDisplay(display.name), &display);
  }
  for (const std::string_view name : {"", "Window", "window ", "win", "vga"}) {
    EXPECT_EQ(FindDisplay(name), nullptr) << name;
  }
  EXPECT_EQ(DisplayNames(), "window, terminal, none");
}

}  // namespace
}  // namespace kelto
