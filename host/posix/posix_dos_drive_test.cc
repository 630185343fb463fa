// The DOS drive on the real file system, for what only it shows: names that differ in case
// alone, aliases over a real folder, devices, FIFOs, terminals, links, and the permissions the
// host refuses (as an unprivileged user, in a child process when the tests run as root).
#include "host/posix/posix_dos_drive.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/posix/posix_directories.h"
#include "services/files/dos_names.h"
#include "services/files/file_services.h"
#include "services/files/host_dos_form.h"
#include "services/run_error.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

constexpr Int16 kDefaultLength = -1;
constexpr Int16 kInput = 1;
constexpr Int16 kBinary = 32;

ino_t InodeOf(const fs::path& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

ino_t InodeOfHandle(int handle) {
  struct stat status;
  return fstat(handle, &status) == 0 ? status.st_ino : 0;
}

int AccessModeOf(int handle) {
  return fcntl(handle, F_GETFL) & O_ACCMODE;
}

// Runs `step` and gives the number of the error it raised, 0 for none.
int ErrorOf(const std::function<void()>& step) {
  try {
    step();
    return 0;
  } catch (const RunError& error) {
    return error.id();
  }
}

// A temporary folder that is the drive's working directory; the test process's own working
// directory stays where it is.
class PosixDosDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A valid DOS name, so that its own short form never shifts with the aliases of the other
    // temporary folders that come and go beside it while tests run side by side.
    std::string pattern = (fs::temp_directory_path() / "KPXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    drive_.SetWorkingDirectory(
        WorkingDirectory{folder_.string(), DosFormOf(PosixDirectories(), folder_.string())});
  }
  void TearDown() override {
    files_.CloseAllFiles({});
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }

  void Write(const fs::path& name, const std::string& bytes) {
    fs::create_directories((folder_ / name).parent_path());
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  int Open(const std::string& name, Int16 number = 1, Int16 mode = kBinary) {
    return ErrorOf([&] { files_.OpenFile(name, number, kDefaultLength, mode); });
  }
  std::string Read(Int16 number, int32_t position, size_t size) {
    std::string target(size, ' ');
    files_.ReadAt(number, position, target, 0);
    return target;
  }
  int HandleOf(int number) const { return files_.Find(number)->handle; }

  // Runs `step` as the unprivileged user "nobody" in a child process when the tests run as
  // root (whom the host refuses nothing), else in this process; gives what `step` returned.
  int AsUnprivileged(const std::function<int()>& step) {
    if (geteuid() != 0) return step();
    fs::permissions(folder_,
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = fork();
    if (child == 0) {
      constexpr uid_t kNobody = 65534;
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(255);
      _exit(step());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 254;
  }

  fs::path folder_;
  PosixDosDrive drive_;
  FileServices files_{drive_};
};

TEST_F(PosixDosDriveTest, NamesDifferingInCaseAndAliasesOverARealFolder) {
  Write("data.bin", "data");
  Write("MiXeD.BiN", "mixed");
  Write("Same.txt", "1");
  Write("SAME.TXT", "2");
  Write("same.txt", "3");
  Write("long file name.text", "long");
  Write("long file name.texture", "longer");
  Write("Long Folder/inner file.bin", "inner");
  const struct {
    std::string name;
    std::string file;  // below the folder
  } cases[] = {
      {"DATA.BIN", "data.bin"},
      {"mixed.bin", "MiXeD.BiN"},
      {"same.txt", "same.txt"},  // the exact match
      {"sAME.txt", "SAME.TXT"},  // else the first in byte order
      {"longfi~1.tex", "long file name.text"},
      {"LONGFI~2.TEX", "long file name.texture"},
      {"longfo~1\\innerf~1.bin", "Long Folder/inner file.bin"},
      {"C:" + ("\\" + DosFormOf(PosixDirectories(), folder_.string())) + "\\LONGFI~1.TEX",
       "long file name.text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(c.name), 0);
    EXPECT_EQ(InodeOfHandle(HandleOf(1)), InodeOf(folder_ / c.file));
    files_.CloseAllFiles({});
  }
}

// A folder of 100,000 names: an alias and the upper-case name of a lower-case file reach the
// files that the aliases of all the names, sorted together, give; at the first look, and again
// from what the drive kept of the folder.
TEST_F(PosixDosDriveTest, AliasesAndCasesInAFolderOf100000Names) {
  constexpr size_t kNames = 100'000;
  const char* const words[] = {"holiday trip", "photo", "Photo", "report", "notes"};
  const char* const extensions[] = {"jpg", "txt", "JPG", "dat"};
  std::vector<std::string> names;
  for (size_t i = 0; i < kNames; ++i) {
    char name[64];
    if (i % 4 == 0) {
      std::snprintf(name, sizeof name, "f%06zu.bin", i);  // a valid name in lower case
    } else if (i % 4 == 1 && i < 400) {
      std::snprintf(name, sizeof name, "%s%03zu.txt", i % 8 == 1 ? "Twin" : "twin", i / 8);
    } else {
      // Long names in few groups of alias parts, the same parts in other letter cases.
      std::snprintf(name, sizeof name, "%s %06zu.%s", words[i % std::size(words)], i,
                    extensions[(i / std::size(words)) % std::size(extensions)]);
    }
    names.push_back(name);
    const int made = open((folder_ / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(made, 0);
    close(made);
  }
  const std::string folder_dos = "C:\\" + DosFormOf(PosixDirectories(), folder_.string()) + "\\";
  const std::vector<AliasedName> aliases = ShortAliases(names);
  ASSERT_GT(aliases.size(), kNames / 2);
  for (int look = 0; look < 2; ++look) {
    SCOPED_TRACE(look == 0 ? "the first look" : "from what was kept");
    for (size_t i = 0; i < aliases.size(); i += aliases.size() / 40) {
      SCOPED_TRACE(aliases[i].alias);
      EXPECT_EQ(drive_.HostPathOf(folder_dos + aliases[i].alias), folder_ / aliases[i].host_name);
    }
    for (const std::string name : {"f000004.bin", "f099996.bin"}) {
      std::string upper = name;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(drive_.HostPathOf(folder_dos + upper), folder_ / name);
    }
    // Names that differ in case alone: the first in byte order.
    EXPECT_EQ(drive_.HostPathOf(folder_dos + "TWIN000.TXT"), folder_ / "Twin000.txt");
  }
}

// A missing file is "File not found" where its folder is there, "Path not found" where the
// folder is missing or is a file; the host's own word goes with each.
TEST_F(PosixDosDriveTest, MissingFileOrMissingFolder) {
  Write("data.bin", "data");
  const struct {
    std::string name;
    int number;
    int host_error;
    fs::path host_path;
  } cases[] = {
      {"missing.nam", 53, ENOENT, folder_ / "missing.nam"},
      {"nodir\\x.nam", 76, ENOENT, folder_ / "nodir"},
      {"data.bin\\x.nam", 76, ENOTDIR, folder_ / "data.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Open(c.name, 1, kInput), c.number);
    ASSERT_TRUE(files_.last_failure());
    EXPECT_EQ(files_.last_failure()->host.error, c.host_error);
    EXPECT_EQ(files_.last_failure()->host.path, c.host_path.string());
  }
  EXPECT_FALSE(fs::exists(folder_ / "missing.nam"));
  // Binary mode makes the missing file, under its name as typed, and nothing else.
  EXPECT_EQ(Open("NeW.Bin"), 0);
  EXPECT_EQ(fs::file_size(folder_ / "NeW.Bin"), 0u);
  EXPECT_EQ(Open("nodir\\x.nam", 2), 76);
  EXPECT_FALSE(fs::exists(folder_ / "nodir"));
}

TEST_F(PosixDosDriveTest, CreatingNeverWritesThroughADanglingLink) {
  fs::create_symlink(folder_ / "target.bin", folder_ / "link.bin");
  EXPECT_EQ(Open("link.bin"), 53);
  EXPECT_FALSE(fs::exists(folder_ / "target.bin"));
}

TEST_F(PosixDosDriveTest, DevicesAreReadWithoutSeekingAndOnlyRead) {
  for (const char* name : {"/dev/zero", "\\DEV\\NULL", "nul.txt"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Open(name), 0);
    EXPECT_TRUE(files_.Find(1)->character_device());
    EXPECT_EQ(AccessModeOf(HandleOf(1)), O_RDONLY);
    files_.CloseAllFiles({});
  }
  ASSERT_EQ(Open("/dev/zero"), 0);
  EXPECT_EQ(Read(1, 30001, 572), std::string(572, '\0'));
  EXPECT_EQ(files_.Find(1)->position, 30000u + 572u);
  ASSERT_EQ(Open("nul", 2), 0);
  EXPECT_EQ(InodeOfHandle(HandleOf(2)), InodeOf("/dev/null"));
  EXPECT_EQ(Read(2, 1, 4), std::string(4, '\0'));
  EXPECT_FALSE(files_.Find(2)->not_at_end());
}

TEST_F(PosixDosDriveTest, FifoGivesWhatOneReadBringsAndEndsWithItsWriters) {
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  const int writer = open((folder_ / "fifo").c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "bits", 4), 4);
  ASSERT_EQ(Open("FIFO"), 0);
  EXPECT_TRUE(files_.Find(1)->character_device());
  EXPECT_EQ(AccessModeOf(HandleOf(1)), O_RDONLY);
  EXPECT_EQ(Read(1, 9999, 8), std::string("bits\0\0\0\0", 8));
  close(writer);
  // Once its writers are gone, a FIFO is at its end: the read gives zero bytes, not a wait.
  EXPECT_EQ(Read(1, 1, 4), std::string(4, '\0'));
}

TEST_F(PosixDosDriveTest, TerminalIsRawWhileOpenAndSetBackAtClose) {
  int controller = -1;
  int terminal = -1;
  char name[64];
  ASSERT_EQ(openpty(&controller, &terminal, name, nullptr, nullptr), 0);
  termios before;
  ASSERT_EQ(tcgetattr(terminal, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);

  ASSERT_EQ(Open(name), 0);
  EXPECT_EQ(files_.Find(1)->flags & (file_flag::kConsoleInput | file_flag::kConsoleOutput),
            file_flag::kConsoleInput | file_flag::kConsoleOutput);
  termios raw;
  ASSERT_EQ(tcgetattr(terminal, &raw), 0);
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));
  EXPECT_FALSE(raw.c_iflag & ICRNL);
  EXPECT_TRUE(raw.c_lflag & ISIG);  // the break key still reaches the program
  ASSERT_EQ(write(controller, "key\r", 4), 4);
  EXPECT_EQ(Read(1, 1, 5), std::string("key\r\0", 5));

  files_.CloseAllFiles({});
  termios after;
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  close(terminal);
  close(controller);
}

// What the host refuses an ordinary user: a file without read permission, write access to a
// read-only file (the open then falls through to read-only), a new file in a read-only folder.
TEST_F(PosixDosDriveTest, PermissionsTheHostRefuses) {
  Write("secret.bin", "x");
  Write("readonly.bin", "read me");
  fs::create_directory(folder_ / "shut");
  fs::permissions(folder_ / "secret.bin", fs::perms::none);
  fs::permissions(folder_ / "readonly.bin", fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(folder_ / "shut", fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  const auto as_user = [this](const std::function<int(FileServices&)>& step) {
    return AsUnprivileged([this, &step] {
      PosixDosDrive drive;
      drive.SetWorkingDirectory(
          WorkingDirectory{folder_.string(), DosFormOf(PosixDirectories(), folder_.string())});
      FileServices files(drive);
      return step(files);
    });
  };
  const auto open = [](FileServices& files, const char* name, Int16 mode) {
    return ErrorOf([&] { files.OpenFile(name, 1, kDefaultLength, mode); });
  };
  EXPECT_EQ(as_user([&](FileServices& files) { return open(files, "secret.bin", kBinary); }), 75);
  EXPECT_EQ(as_user([&](FileServices& files) { return open(files, "secret.bin", kInput); }), 75);
  EXPECT_EQ(as_user([&](FileServices& files) {
              const int error = open(files, "readonly.bin", kBinary);
              if (error != 0) return error;
              return AccessModeOf(files.Find(1)->handle) == O_RDONLY ? 0 : 1;
            }),
            0);
  EXPECT_EQ(as_user([&](FileServices& files) { return open(files, "shut\\new.bin", kBinary); }),
            75);
  EXPECT_FALSE(fs::exists(folder_ / "shut" / "new.bin"));
}

TEST_F(PosixDosDriveTest, ViewedFileIsNeverChanged) {
  Write("viewed.bin", std::string(1000, 'v'));
  const auto old_time = fs::last_write_time(folder_ / "viewed.bin") - std::chrono::hours(24);
  fs::last_write_time(folder_ / "viewed.bin", old_time);
  for (int block = 1; block <= 3; ++block) {
    ASSERT_EQ(Open("viewed.bin"), 0);
    Read(1, (block - 1) * 572 + 1, 572);
    files_.CloseAllFiles({});
  }
  EXPECT_EQ(fs::last_write_time(folder_ / "viewed.bin"), old_time);
  EXPECT_EQ(fs::file_size(folder_ / "viewed.bin"), 1000u);
}

}  // namespace
}  // namespace kelto
