/*
 * Checks the command-line parse, the choice of presenters and the two path checks through what
 * they return, throw and leave on disk. Refusals run through tables in which each row pairs an
 * input with text that the CommandLineError message must contain, so the rest of the wording may
 * change. An input wrongly accepted is recorded and the loop goes on to the next row, while an
 * exception of another type escapes and fails the test. The two path tests each work in a
 * temporary folder of their own and remove it as their last step.
 */
#include "app/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace kelto {
namespace {

Options Parse(std::vector<std::string_view> arguments) {
  // The span covers the vector's elements, which live until the call returns; the views point at
  // string literals.
  return ParseOptions(arguments);
}

TEST(OptionsTest, AcceptedCommandLines) {
  EXPECT_EQ(Parse({}).action, Options::Action::kRun);
  EXPECT_FALSE(Parse({}).display);
  EXPECT_FALSE(Parse({}).screenshots);
  EXPECT_EQ(Parse({"--display=none"}).display, DisplayKind::kNone);
  EXPECT_EQ(Parse({"--display=window"}).display, DisplayKind::kWindow);
  // A repeated --display is no error: the last one wins, unlike a second FILE, which is refused.
  EXPECT_EQ(Parse({"--display=terminal", "--display=none"}).display, DisplayKind::kNone);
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
    // Matched as a substring of the message. The quotes in "'-'" matter: a bare hyphen would also
    // be found in a message about some other option.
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

TEST(OptionsTest, DisplayChoice) {
  using enum DisplayKind;
  using Kinds = std::vector<DisplayKind>;
  Surroundings desktop{.graphical_display = true, .controlling_terminal = true};
  desktop.window_built = desktop.terminal_built = true;
  Surroundings console = desktop;
  console.graphical_display = false;
  Surroundings script = desktop;
  script.scripted = true;
  // Both surroundings are there but neither module is built, so the choice falls from three kinds
  // to none alone.
  Surroundings unbuilt{.graphical_display = true, .controlling_terminal = true};
  struct Case {
    Surroundings surroundings;
    Kinds kinds;
  };
  // Each row differs from the desktop by what it lacks or adds: no graphical display drops the
  // window, and a scripted run drops the terminal too, although both modules are built.
  for (const Case& c :
       {Case{desktop, {kWindow, kTerminal, kNone}}, Case{console, {kTerminal, kNone}},
        Case{script, {kNone}}, Case{unbuilt, {kNone}}, Case{{}, {kNone}}}) {
    EXPECT_EQ(ChooseDisplays({}, c.surroundings), c.kinds);
  }
  for (const DisplayKind kind : {kWindow, kTerminal, kNone}) {
    Options asked;
    asked.display = kind;
    EXPECT_EQ(ChooseDisplays(asked, script), Kinds{kind});  // asked for is asked for
    // None needs no module, so asking for it cannot fail for want of one.
    if (kind != kNone) {
      EXPECT_THROW(ChooseDisplays(asked, unbuilt), CommandLineError);
    }
  }
}

TEST(OptionsTest, ScreenshotDirectoryMustTakeFiles) {
  // mkdtemp writes the unique name over the six X's in place, so the string must be writable and
  // the path is taken from it only afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "kelto-opt-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path directory = pattern;
  EXPECT_NO_THROW(CheckScreenshotDirectory(directory));
  EXPECT_TRUE(std::filesystem::is_empty(directory)) << "the probe is removed";
  // A missing directory is made with its missing parents, and holds nothing afterwards.
  EXPECT_NO_THROW(CheckScreenshotDirectory(directory / "missing" / "deeper"));
  EXPECT_TRUE(std::filesystem::is_empty(directory / "missing" / "deeper"));
  // The temporary stream closes at the end of the statement, so a regular file stands there before
  // the refusals below use it as a directory and as a parent.
  std::ofstream(directory / "file") << "x";
  // What cannot be made is refused with the reason.
  const struct {
    std::filesystem::path path;
    // The system's own error text. The 300-character name gives the third one, being over the
    // usual limit of 255 bytes for one name.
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

TEST(OptionsTest, PrinterMustBeWritableOrMadeInAFolderThatIsThere) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelto-opt-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path directory = pattern;
  std::ofstream(directory / "file") << "x";
  EXPECT_NO_THROW(CheckPrinter(directory / "file"));
  EXPECT_NO_THROW(CheckPrinter(directory / "new.txt"));
  EXPECT_NO_THROW(CheckPrinter("/dev/null"));
  EXPECT_FALSE(std::filesystem::exists(directory / "new.txt")) << "made at the first echo";
  // Three ways to fail: the path is itself a directory, its parent is missing, or its parent is a
  // regular file.
  const struct {
    std::filesystem::path path;
    std::string_view reason;
  } refused[] = {
      {directory, "Is a directory"},
      {directory / "missing" / "new.txt", "No such file or directory"},
      {directory / "file" / "new.txt", "Not a directory"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.reason);
    try {
      CheckPrinter(c.path);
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
