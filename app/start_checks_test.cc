/*
 * Runs both start checks against real files in a fresh temporary folder, first with paths they
 * must accept, then with a table of paths they must refuse. A refusal is caught by hand, because
 * the wording of the reason is tested as well as the exception's type.
 */
#include "app/start_checks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "app/options.h"

namespace kelto {
namespace {

TEST(StartChecksTest, ScreenshotDirectoryMustTakeFiles) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelto-opt-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path directory = pattern;
  EXPECT_NO_THROW(CheckScreenshotDirectory(directory));
  EXPECT_TRUE(std::filesystem::is_empty(directory)) << "the probe is removed";
  // A missing directory is made with its missing parents, and holds nothing afterwards.
  EXPECT_NO_THROW(CheckScreenshotDirectory(directory / "missing" / "deeper"));
  EXPECT_TRUE(std::filesystem::is_empty(directory / "missing" / "deeper"));
  // The temporary stream closes at the end of the statement, so the file is there for the refusals
  // below.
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

TEST(StartChecksTest, PrinterMustBeWritableOrMadeInAFolderThatIsThere) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelto-opt-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path directory = pattern;
  std::ofstream(directory / "file") << "x";
  EXPECT_NO_THROW(CheckPrinter(directory / "file"));
  EXPECT_NO_THROW(CheckPrinter(directory / "new.txt"));
  EXPECT_NO_THROW(CheckPrinter("/dev/null"));
  // Looked at after the check has accepted the path, which shows that accepting creates nothing.
  EXPECT_FALSE(std::filesystem::exists(directory / "new.txt")) << "made at the first echo";
  // The directory fails as itself, the second path at the stat of its folder, and the third
  // already at its own stat, with ENOTDIR.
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
