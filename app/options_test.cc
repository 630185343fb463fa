#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelto {
namespace {

Options Parse(std::vector<std::string_view> arguments) {
  return ParseOptions(arguments);
}

TEST(OptionsTest, AcceptedCommandLines) {
  EXPECT_EQ(Parse({}).action, Options::Action::kRun);
  EXPECT_EQ(Parse({}).display, nullptr);
  EXPECT_FALSE(Parse({}).screenshots);
  EXPECT_EQ(Parse({"--display=none"}).display, FindDisplay("none"));
  EXPECT_EQ(Parse({"--display=window"}).display, FindDisplay("window"));
  EXPECT_EQ(Parse({"--display=terminal", "--display=none"}).display, FindDisplay("none"));
  EXPECT_EQ(Parse({"--screenshots=out/shots"}).screenshots, "out/shots");
  EXPECT_FALSE(Parse({}).file);
  EXPECT_EQ(Parse({"data.bin", "--display=none"}).file, "data.bin");
  EXPECT_EQ(Parse({"--display=none", "--", "-data"}).file, "-data");
  EXPECT_EQ(Parse({"--printer=out/echo.txt"}).printer, "out/echo.txt");
  EXPECT_FALSE(Parse({}).printer);
  // --help and --version (-h, -V) end the parse where they stand.
  EXPECT_EQ(Parse({"--help", "--bogus"}).action, Options::Action::kHelp);
  EXPECT_EQ(Parse({"-h", "--bogus"}).action, Options::Action::kHelp);
  EXPECT_EQ(Parse({"--display=none", "--version"}).action, Options::Action::kVersion);
  EXPECT_EQ(Parse({"-V"}).action, Options::Action::kVersion);
}

TEST(OptionsTest, RefusedCommandLinesNameTheirFault) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string_view named;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--display=vga"}, "vga"},
      {{"--display="}, "''"},
      {{"--display"}, "--display"},
      {{"--screenshots"}, "--screenshots"},
      {{"--screenshots="}, "directory"},
      {{"--printer"}, "--printer=PATH"},
      {{"--printer="}, "file or device"},
      {{"-x"}, "'-x'"},
      {{"data.bin", "more.bin"}, "more.bin"},
      {{"-", "--", "x"}, "'-'"},
      {{"--bogus", "--help"}, "--bogus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    try {
      Parse(c.arguments);
      ADD_FAILURE() << "accepted";
    } catch (const CommandLineError& error) {
      EXPECT_NE(std::string_view(error.what()).find(c.named), std::string_view::npos)
          << error.what();
    }
  }
}

TEST(OptionsTest, UsageShowsEveryDisplayAtTheColumnOfTheOptionsHelp) {
  const std::string usage = UsageText();
  for (const Display& display : Displays()) {
    const std::string line = "\n  --display=" + std::string(display.name);
    const size_t at = usage.find(line + " ");
    ASSERT_NE(at, std::string::npos) << display.name;
    // The help after the blanks, at the column where --screenshots=DIR's begins.
    EXPECT_EQ(usage.find(display.usage, at), at + 1 + 22) << display.name;
  }
  EXPECT_NE(usage.find("\n  --screenshots=DIR   write"), std::string::npos);
}

}  // namespace
}  // namespace kelto
