/*
 * Checks which command lines are accepted and what they yield, which are refused and with what
 * message, and how the usage text is laid out. The tests share no state: each parses its own words
 * or builds the text afresh.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelto {
namespace {

// Lets a test list its words in braces. The vector lasts only for this call, which is enough
// because Options keeps its own copies of FILE and the paths.
Options Parse(std::vector<std::string_view> arguments) {
  return ParseOptions(arguments);
}

TEST(OptionsTest, AcceptedCommandLines) {
  EXPECT_EQ(Parse({}).action, Options::Action::kRun);
  EXPECT_EQ(Parse({}).display, nullptr);
  EXPECT_FALSE(Parse({}).screenshots);
  EXPECT_EQ(Parse({"--display=none"}).display, FindDisplay("none"));
  EXPECT_EQ(Parse({"--display=window"}).display, FindDisplay("window"));
  // The later of two --display options wins.
  EXPECT_EQ(Parse({"--display=terminal", "--display=none"}).display, FindDisplay("none"));
  EXPECT_EQ(Parse({"--screenshots=out/shots"}).screenshots, "out/shots");
  EXPECT_FALSE(Parse({}).file);
  EXPECT_EQ(Parse({"data.bin", "--display=none"}).file, "data.bin");
  // Without the -- before it, -data would be refused as an unrecognized option.
  EXPECT_EQ(Parse({"--display=none", "--", "-data"}).file, "-data");
  EXPECT_EQ(Parse({"--printer=out/echo.txt"}).printer, "out/echo.txt");
  EXPECT_FALSE(Parse({}).printer);
  // --help and --version (-h, -V) end the parse where they stand.
  EXPECT_EQ(Parse({"--help", "--bogus"}).action, Options::Action::kHelp);
  EXPECT_EQ(Parse({"-h", "--bogus"}).action, Options::Action::kHelp);
  EXPECT_EQ(Parse({"--display=none", "--version"}).action, Options::Action::kVersion);
  EXPECT_EQ(Parse({"-V"}).action, Options::Action::kVersion);
}

TEST(OptionsTest, SkipAndStandardInput) {
  EXPECT_EQ(Parse({}).skip, ByteOffset{});
  EXPECT_EQ(Parse({"--skip=1M", "big.iso"}).skip, (ByteOffset{1 << 20, false}));
  EXPECT_EQ(Parse({"-s", "0x7c00", "disk.img"}).skip, (ByteOffset{0x7c00, false}));
  EXPECT_EQ(Parse({"-s", "-572"}).skip, (ByteOffset{572, true}));
  // Both spellings write the same field, so 200 replaces 100.
  EXPECT_EQ(Parse({"-s100", "--skip=200"}).skip, (ByteOffset{200, false}));
  EXPECT_TRUE(Parse({"-"}).ViewsStandardInput());
  EXPECT_TRUE(Parse({"--", "-"}).ViewsStandardInput());
  // Only the exact word - means standard input; ./- is an ordinary path.
  EXPECT_FALSE(Parse({"./-"}).ViewsStandardInput());
  EXPECT_FALSE(Parse({}).ViewsStandardInput());
}

TEST(OptionsTest, OffsetForms) {
  const struct {
    std::string_view text;
    uint64_t bytes;
    bool from_end;
  } cases[] = {
      {"0", 0, false},
      {"572", 572, false},
      {"0x7c00", 0x7c00, false},
      {"0X7C00", 0x7c00, false},
      {"0x1B", 0x1b, false},  // B is a digit there
      {"2K", 2048, false},
      {"3M", 3 << 20, false},
      {"5G", uint64_t{5} << 30, false},
      {"2KB", 2000, false},
      {"3MB", 3'000'000, false},
      {"5GB", 5'000'000'000, false},
      {"0x10K", 16 << 10, false},
      {"-1144", 1144, true},
      {"-1K", 1024, true},
      {"-0", 0, true},
      {"9223372036854775807", 9223372036854775807u, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseOffset(c.text), (ByteOffset{c.bytes, c.from_end})) << c.text;
  }
  // Near misses: 1k has a lower-case suffix, ff lacks its 0x, and 8589934592G has valid digits but
  // grows too large with its unit.
  for (const std::string_view bad : {"", "-", "0x", "K", "1k", "1.5M", "12Q", "1 K", "+5", "--5",
                                     "0xG", "1KiB", "9223372036854775808", "8589934592G", "ff"}) {
    EXPECT_THROW(ParseOffset(bad), CommandLineError) << bad;
  }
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
      {{"-", "x"}, "'x'"},
      {{"--skip"}, "--skip=OFFSET"},
      {{"-s"}, "-s OFFSET"},
      {{"--skip=12Q"}, "'12Q'"},
      {{"--bogus", "--help"}, "--bogus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    // Caught by hand since the message is examined too; a line that is wrongly accepted is
    // reported and the loop goes on.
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
    // `at` is the line break before the option, hence the 1 added to the 22 columns below. The
    // blank after the name keeps it from matching the start of a longer name.
    const size_t at = usage.find(line + " ");
    // Ends the test here, since npos is no position to search from.
    ASSERT_NE(at, std::string::npos) << display.name;
    // The help after the blanks, at the column where --screenshots=DIR's begins.
    EXPECT_EQ(usage.find(display.usage, at), at + 1 + 22) << display.name;
  }
  // Its 19 characters and three blanks make 22, which ties the hand-typed lines to the column of
  // the generated ones.
  EXPECT_NE(usage.find("\n  --screenshots=DIR   write"), std::string::npos);
}

}  // namespace
}  // namespace kelto
