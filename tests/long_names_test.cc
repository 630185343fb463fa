// Host names that are no DOS names, end to end: typed by their short aliases, the working
// directory counted in its DOS form, and a FILE on the command line typed at the prompt. What a
// viewing shows is read back from the screenshot of its first page.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/png/png_reader.h"
#include "host/posix/posix_directories.h"
#include "services/files/host_dos_form.h"
#include "tests/expected_output.h"
#include "tests/page_picture.h"
#include "tests/program_run.h"

namespace kelto::testing {
namespace {

namespace fs = std::filesystem;

// Bytes 12 and on of a page as its picture shows them (the second line of bytes covers the
// first); -1 for a byte whose cells are not each one solid colour of the two.
std::vector<int> BytesShown(const fs::path& picture) {
  const ScreenImage page = ReadPng(picture);
  std::vector<int> bytes;
  for (int i = 12; i <= static_cast<int>(kPageSize); ++i) {
    const int top = 1 + 4 * ((i - 1) / 11 - 1);
    const int left = 10 + 24 * ((i - 1) % 11) + 3;
    int value = 0;
    for (int bit = 0; bit < 8 && value >= 0; ++bit) {
      const Rgb colour = page.At(left + 3 * bit, top);
      for (int y = top; y < top + 4; ++y) {
        for (int x = left + 3 * bit; x < left + 3 * bit + 3; ++x) {
          if (page.At(x, y) != colour || (colour != kBlack && colour != kBlue)) value = -1;
        }
      }
      if (value >= 0) value = value << 1 | (colour == kBlack ? 1 : 0);
    }
    bytes.push_back(value);
  }
  return bytes;
}

// Bytes 12 and on of the first block of a file with `content`.
std::vector<int> FirstBlockShown(const std::string& content) {
  std::vector<int> bytes;
  for (size_t i = 12; i <= kPageSize; ++i) {
    bytes.push_back(i <= content.size() ? static_cast<uint8_t>(content[i - 1]) : 0);
  }
  return bytes;
}

// The contents of a test's file `number`: no two numbers give the same page.
std::string FileContents(int number) {
  std::string bytes(kPageSize, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>((i + 1) * static_cast<size_t>(2 * number + 1));
  }
  return bytes;
}

class LongNamesTest : public ::testing::Test {
 protected:
  // The folder's own name is a valid DOS name, so that the DOS names through it do not depend
  // on the aliases of the temporary directory, which change as other tests come and go.
  LongNamesTest() : folder_("KT") {}

  fs::path Write(const fs::path& name, const std::string& content) {
    return folder_.Write(name.string(), content);
  }
  // Runs the program in `directory` below the folder with a screenshot of each page.
  ProgramResult View(const fs::path& directory, const std::string& input,
                     std::vector<std::string> arguments = {}) {
    fs::remove_all(shots_.path());
    fs::create_directory(shots_.path());
    arguments.insert(arguments.begin(),
                     {"--display=none", "--screenshots=" + shots_.path().string()});
    return RunProgram(folder_.path() / directory, input, {.arguments = arguments});
  }
  std::vector<int> FirstPageShown() const { return BytesShown(shots_.path() / "page-01.png"); }
  std::set<fs::path> Listing() const {
    std::set<fs::path> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
      names.insert(entry.path());
    }
    return names;
  }
  // The DOS form of the folder, "\TMP\KTABCDEF" with the usual temporary directory.
  std::string FolderForm() const {
    return "\\" + DosFormOf(PosixDirectories(), folder_.path().string());
  }

  TemporaryDirectory folder_;
  TemporaryDirectory shots_;
};

TEST_F(LongNamesTest, AliasesTypedAtThePromptReachTheirFiles) {
  const std::vector<std::string> files = {
      "holiday photo.jpg", "archive.tar.gz", "longfilename1.bin",         "longfilename2.bin",
      "a+b.bin",           ".profile",       "sub dir/some long name.bin"};
  for (size_t i = 0; i < files.size(); ++i) Write(files[i], FileContents(static_cast<int>(i)));
  Write("standard.nam", "");
  const std::set<fs::path> before = Listing();

  const struct {
    std::string typed;
    size_t file;  // in `files`
  } cases[] = {
      {"holida~1.jpg", 0},
      {"ARCHIV~1.GZ", 1},
      {"longfi~1.bin", 2},
      {"LONGFI~2.BIN", 3},
      {"ab~1.bin", 4},
      {"Profil~1", 5},
      {"subdir~1\\somelo~1.bin", 6},
      {"SUBDIR~1/SOMELO~1.BIN", 6},
      {"subdir~1\\..\\subdir~1\\somelo~1.bin", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const ProgramResult result = View(".", NameAndKeys(c.typed, 0));
    EXPECT_EQ(result.output, kStartLine + Prompted(c.typed) + Pages(1));
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(FirstPageShown(), FirstBlockShown(FileContents(static_cast<int>(c.file))));
    EXPECT_EQ(Listing(), before) << "nothing is created";
  }
}

// Directories with long names down to where the DOS form of the working directory is exactly
// 64 characters long, while the host path is far longer than a DOS path may be.
struct DeepDirectory {
  fs::path host;  // below the folder
  std::string form;
};

DeepDirectory DirectoryOfDosForm64(const std::string& folder_form) {
  DeepDirectory deep{"My Projects", folder_form + "\\MYPROJ~1"};
  while (deep.form.size() + 9 < 64) {
    deep.host /= "a rather long directory name";
    deep.form += "\\ARATHE~1";
  }
  if (deep.form.size() == 63) {  // no room for a name: two short ones for the last long one
    deep.host = deep.host.parent_path() / "abcd" / "efgh";
    deep.form.resize(deep.form.size() - 9);
    deep.form += "\\ABCD\\EFGH";
  } else {
    const std::string last(63 - deep.form.size(), 'x');
    deep.host /= last;
    deep.form += "\\" + std::string(last.size(), 'X');
  }
  return deep;
}

TEST_F(LongNamesTest, WorkingDirectoryCountsInItsDosForm) {
  ASSERT_LT(FolderForm().size(), 40u);
  const DeepDirectory deep = DirectoryOfDosForm64(FolderForm());
  ASSERT_EQ(deep.form.size(), 64u);
  ASSERT_GT((folder_.path() / deep.host).string().size(), 129u);
  Write(deep.host / "standard.nam", "");
  Write(deep.host / "long data file.bin", FileContents(1));
  Write(deep.host / "y" / "standard.nam", "");
  const std::set<fs::path> before = Listing();

  // 64 characters: standard.nam and the file are found, by names within the path limit.
  const ProgramResult fits = View(deep.host, NameAndKeys("longda~1.bin", 0));
  EXPECT_EQ(fits.output, kStartLine + Prompted("longda~1.bin") + Pages(1));
  EXPECT_EQ(fits.errors, "");
  EXPECT_EQ(FirstPageShown(), FirstBlockShown(FileContents(1)));

  // One level deeper the program does not start, and says why, in the DOS form.
  const ProgramResult deeper = View(deep.host / "y", NameAndKeys("new.bin", 58));
  EXPECT_EQ(deeper.exit_code, 2);
  EXPECT_EQ(deeper.output, "");
  EXPECT_EQ(deeper.errors, "kelto: the working directory is too deep for DOS: its DOS form '" +
                               deep.form + "\\Y' has 66 characters, more than the 64 a DOS " +
                               "current directory holds\n");
  EXPECT_EQ(Listing(), before) << "nothing is created";
}

// A name of the working directory that another entry beside it takes in a lookup ("Work"
// sorts before "work") still leads to the working directory itself.
TEST_F(LongNamesTest, WorkingDirectoryIsReachedBesideANameDifferingInCase) {
  Write("Work/standard.nam", "");
  Write("Work/data.bin", FileContents(1));
  Write("work/standard.nam", "");
  Write("work/data.bin", FileContents(2));
  const std::set<fs::path> before = Listing();
  for (const std::string& typed :
       {std::string("data.bin"), "C:" + FolderForm() + "\\WORK\\DATA.BIN"}) {
    SCOPED_TRACE(typed);
    const ProgramResult result = View("work", NameAndKeys(typed, 0));
    EXPECT_EQ(result.output, kStartLine + Prompted(typed) + Pages(1));
    EXPECT_EQ(FirstPageShown(), FirstBlockShown(FileContents(2)));
    EXPECT_EQ(Listing(), before) << "nothing is created";
  }
}

TEST_F(LongNamesTest, FileArgumentIsTypedAtThePrompt) {
  const fs::path inside = Write("work/sub dir/some long name.bin", FileContents(1));
  const fs::path outside = Write("data/outside data.dat", FileContents(2));
  Write("work/standard.nam", "");
  const std::set<fs::path> before = Listing();
  const std::string outside_name = "C:" + FolderForm() + "\\DATA\\OUTSID~1.DAT";

  const struct {
    std::string file;
    std::string typed;
    int block;  // which of the distinct blocks it holds
  } cases[] = {
      {"sub dir/some long name.bin", "SUBDIR~1\\SOMELO~1.BIN", 1},
      {inside.string(), "SUBDIR~1\\SOMELO~1.BIN", 1},
      {"../data/outside data.dat", outside_name, 2},
      {outside.string(), outside_name, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The page keys still come from standard input.
    const ProgramResult result = View("work", std::string(58, ' '), {c.file});
    EXPECT_EQ(result.output, WholeViewing(c.typed));
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(FirstPageShown(), FirstBlockShown(FileContents(c.block)));
    EXPECT_EQ(Listing(), before) << "nothing is created";
  }
}

TEST_F(LongNamesTest, FileArgumentThatCannotBeTypedIsRefused) {
  Write("work/standard.nam", "");
  Write("work/nul.txt", "");  // DOS's null device in every directory
  fs::path deep = "work";
  for (int i = 0; i < 13; ++i) deep /= "abcdefgh";
  Write(deep / "x.bin", "");
  const std::set<fs::path> before = Listing();

  const struct {
    std::string file;
    std::string said;
  } cases[] = {
      {"missing.bin", "kelto: cannot view 'missing.bin': No such file or directory\n"},
      {"sub dir/missing", "kelto: cannot view 'sub dir/missing': No such file or directory\n"},
      {"nul.txt", "kelto: cannot view 'nul.txt': its DOS name NUL.TXT does not reach it\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ProgramResult result = View("work", std::string(58, ' '), {c.file});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.said);
    EXPECT_EQ(Listing(), before) << "nothing is created";
  }
  const ProgramResult too_long =
      View("work", std::string(58, ' '), {fs::relative(deep / "x.bin", "work").string()});
  EXPECT_EQ(too_long.exit_code, 2);
  EXPECT_EQ(too_long.output, "");
  EXPECT_NE(too_long.errors.find("longer than the 129 characters DOS allows"), std::string::npos)
      << too_long.errors;
  EXPECT_EQ(Listing(), before);
}

// Bytes 12 and on of block `block` of a file with `content`, as its page shows them.
std::vector<int> BlockShown(const std::string& content, int block) {
  std::vector<int> bytes;
  for (size_t i = 12; i <= kPageSize; ++i) {
    const size_t at = static_cast<size_t>(block - 1) * kPageSize + i - 1;
    bytes.push_back(at < content.size() ? static_cast<uint8_t>(content[at]) : 0);
  }
  return bytes;
}

// Twelve blocks that no other number's blocks equal.
std::string Blocks(int number) {
  std::string bytes(12 * kPageSize, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>((i + 1) * static_cast<size_t>(2 * number + 1) + i / kPageSize);
  }
  return bytes;
}

// In a folder of many names the drive keeps what it learnt; every change between two pages is
// seen at the second: the file replaced, renamed away, another created before it and deleted
// again, its bytes written anew, and a file renamed back once the folder has been still a while.
TEST_F(LongNamesTest, ChangesBetweenPagesInALargeFolderAreSeen) {
  const fs::path big = folder_.path() / "big";
  fs::create_directory(big);
  for (int i = 1; i < 20'000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, i % 2 == 0 ? "holiday trip %05d.jpg" : "n%05d.dat", i);
    std::ofstream(big / name);
  }
  Write("big/standard.nam", "");
  Write("big/holiday photo.jpg", Blocks(1));
  Write("big/holiday trip 00000.jpg", Blocks(2));
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(big / name, std::ios::binary) << bytes;
  };
  const auto still = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
  const struct {
    std::function<void()> change;  // after the page before
    int shows;                     // the Blocks number its page shows
  } pages[] = {
      {[] {}, 1},
      {[&] {
         write("new.tmp", Blocks(3));
         fs::rename(big / "new.tmp", big / "holiday photo.jpg");
       },
       3},
      {[&] { fs::rename(big / "holiday photo.jpg", big / "zz photo.jpg"); }, 2},
      {[&] { write("holiday album.jpg", Blocks(4)); }, 4},
      {[&] { fs::remove(big / "holiday album.jpg"); }, 2},
      {still, 2},
      {still, 2},
      {[&] { write("holiday trip 00000.jpg", Blocks(5)); }, 5},
      {[&] {
         still();
         fs::rename(big / "zz photo.jpg", big / "holiday photo.jpg");
       },
       3},
  };
  const fs::path shots = shots_.path();
  RunningProgram program(big, {.arguments = {"--display=none", "--screenshots=" + shots.string()}});
  program.WriteInput("HOLIDA~1.JPG\r");
  for (int page = 1; page <= static_cast<int>(std::size(pages)); ++page) {
    pages[page - 1].change();
    if (page > 1) program.WriteInput("k");
    ASSERT_TRUE(program.AwaitOutput(kStartLine + Prompted("HOLIDA~1.JPG") + Pages(page)));
  }
  program.WriteInput(std::string(58 - (std::size(pages) - 1), 'k'));
  const ProgramResult result = program.Wait();
  EXPECT_EQ(result.output, WholeViewing("HOLIDA~1.JPG"));
  for (int page = 1; page <= static_cast<int>(std::size(pages)); ++page) {
    SCOPED_TRACE(page);
    char picture[32];
    std::snprintf(picture, sizeof picture, "page-%02d.png", page);
    EXPECT_EQ(BytesShown(shots / picture), BlockShown(Blocks(pages[page - 1].shows), page));
  }
}

}  // namespace
}  // namespace kelto::testing
