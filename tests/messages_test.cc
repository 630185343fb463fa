// What the program tells a Linux user on standard error, end to end: every name it quotes is
// quoted so that no control code reaches the terminal, a FILE that cannot be viewed is refused
// before the start, the host's reason follows an end that the screen alone leaves unexplained,
// and an output that cannot be written is said once and ends with exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/text/shell_quoted.h"
#include "tests/expected_output.h"
#include "tests/program_run.h"
#include "tests/viewing_folder.h"

namespace kelto::testing {
namespace {

namespace fs = std::filesystem;

// A name that, written raw, would set the terminal's title, make it type its cursor position
// into the shell, write the clipboard, and act as C1 controls (CSI, NEL), raw and as UTF-8.
const std::string kHostileName =
    "x\x1b]0;PWNED\a-\x1b[6n-\x1b]52;c;cHduZWQ=\a-\x9b"
    "6n-\xc2\x9b"
    "6n-\x85";

// The bytes that a terminal takes as controls: C0 but the line end, DEL, and C1.
std::string ControlBytesIn(const std::string& text) {
  std::string found;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) {
      found += c;
    }
  }
  return found;
}

int LineCount(const std::string& text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

class MessagesTest : public ViewingFolderTest {
 protected:
  ProgramResult Run(const std::vector<std::string>& arguments, const std::string& input = "",
                    std::vector<std::string> environment = {}) const {
    return RunProgram(folder_.path(), input,
                      {.arguments = arguments, .environment = std::move(environment)});
  }
};

TEST_F(MessagesTest, EveryMessageQuotesItsNameWithoutAControlByte) {
  const struct {
    std::vector<std::string> arguments;
    const char* says;
    std::string named;  // what the message quotes
  } cases[] = {
      {{kHostileName}, "kelto: cannot view ", kHostileName},
      {{"data.bin", kHostileName}, "kelto: unexpected argument ", kHostileName},
      {{"--" + kHostileName}, "kelto: unrecognized option ", "--" + kHostileName},
      {{"--display=" + kHostileName}, "kelto: invalid display ", kHostileName},
      {{"--screenshots=data.bin/" + kHostileName},
       "kelto: cannot make the screenshot directory ",
       "data.bin/" + kHostileName},
      {{"--printer=missing/" + kHostileName}, "kelto: cannot print to ", "missing/" + kHostileName},
  };
  // In a UTF-8 locale valid characters are shown as they are; the C1 controls among them are
  // escaped all the same.
  for (const char* locale : {"C", "C.UTF-8"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(locale) + ": " + c.says);
      const std::set<std::string> before = Names(folder_.path());
      const ProgramResult result = Run(c.arguments, "", {std::string("LC_ALL=") + locale});
      EXPECT_EQ(result.exit_code, 2);
      EXPECT_EQ(result.output, "");
      EXPECT_TRUE(result.errors.starts_with(c.says)) << result.errors;
      EXPECT_EQ(ControlBytesIn(result.errors), "") << result.errors;
      EXPECT_NE(result.errors.find(ShellQuoted(c.named, Quoting::kAlways, false)),
                std::string::npos)
          << result.errors;
      EXPECT_EQ(Names(folder_.path()), before);
    }
  }
}

// A name typed at the prompt comes back in the line that tells why the viewing ended, as the
// line editor made it (Esc empties the answer typed so far).
TEST_F(MessagesTest, TypedNameComesBackQuotedInTheReason) {
  const ProgramResult result = Run({}, NameAndKeys(kHostileName, 58));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.output.ends_with(kEndOfFile));
  EXPECT_EQ(ControlBytesIn(result.errors), "") << result.errors;
  EXPECT_EQ(LineCount(result.errors), 1) << result.errors;
  EXPECT_NE(result.errors.find("'$'\\233''6n-'$'\\302\\233''6n-'$'\\205'"), std::string::npos)
      << result.errors;
}

TEST_F(MessagesTest, FileThatCannotBeViewedIsRefusedBeforeTheStart) {
  fs::create_directory(folder_.path() / "adir");
  ASSERT_EQ(mkfifo((folder_.path() / "fifo").c_str(), 0600), 0);
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (folder_.path() / "socket").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const struct {
    const char* file;
    const char* says;
  } cases[] = {
      {"adir", "kelto: cannot view 'adir': Is a directory\n"},
      {"fifo", "kelto: cannot view 'fifo': it is a FIFO, and kelto would wait for its data\n"},
      {"socket", "kelto: cannot view 'socket': it is a socket, which cannot be opened as a file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::set<std::string> before = Names(folder_.path());
    const ProgramResult result = Run({c.file}, std::string(58, 'k'));
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.says);
    EXPECT_EQ(Names(folder_.path()), before) << "nothing is created";
  }
  close(listening);
  // A device whose reads never wait is viewed.
  const ProgramResult zeros = Run({"/dev/zero"}, std::string(58, 'k'));
  EXPECT_EQ(zeros.exit_code, 0);
  EXPECT_EQ(zeros.errors, "");
  EXPECT_EQ(zeros.output, WholeViewing("C:\\DEV\\ZERO"));
}

TEST_F(MessagesTest, NoXServerAtTheDisplayIsSaidSoAndNotAsAMissingLibrary) {
  if (std::filesystem::exists("/tmp/.X11-unix/X64999")) GTEST_SKIP() << "a server at :64999";
  ProgramOptions options;
  options.arguments = {"--display=window"};
  options.environment = {"DISPLAY=:64999"};
  const ProgramResult result = RunProgram(folder_.path(), NameAndKeys("data.bin", 58), options);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.errors,
            "kelto: cannot open the window: no X server answers at DISPLAY=:64999 "
            "(--display=terminal or --display=none view without one)\n");
}

// As an ordinary user (root reads every file): a copy of the program in a folder that user can
// enter, run with that user's ids.
TEST_F(MessagesTest, UnreadableFileIsRefusedAndItsReasonTold) {
  std::vector<std::string> as_user;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to become nobody";
    as_user = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  }
  fs::permissions(folder_.path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  const fs::path program = folder_.path() / "kelto";
  fs::copy_file(ProgramPath(), program);
  folder_.Write("secret.bin", "secret");
  fs::permissions(folder_.path() / "secret.bin", fs::perms::owner_read | fs::perms::owner_write);
  if (geteuid() != 0) {
    // The owner is the user here: a file nobody may read.
    fs::permissions(folder_.path() / "secret.bin", fs::perms::none);
  }
  const std::set<std::string> before = Names(folder_.path());

  const ProgramOptions options{.program = program, .wrapper = as_user};
  ProgramOptions with_file = options;
  with_file.arguments = {"secret.bin"};
  const ProgramResult refused = RunProgram(folder_.path(), std::string(58, 'k'), with_file);
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.errors, "kelto: cannot view 'secret.bin': Permission denied\n");

  // Typed at the prompt: the viewing ends at its first page, and the reason follows.
  const ProgramResult typed = RunProgram(folder_.path(), NameAndKeys("secret.bin", 58), options);
  EXPECT_EQ(typed.exit_code, 0);
  EXPECT_EQ(typed.output, kStartLine + Prompted("secret.bin") + kEndOfFile);
  EXPECT_EQ(typed.errors, "kelto: 'secret.bin': Permission denied\n");
  EXPECT_EQ(Names(folder_.path()), before);
}

TEST_F(MessagesTest, ReasonFollowsAnEndThatTheScreenLeavesUnexplained) {
  fs::create_directory(folder_.path() / "adir");
  folder_.Write("holiday photo.jpg", "a picture");
  TemporaryDirectory bare;  // no standard.nam
  const struct {
    const char* what;
    fs::path folder;
    std::string input;
    std::string output;
    std::string errors;
  } cases[] = {
      {"missing companion", bare.path(), NameAndKeys("data.bin", 58),
       kStartLine + Prompted("data.bin") + Report("File not found", "1000:0040"),
       "kelto: standard.nam: not in the current directory (" + bare.path().string() +
           "); kelto opens it at the start\n"},
      {"a directory typed", folder_.path(), NameAndKeys("adir", 58),
       kStartLine + Prompted("adir") + kEndOfFile, "kelto: 'adir' is a directory\n"},
      {"no name typed", folder_.path(), NameAndKeys("", 58), kStartLine + Prompted("") + kEndOfFile,
       "kelto: no file name was given\n"},
      // A name that is no DOS name: its one rule, and the alias of the file it means.
      {"a long name typed", folder_.path(), NameAndKeys("holiday photo.jpg", 58),
       kStartLine + Prompted("holiday photo.jpg") + kEndOfFile,
       "kelto: 'holiday photo.jpg' is no DOS name: the part before the dot, 'holiday photo', is "
       "13 characters long, and DOS allows 8; type HOLIDA~1.JPG, the name DOS knows it by\n"},
      {"a wildcard typed", folder_.path(), NameAndKeys("*.bin", 58),
       kStartLine + Prompted("*.bin") + kEndOfFile,
       "kelto: '*.bin' is no DOS name: the wildcard '*' at place 1 stands for many names, and a "
       "file is opened by one\n"},
      {"input ended in the name", folder_.path(), "data",
       std::string(kStartLine) +
           "Enter File Name: " + Report("Input past end of file", "1000:0030"),
       "kelto: the standard input ended before the file name was complete (a name ends with "
       "CR)\n"},
      // Ends that the user asked for, or that the screen explains, need no word.
      {"a whole viewing", folder_.path(), NameAndKeys("data.bin", 58), WholeViewing("data.bin"),
       ""},
      {"the input ended at a page", folder_.path(), NameAndKeys("data.bin", 3),
       kStartLine + Prompted("data.bin") + Pages(4), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramResult result = RunProgram(c.folder, c.input);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, c.errors);
  }
}

// A file system filled up in a mount namespace of the run's own, so that nothing outside it
// sees the mount.
TEST_F(MessagesTest, OutputOnAFullFileSystemIsToldAndEndsWithExitCodeOne) {
  const fs::path mount_point = folder_.path() / "full";
  fs::create_directory(mount_point);
  std::vector<std::string> unshare = {"unshare", "--mount", "--propagation", "private"};
  if (geteuid() != 0) unshare.insert(unshare.begin() + 1, "--map-root-user");
  // 77: the namespace or the mount cannot be had here.
  const std::string script =
      "dir=$1; shift; mount -t tmpfs -o size=16k kelto-full \"$dir\" || exit 77; "
      "head -c 1048576 /dev/zero > \"$dir/filler\" 2>/dev/null; "
      "exec \"$0\" \"$@\" > \"$dir/out\"";
  std::vector<std::string> wrapper = unshare;
  wrapper.insert(wrapper.end(), {"/bin/sh", "-c", script});
  // The program goes in as $0, the mount point as $1, before the program's own arguments.
  const ProgramOptions options{.arguments = {mount_point.string()}, .wrapper = wrapper};
  const ProgramResult result = RunProgram(folder_.path(), NameAndKeys("data.bin", 58), options);
  if (result.exit_code == 77 || result.errors.starts_with("unshare:")) {
    GTEST_SKIP() << "no mount namespace here: " << result.errors;
  }
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.errors, "kelto: cannot write to standard output: No space left on device\n");
}

}  // namespace
}  // namespace kelto::testing

namespace kelto::testing {
namespace {

// A copy of the program whose twin, the program that loads the modules, cannot be run (no
// execute permission) in a folder whose name holds control bytes: the twin is named as what it
// is, and its path quoted as the others are.
TEST_F(MessagesTest, ATwinThatCannotStartIsNamedAndQuoted) {
  const fs::path twin = ProgramPath().parent_path() / "lib/kelto/kelto-with-modules";
  const fs::path module = ProgramPath().parent_path() / "lib/kelto/kelto-png.so";
  if (!fs::exists(twin) || !fs::exists(module)) GTEST_SKIP() << "a build that loads its modules";
  const fs::path copy = folder_.path() / kHostileName;
  fs::create_directories(copy / "lib/kelto");
  fs::copy_file(ProgramPath(), copy / "kelto");
  fs::copy_file(module, copy / "lib/kelto/kelto-png.so");
  fs::copy_file(twin, copy / "lib/kelto/kelto-with-modules");
  fs::permissions(copy / "lib/kelto/kelto-with-modules",
                  fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(folder_.path() / "shots");
  const ProgramResult result =
      RunProgram(folder_.path(), NameAndKeys("data.bin", 58),
                 {.arguments = {"--screenshots=shots"}, .program = copy / "kelto"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(result.errors.starts_with("kelto: cannot start the program that loads the modules: "))
      << result.errors;
  EXPECT_EQ(ControlBytesIn(result.errors), "") << result.errors;
  EXPECT_NE(result.errors.find("Permission denied"), std::string::npos) << result.errors;
}

}  // namespace
}  // namespace kelto::testing
