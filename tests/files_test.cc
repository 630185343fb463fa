// Whole viewings of files that are not plain readable disk files, and of a file that changes
// while it is viewed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/posix/posix_dos_drive.h"
#include "host/posix/posix_printer_port.h"
#include "services/errors/startup_facts.h"
#include "services/run_time.h"
#include "services/standard_streams.h"
#include "tests/expected_output.h"
#include "tests/page_picture.h"
#include "tests/program_run.h"
#include "viewer/main_flow.h"

namespace kelto::testing {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Write("standard.nam", ""); }
  TemporaryDirectory folder_;
};

TEST_F(FilesTest, ReadOnlyFileIsViewedAndLeftUntouched) {
  const fs::path file = folder_.Write("Locked.Bin", std::string(1500, '\x5a'));
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto old_time = fs::last_write_time(file) - std::chrono::hours(48);
  fs::last_write_time(file, old_time);

  const ProgramResult result = RunProgram(folder_.path(), NameAndKeys("locked.bin", 58));
  EXPECT_EQ(result.output, WholeViewing("locked.bin"));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(folder_.Read("Locked.Bin"), std::string(1500, '\x5a'));
  EXPECT_EQ(fs::last_write_time(file), old_time);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 2);
}

TEST_F(FilesTest, DevZeroIsViewedAsACharacterDevice) {
  const ProgramResult result = RunProgram(folder_.path(), NameAndKeys("/dev/zero", 58));
  EXPECT_EQ(result.output, WholeViewing("/dev/zero"));
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(FilesTest, DirectoryEndsTheViewingAtOnce) {
  fs::create_directory(folder_.path() / "sub");
  const ProgramResult result = RunProgram(folder_.path(), NameAndKeys("sub", 58));
  EXPECT_EQ(result.output, std::string(kStartLine) + "Enter File Name: sub\r\n" + kEndOfFile);
}

// Standard streams that serve the name and the page keys, and at each page key, when the page
// is fully drawn, let the test look at the screen.
class PageKeyStreams final : public StandardStreams {
 public:
  PageKeyStreams(std::string name, int keys, std::function<void(int page)> at_key)
      : input_(std::move(name) + "\r"), keys_(keys), at_key_(std::move(at_key)) {}

  std::optional<uint8_t> ReadInputByte() override {
    if (next_ < input_.size()) return static_cast<uint8_t>(input_[next_++]);
    if (page_ >= keys_) return std::nullopt;  // the end of the input ends the viewing
    at_key_(++page_);
    return ' ';
  }
  void WriteOutput(std::string_view bytes) override { output_.append(bytes); }
  void FlushOutput() override {}
  bool InputIsRedirected() const override { return true; }
  bool OutputIsRedirected() const override { return true; }

  const std::string& output() const { return output_; }

 private:
  std::string input_;
  size_t next_ = 0;
  int keys_;
  int page_ = 0;
  std::function<void(int page)> at_key_;
  std::string output_;
};

// The byte that the canvas shows as byte `i` (1-based) of its page, for i from 12 on (the
// first line is drawn over by the second): bit 7 leftmost, colour 1 for a 0 bit, 0 for a 1
// bit. -1 when a cell is not one solid colour of the two.
int ByteShown(const Canvas& canvas, size_t i) {
  const int line = static_cast<int>((i - 1) / 11);
  const int top = 1 + 4 * (line - 1);
  const int left = 10 + 24 * static_cast<int>((i - 1) % 11) + 3;
  int value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const int x = left + 3 * bit;
    const uint8_t colour = canvas.Get(x, top);
    for (int dy = 0; dy < 4; ++dy) {
      for (int dx = 0; dx < 3; ++dx) {
        if (canvas.Get(x + dx, top + dy) != colour || colour > 1) return -1;
      }
    }
    value = value << 1 | (colour == 0 ? 1 : 0);
  }
  return value;
}

// Bytes 12..572 of the page that starts at `offset` of `bytes`.
std::vector<int> DrawnPart(const std::string& bytes, size_t offset) {
  std::vector<int> values;
  for (size_t i = 12; i <= kPageSize; ++i)
    values.push_back(static_cast<uint8_t>(bytes[offset + i - 1]));
  return values;
}

std::string Pattern(size_t size, uint8_t first) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i * 37);
  return bytes;
}

TEST_F(FilesTest, FileChangedBetweenTwoPagesShowsTheChangeOnTheNextPage) {
  const std::string before = Pattern(2 * kPageSize, 3);
  const std::string after = Pattern(2 * kPageSize, 200);
  const fs::path file = folder_.Write("live.bin", before);

  std::vector<std::vector<int>> pages;  // bytes 12..572 of each page as drawn
  std::unique_ptr<RunTime> run_time;
  PageKeyStreams streams("live.bin", 2, [&](int page) {
    std::vector<int> shown;
    for (size_t i = 12; i <= kPageSize; ++i) {
      shown.push_back(ByteShown(run_time->display_state().canvas, i));
    }
    pages.push_back(shown);
    if (page == 1) std::ofstream(file, std::ios::binary | std::ios::trunc) << after;
  });
  PosixDosDrive drive;
  PosixPrinterPort printer;
  run_time = std::make_unique<RunTime>(Machine{streams, drive, printer});
  MainFlow main_flow(*run_time);

  const fs::path previous = fs::current_path();
  fs::current_path(folder_.path());
  const int exit_code = run_time->Run(StartupFacts{}, [&main_flow] { main_flow.Run(); });
  fs::current_path(previous);

  EXPECT_EQ(exit_code, 0);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], DrawnPart(before, 0));
  EXPECT_EQ(pages[1], DrawnPart(after, kPageSize));
  EXPECT_NE(pages[1], DrawnPart(before, kPageSize));
  EXPECT_EQ(streams.output().substr(0, sizeof(kStartLine) - 1), kStartLine);
}

}  // namespace
}  // namespace kelto::testing
