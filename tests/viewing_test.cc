// Whole viewings with the real program, its input and output redirected.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/expected_output.h"
#include "tests/program_run.h"

namespace kelto::testing {
namespace {

class ViewingTest : public ::testing::Test {
 protected:
  // The file to view is left to the tests, since some check what happens without one.
  void SetUp() override { folder_.Write("standard.nam", ""); }
  ProgramResult View(const std::string& input, const ProgramOptions& options = {}) {
    return RunProgram(folder_.path(), input, options);
  }
  TemporaryDirectory folder_;
};

// The number of pages does not follow the file's size: 100 bytes here, three in other tests and
// none in a newly created file all take 58 keys and 58 pages.
TEST_F(ViewingTest, FileOf100BytesIsViewedToTheEnd) {
  folder_.Write("data.bin", std::string(100, 'x'));
  const ProgramResult result = View(NameAndKeys("data.bin", 58));
  EXPECT_EQ(result.output, kStartLine + Prompted("data.bin") + Pages(58) + kEndOfFile);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.errors, "");
}

TEST_F(ViewingTest, LineFeedAfterTheNameIsTheFirstPageKey) {
  folder_.Write("data.bin", "abc");
  // The carriage return ends the name and the line feed is left over as a key, so 1 + 57 keys turn
  // the 58 pages.
  const ProgramResult result = View("data.bin\r\n" + std::string(57, 'k'));
  EXPECT_EQ(result.output, kStartLine + Prompted("data.bin") + Pages(58) + kEndOfFile);
}

TEST_F(ViewingTest, EndOfInputAtAPagePromptEndsWithoutAMessage) {
  folder_.Write("data.bin", "abc");
  const ProgramResult result = View(NameAndKeys("data.bin", 3));
  // Three keys answer three page prompts; the fourth page's prompt is already out when the input
  // ends, and kEndOfFile does not follow it.
  EXPECT_EQ(result.output, kStartLine + Prompted("data.bin") + Pages(4));
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(ViewingTest, MissingCompanionFileIsReportedAfterTheName) {
  std::filesystem::remove(folder_.path() / "standard.nam");
  folder_.Write("data.bin", "abc");
  const ProgramResult result = View(NameAndKeys("data.bin", 58));
  EXPECT_EQ(result.output,
            kStartLine + Prompted("data.bin") + Report("File not found", "1000:0040"));
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(ViewingTest, EmptyNameEndsBeforeAnyPage) {
  // The 58 keys are offered although none is needed, so that the missing pages cannot come from
  // input that ran short.
  const ProgramResult result = View(NameAndKeys("", 58));
  EXPECT_EQ(result.output, kStartLine + Prompted("") + kEndOfFile);
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(ViewingTest, MissingFileIsCreatedEmptyAndViewed) {
  const ProgramResult result = View(NameAndKeys("new.bin", 58));
  EXPECT_EQ(result.output, kStartLine + Prompted("new.bin") + Pages(58) + kEndOfFile);
  // This has to stop the test on failure: file_size throws when the file is not there.
  ASSERT_TRUE(std::filesystem::exists(folder_.path() / "new.bin"));
  EXPECT_EQ(std::filesystem::file_size(folder_.path() / "new.bin"), 0u);
}

TEST_F(ViewingTest, EndOfInputInTheNameIsError62) {
  const ProgramResult result = View("data");
  // No carriage return ends the name, so the expected text is cut to the first 17 characters of
  // what Prompted gives, and the report follows at once. The exit code is 0 even so.
  EXPECT_EQ(result.output, kStartLine + Prompted("").substr(0, 17) +
                               Report("Input past end of file", "1000:0030"));
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(ViewingTest, AnswerIsConvertedBeforeItIsUsed) {
  folder_.Write("data.bin", "abc");
  // Blanks around the name are not part of it.
  const ProgramResult result = View(NameAndKeys("  data.bin  ", 58));
  EXPECT_EQ(result.output, kStartLine + Prompted("  data.bin  ") + Pages(58) + kEndOfFile);
  // A missing file gets created, so a name used with its blanks would leave a third file here even
  // if the output looked the same.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    ++files;
    EXPECT_TRUE(entry.path().filename() == "data.bin" || entry.path().filename() == "standard.nam")
        << entry.path();
  }
  EXPECT_EQ(files, 2);
}

TEST_F(ViewingTest, No87ValueIsTheFirstLine) {
  const ProgramResult result =
      View(NameAndKeys("", 0), {.environment = {"NO87=  Software arithmetic"}});
  EXPECT_EQ(result.output,
            "Software arithmetic\r\n" + std::string(kStartLine) + Prompted("") + kEndOfFile);
  // A value of blanks alone gives no line at all, not an empty one.
  const ProgramResult blank = View(NameAndKeys("", 0), {.environment = {"NO87=   "}});
  EXPECT_EQ(blank.output, kStartLine + Prompted("") + kEndOfFile);
}

TEST_F(ViewingTest, PipedInputIsReadByteByByte) {
  folder_.Write("data.bin", "abc");
  const ProgramResult result = View(NameAndKeys("data.bin", 58), {.input_from_pipe = true});
  EXPECT_EQ(result.output, kStartLine + Prompted("data.bin") + Pages(58) + kEndOfFile);
}

TEST_F(ViewingTest, TooSmallAStackFailsInTheLowestLayer) {
  const ProgramResult result = View(NameAndKeys("", 0), {.stack_limit_kib = 48});
  // Neither the start line nor the prompt comes before this message, and the program ends with
  // 255, where the errors reported in the tests above end with 0.
  EXPECT_EQ(result.output, "\r\nrun-time error R6000\r\n- stack overflow\r\n");
  EXPECT_EQ(result.exit_code, 255);
}

// The folder has no companion file: these options are answered without one.
TEST(CommandLine, HelpVersionAndBadOptions) {
  TemporaryDirectory folder;
  const ProgramResult help = RunProgram(folder.path(), "", {.arguments = {"--help"}});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.output.find("Usage: kelto"), std::string::npos);
  const ProgramResult version = RunProgram(folder.path(), "", {.arguments = {"--version"}});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.output.rfind("kelto ", 0), 0u);
  const ProgramResult bad = RunProgram(folder.path(), "", {.arguments = {"--bogus"}});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(bad.output, "");
  EXPECT_NE(bad.errors.find("--bogus"), std::string::npos);
}

}  // namespace
}  // namespace kelto::testing
