#include "app/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace kelto {
namespace {

Options Parse(std::vector<std::string_view> arguments) {
  return ParseOptions(arguments);
}

TEST(OptionsTest, AcceptedCommandLines) {
  EXPECT_EQ(Parse({}).action, Options::Action::kRun);
  EXPECT_FALSE(Parse({}).display);
  EXPECT_FALSE(Parse({}).screenshots);
  EXPECT_EQ(Parse({"--display=none"}).display, DisplayKind::kNone);
  EXPECT_EQ(Parse({"--display=window"}).display, DisplayKind::kWindow);
  EXPECT_EQ(Parse({"--display=terminal", "--display=none"}).display, DisplayKind::kNone);
  EXPECT_EQ(Parse({"--screenshots=out/shots"}).screenshots, "out/shots");
  // --help and --version end the parse where they stand.
  EXPECT_EQ(Parse({"--help", "--bogus"}).action, Options::Action::kHelp);
  EXPECT_EQ(Parse({"--display=none", "--version"}).action, Options::Action::kVersion);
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
      {{"data.bin"}, "data.bin"},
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

TEST(OptionsTest, DisplayChoice) {
  const Surroundings desktop{true, true}, terminal{false, true}, nothing{false, false};
  // Until the window and terminal presenters are built, the default falls back to none.
  for (const Surroundings& surroundings : {desktop, terminal, nothing}) {
    EXPECT_EQ(ChooseDisplay({}, surroundings), DisplayKind::kNone);
  }
  Options none;
  none.display = DisplayKind::kNone;
  EXPECT_EQ(ChooseDisplay(none, desktop), DisplayKind::kNone);
  for (const DisplayKind kind : {DisplayKind::kWindow, DisplayKind::kTerminal}) {
    Options asked;
    asked.display = kind;
    EXPECT_THROW(ChooseDisplay(asked, desktop), CommandLineError);
  }
}

TEST(OptionsTest, ScreenshotDirectoryMustTakeFiles) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelto-opt-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path directory = pattern;
  EXPECT_NO_THROW(CheckScreenshotDirectory(directory));
  EXPECT_TRUE(std::filesystem::is_empty(directory)) << "the probe is removed";
  // A missing directory is made with its missing parents, and holds nothing afterwards.
  EXPECT_NO_THROW(CheckScreenshotDirectory(directory / "missing" / "deeper"));
  EXPECT_TRUE(std::filesystem::is_empty(directory / "missing" / "deeper"));
  std::ofstream(directory / "file") << "x";
  // What cannot be made is refused with the reason.
  const struct {
    std::filesystem::path path;
    std::string_view reason;
  } refused[] = {
      {directory / "file", "Not a directory"},
      {directory / "file" / "below", "Not a directory"},
      {directory / std::string(300, 'n'), "File name too long"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.reason);
    try {
      CheckScreenshotDirectory(c.path);
      ADD_FAILURE() << "accepted";
    } catch (const CommandLineError& error) {
      EXPECT_NE(std::string_view(error.what()).find(c.reason), std::string_view::npos)
          << error.what();
    }
  }
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace kelto
