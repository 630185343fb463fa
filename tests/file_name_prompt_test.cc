// The file-name prompt of the real program with redirected input and output.
#include <gtest/gtest.h>

#include <string>

#include "tests/expected_output.h"
#include "tests/program_run.h"
#include "tests/viewing_folder.h"

namespace kelto::testing {
namespace {

using FileNamePromptTest = ViewingFolderTest;

TEST_F(FileNamePromptTest, NameWithACommaIsAskedForAgain) {
  // The LF after the first answer is the first key of the second one (Ctrl+Enter: nothing).
  const ProgramResult result =
      RunProgram(folder_.path(), "data,bin\r\n" + NameAndKeys("data.bin", 58));
  EXPECT_EQ(result.output, std::string(kStartLine) + "Enter File Name: data,bin\r\n" + "\r\n" +
                               "Redo from start\r\n" + "Enter File Name: data.bin\r\n" + Pages(58) +
                               kEndOfFile);
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(FileNamePromptTest, QuotedNameKeepsItsCommaAndBlanks) {
  // The quotes make the comma part of the name, so there is no "Redo from start"; the name
  // reaches the file services, for which a comma is a bad character (64), and the viewing
  // ends before its first page.
  folder_.Write(" a,b ", "xyz");
  const ProgramResult result = RunProgram(folder_.path(), NameAndKeys("\" a,b \"", 58));
  EXPECT_EQ(result.output, std::string(kStartLine) + "Enter File Name: \" a,b \"\r\n" + kEndOfFile);
  EXPECT_EQ(folder_.Read(" a,b "), "xyz");
}

TEST_F(FileNamePromptTest, QuotedNameKeepsItsBlanks) {
  folder_.Write(" a b ", "xyz");
  const ProgramResult result = RunProgram(folder_.path(), NameAndKeys("\" a b \"", 58));
  EXPECT_EQ(result.output,
            std::string(kStartLine) + "Enter File Name: \" a b \"\r\n" + Pages(58) + kEndOfFile);
  EXPECT_EQ(folder_.Read(" a b "), "xyz");  // viewed, not created anew
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "a b"));
}

}  // namespace
}  // namespace kelto::testing
