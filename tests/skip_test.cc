// --skip end to end: each form of OFFSET against what xxd -b -s shows of the same file, past the
// first gigabyte of a sparse file, a file replaced between pages, and the offsets refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "host/png/png_reader.h"
#include "tests/page_picture.h"
#include "tests/program_run.h"

namespace kelto::testing {
namespace {

constexpr uint64_t kBigLength = 1'100'000'000;  // past 1 GiB, and sparse

// What `xxd -b -s SEEK -l 572 FILE` shows, as bytes: its bit columns read back. Past the end it
// shows nothing, and the viewing shows zero bytes there.
std::string XxdBlock(const std::filesystem::path& file, const std::string& seek) {
  const std::string command = "xxd -b -s " + seek + " -l 572 '" + file.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "xxd failed";
  std::string listing;
  char chunk[4096];
  for (size_t count; (count = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
    listing.append(chunk, count);
  if (pclose(pipe) != 0) return "xxd failed";
  std::string bytes;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string word;
         words >> word && word.size() == 8 && word.find_first_not_of("01") == std::string::npos;) {
      bytes += static_cast<char>(std::stoi(word, nullptr, 2));
    }
  }
  bytes.resize(kPageSize, '\0');
  return bytes.substr(kFirstVisibleByte);
}

class SkipTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryDirectory("kelto-skip-test-");
    folder_->Write("standard.nam", "");
    // Random bytes where the offsets of the table land, zeros (holes) between them.
    const std::filesystem::path big = folder_->path() / "big.bin";
    const int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kBigLength)), 0);
    std::mt19937 random(29);
    for (const uint64_t start : {uint64_t{0}, uint64_t{1'000'000'000} - 4096,
                                 (uint64_t{1} << 30) - 4096, kBigLength - 70'000}) {
      std::string bytes(3 << 20, '\0');
      if (start + bytes.size() > kBigLength) bytes.resize(kBigLength - start);
      for (char& byte : bytes) byte = static_cast<char>(random());
      ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(start)),
                static_cast<ssize_t>(bytes.size()));
    }
    close(fd);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // Page 1 of a viewing of big.bin with these arguments before FILE, read from its screenshot;
  // the page key comes from standard input.
  static ProgramResult ViewPageOne(const std::vector<std::string>& skip, std::string& shown) {
    const std::filesystem::path shots = folder_->path() / "shots";
    std::filesystem::remove_all(shots);
    ProgramOptions options;
    options.arguments = {"--display=none", "--screenshots=shots"};
    options.arguments.insert(options.arguments.end(), skip.begin(), skip.end());
    options.arguments.push_back("big.bin");
    const ProgramResult result = RunProgram(folder_->path(), " ", options);
    if (std::filesystem::exists(shots / "page-01.png")) {
      shown = VisibleBytes(ReadPng(shots / "page-01.png"));
    }
    return result;
  }

  static TemporaryDirectory* folder_;
};

TemporaryDirectory* SkipTest::folder_ = nullptr;

TEST_F(SkipTest, EachFormOfOffsetShowsWhatXxdShowsThere) {
  const struct {
    std::vector<std::string> arguments;
    std::string xxd_seek;  // the same offset as xxd -s takes it
  } cases[] = {
      {{"--skip=0"}, "0"},           {{"--skip=1000"}, "1000"},
      {{"-s", "0x7c00"}, "0x7c00"},  {{"-s0x7C00"}, "0x7c00"},
      {{"--skip=3K"}, "3072"},       {{"--skip=2M"}, "2097152"},
      {{"-s", "1G"}, "1073741824"},  {{"--skip=5KB"}, "5000"},
      {{"--skip=2MB"}, "2000000"},   {{"--skip=1GB"}, "1000000000"},
      {{"-s", "-572"}, "-572"},      {{"--skip=-0x1000"}, "-4096"},
      {{"--skip=2G"}, "2147483648"},  // past the end: blank pages
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    std::string shown;
    const ProgramResult result = ViewPageOne(c.arguments, shown);
    ASSERT_EQ(result.exit_code, 0) << result.errors;
    const std::string expected = XxdBlock(folder_->path() / "big.bin", c.xxd_seek);
    EXPECT_EQ(shown, expected);
    // Not a page of holes by chance, except past the end.
    EXPECT_NE(shown == std::string(561, '\0'), c.xxd_seek != "2147483648");
  }
}

TEST_F(SkipTest, BadOffsetsAreRefusedWithOneLine) {
  const struct {
    std::vector<std::string> arguments;
    std::string named;
  } cases[] = {
      {{"--skip=12Q", "big.bin"}, "invalid offset '12Q'"},
      {{"--skip=1.5K", "big.bin"}, "invalid offset '1.5K'"},
      {{"-s", "0x", "big.bin"}, "invalid offset '0x'"},
      {{"--skip=99999999999999999999", "big.bin"}, "too large"},
      {{"--skip=", "big.bin"}, "invalid offset ''"},
      {{"--skip=-10", "/dev/zero"}, "a negative --skip counts from the end of a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    ProgramOptions options;
    options.arguments = {"--display=none", "--screenshots=refused"};
    options.arguments.insert(options.arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult result = RunProgram(folder_->path(), " ", options);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errors.find(c.named), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.substr(0, result.errors.find('\n')).find("kelto: "), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder_->path() / "refused"));
  }
}

// A name typed at the prompt is shown from the skip as FILE is; a device cannot be had from its
// end, which the viewing tells as the host's refusal to seek.
TEST_F(SkipTest, ANameTypedAtThePromptIsSkippedToo) {
  const std::filesystem::path shots = folder_->path() / "shots";
  std::filesystem::remove_all(shots);
  ProgramOptions options;
  options.arguments = {"--display=none", "--screenshots=shots", "--skip=1G"};
  ProgramResult result = RunProgram(folder_->path(), "big.bin\r ", options);
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(VisibleBytes(ReadPng(shots / "page-01.png")),
            XxdBlock(folder_->path() / "big.bin", "1073741824"));

  options.arguments = {"--display=none", "--skip=-5"};
  result = RunProgram(folder_->path(), "/dev/zero\r ", options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.output.find("End of File!!"), std::string::npos) << result.output;
  EXPECT_EQ(result.errors, "kelto: '/dev/zero': Illegal seek\n");
}

// The skip holds at every page's reading of the file, whatever is there by then.
TEST_F(SkipTest, AFileReplacedBetweenPagesIsShownFromTheSkip) {
  TemporaryDirectory folder;
  folder.Write("standard.nam", "");
  std::mt19937 random(572);
  const auto random_bytes = [&random](size_t size) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
  };
  const std::string before = random_bytes(5000);
  const std::string after = random_bytes(5000);
  folder.Write("data.bin", before);
  ProgramOptions options;
  options.arguments = {"--display=none", "--screenshots=shots", "--skip=1000", "data.bin"};
  RunningProgram program(folder.path(), options);
  const std::filesystem::path shots = folder.path() / "shots";
  ASSERT_TRUE(AwaitFile(shots / "page-01.png"));
  folder.Write("data.new", after);
  std::filesystem::rename(folder.path() / "data.new", folder.path() / "data.bin");
  program.WriteInput(" ");
  ASSERT_TRUE(AwaitFile(shots / "page-02.png"));
  program.CloseInput();
  const ProgramResult result = program.Wait();
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(VisibleBytes(ReadPng(shots / "page-01.png")), before.substr(1000 + 11, 561));
  EXPECT_EQ(VisibleBytes(ReadPng(shots / "page-02.png")), after.substr(1000 + 572 + 11, 561));
}

}  // namespace
}  // namespace kelto::testing
