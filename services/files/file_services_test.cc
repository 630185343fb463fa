/*
 * Runs FileServices over a file tree in memory and checks how names are opened, read at a position
 * and closed, which error number a failure raises and what the file's record then holds. Calls
 * pass through a scripted drive that notes the accesses asked for and refuses what the test has
 * switched off, before handing the rest to the memory drive. The fixture turns a raised RunError
 * into its number, so that an error is compared like a value. Tree, drive and open files last for
 * one test, and within it the refusals and open numbers carry over from one statement to the next.
 */
#include "services/files/file_services.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "services/files/host_dos_form.h"
#include "services/files/memory_dos_drive.h"
#include "services/run_error.h"

namespace kelto {
namespace {

// Stands for a length left out: a binary open then records 1 and an input open 512, while 0 and -2
// are refused with error 5.
constexpr Int16 kDefaultLength = -1;
constexpr Int16 kInput = 1;
constexpr Int16 kBinary = 32;

// The drive over a tree in memory, with accesses and calls refused where a test says so.
class ScriptedDrive final : public DosDrive {
 public:
  uint8_t MajorVersion() const override { return version; }
  char CurrentDrive() const override { return host_.CurrentDrive(); }
  std::optional<std::string> CurrentDirectory(char drive) const override {
    return host_.CurrentDirectory(drive);
  }
  DosResult<int> Open(const std::string& path, Access access) override {
    // Noted before the refusal is decided, so `opens` holds the failed attempts as well as the one
    // that succeeds.
    opens.push_back(access);
    if (refused.contains(access)) return {-1, refusal};
    return host_.Open(path, access);
  }
  DosStatus CreateEmpty(const std::string& path) override {
    // The memory drive is not asked, so a scripted failure leaves no file in the tree.
    if (create_failure) return *create_failure;
    return host_.CreateEmpty(path);
  }
  DosStatus Close(int handle) override {
    // The host handle is closed even when a failure is to be reported: only the status differs.
    const DosStatus closed = host_.Close(handle);
    if (close_fails) return {DosErrorCode::kInvalidHandle};
    return closed;
  }
  DosResult<DeviceInformation> GetDeviceInformation(int handle) override {
    return host_.GetDeviceInformation(handle);
  }
  DosStatus SetRawMode(int handle) override {
    if (raw_mode_fails) return {DosErrorCode::kGeneralFailure};
    return host_.SetRawMode(handle);
  }
  DosStatus Seek(int handle, uint64_t offset) override { return host_.Seek(handle, offset); }
  DosResult<size_t> Read(int handle, std::span<char> bytes) override {
    return host_.Read(handle, bytes);
  }
  std::optional<HostError> TakeHostError() override { return host_.TakeHostError(); }

  MemoryDosDrive& host() { return host_; }

  // Tests lower this to 2 to reach the rules for a DOS without extended errors.
  uint8_t version = 5;
  std::set<Access> refused;
  // What each access in `refused` gets: the DOS error code, then the extended error.
  DosStatus refusal{DosErrorCode::kAccessDenied, 5};
  std::optional<DosStatus> create_failure;
  bool raw_mode_fails = false;
  bool close_fails = false;
  // Grows over the whole test, so a test that compares it makes a single open.
  std::vector<Access> opens;

 private:
  MemoryDosDrive host_;
};

// Runs `step` and gives the number of the error it raised, 0 for none.
template <typename Step>
int ErrorOf(Step step) {
  // An exception of another type passes through and fails the test.
  try {
    step();
    return 0;
  } catch (const RunError& error) {
    return error.id();
  }
}

// A folder of a tree in memory that is the working directory, with the host's devices beside it.
class FileServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder's name is longer than eight characters and holds a space, so its DOS form is an
    // alias, LONGFO~1.
    tree().Add(kFolder, HostKind::kDirectory);
    tree().Add("/dev/zero", HostKind::kCharacterDevice);
    tree().Add("/dev/null", HostKind::kCharacterDevice);
    tree().SetWorkingDirectory(kFolder);
  }
  void TearDown() override { files_.CloseAllFiles({}); }

  MemoryDirectories& tree() { return drive_.host().tree(); }
  MemoryDirectories::Node& Write(const std::string& name, const std::string& bytes) {
    return tree().Add(Path(name), HostKind::kRegular, bytes);
  }
  // An absolute name stays as it is. `name` must not be empty, as front() needs a character.
  static std::string Path(const std::string& name) {
    return name.front() == '/' ? name : std::string(kFolder) + "/" + name;
  }
  bool Exists(const std::string& name) { return tree().Find(Path(name)) != nullptr; }
  // The file must exist: the node is used without a check.
  std::string Contents(const std::string& name) { return tree().Find(Path(name))->contents; }
  // The host path and access of file number `number`.
  std::string PathOf(int number) { return drive_.host().OpenedAs(Find(number)->handle)->first; }
  // `number` must be open, or there is no record to take the handle from.
  Access AccessOf(int number) { return drive_.host().OpenedAs(Find(number)->handle)->second; }
  const FileRecord* Find(int number) { return files_.Find(number); }

  int Open(const std::string& name, Int16 number = 1, Int16 mode = kBinary,
           Int16 length = kDefaultLength) {
    return ErrorOf([&] { files_.OpenFile(name, number, length, mode); });
  }
  std::string Read(Int16 number, int32_t position, size_t size) {
    // Filled with blanks, so that zero bytes in the result are known to come from ReadAt and not
    // from the setup.
    std::string target(size, ' ');
    files_.ReadAt(number, position, target, 0);
    return target;
  }
  // Names are given relative to kFolder, so `directory` must be that folder or lie below it.
  // Directories are listed beside their contents: "dir" and "dir/inner.txt" both appear.
  std::set<std::string> Listing(const std::string& directory = kFolder) {
    std::set<std::string> names;
    for (const std::string& name : tree().List(directory).value_or(std::vector<std::string>{})) {
      const std::string path = directory + "/" + name;
      names.insert(path.substr(std::string(kFolder).size() + 1));
      if (tree().Find(path)->kind == HostKind::kDirectory) names.merge(Listing(path));
    }
    return names;
  }

  static constexpr char kFolder[] = "/work/long folder";
  ScriptedDrive drive_;
  // Declared after `drive_`, which it refers to: members are built in this order and destroyed in
  // the reverse one.
  FileServices files_{drive_};
};

TEST_F(FileServicesTest, TypedNamesInBinaryMode) {
  Write("data.bin", "data");
  Write("MiXeD.BiN", "mixed");
  Write("Same.txt", "1");
  Write("SAME.TXT", "2");
  Write("same.txt", "3");
  Write("plain", "plain");
  Write("dir/inner.txt", "inner");
  const std::set<std::string> before = Listing();

  struct Case {
    std::string name;
    int error;         // 0: opens
    std::string file;  // the host file it opens, below the folder or absolute
  };
  // One backslash and ten parts of 12 characters make 121. With "abcdefg" that is 128, and 130
  // once "C:" stands in front, which is one too many; "abcdef" gives 129 and passes the length
  // check.
  std::string long_path = "\\";
  for (int i = 0; i < 10; ++i) long_path += "abcdefgh.ij\\";
  // A name of ten letters without a dot is split after the eighth, so "abcdefghij" makes
  // abcdefgh.ij, whereas "longfilename.txt", with a dot of its own, is refused.
  const std::vector<Case> cases = {
      {"data.bin", 0, "data.bin"},
      {"DATA.BIN", 0, "data.bin"},
      {"mixed.bin", 0, "MiXeD.BiN"},
      {"same.txt", 0, "same.txt"},  // the exact match
      {"sAME.txt", 0, "SAME.TXT"},  // else the first in byte order
      {"plain.", 0, "plain"},
      {"DIR\\Inner.txt", 0, "dir/inner.txt"},
      {"dir/../data.bin", 0, "data.bin"},
      {"c:data.bin", 0, "data.bin"},
      {"new.bin", 0, "new.bin"},
      {"NeW.Two", 0, "NeW.Two"},
      {"abcdefghij", 0, "abcdefgh.ij"},
      {"dir\\made", 0, "dir/made"},
      {"/dev/zero", 0, "/dev/zero"},
      {"\\DEV\\NULL", 0, "/dev/null"},
      {"nul.txt", 0, "/dev/null"},  // DOS's own device, not a file of that name
      {"", 52, ""},
      {"longfilename.txt", 64, ""},
      {"a*b", 64, ""},
      {"dir\\x?", 64, ""},
      {"a+b", 64, ""},
      {"a,b", 64, ""},
      {"a:b", 68, ""},
      {"\\..", 64, ""},
      {"..\\..\\..\\..\\..\\..\\..\\..", 64, ""},
      {long_path + "abcdefg", 64, ""},  // 130 characters
      {long_path + "abcdef", 76, ""},   // 129: shaped, but no such directory
      {"dir", 75, ""},
      {"dir\\", 75, ""},
      {"c:", 75, ""},
      {"\\", 75, ""},
      {"missing\\x", 76, ""},
      {"data.bin\\x", 76, ""},
      {"dir\\\\x", 76, ""},
      {"SCRN:", 54, ""},
      {"kybd:", 54, ""},
      {"Cons:", 54, ""},
      {"LPT3:", 54, ""},
      {"COM1:9600,N,8,1", 68, ""},
      {"PIPE:", 68, ""},
      {"pipe:x", 68, ""},
      {"d:x", 68, ""},
      {"d:\\x", 68, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops the test at the first wrong case, since the steps below need number 1 to be open or
    // free as the case says.
    ASSERT_EQ(Open(c.name), c.error);
    if (c.error != 0) {
      EXPECT_EQ(files_.open_count(), 0u);
      continue;
    }
    EXPECT_EQ(PathOf(1), Path(c.file));
    // Frees number 1 for the next case, which would otherwise raise 55.
    files_.CloseAllFiles({});
  }

  // Nothing but the empty files of the missing names was written.
  std::set<std::string> expected = before;
  // A created file keeps the typed case on the host, as NeW.Two shows, although the record holds
  // the upper case form.
  expected.insert({"new.bin", "NeW.Two", "abcdefgh.ij", "dir/made"});
  EXPECT_EQ(Listing(), expected);
  for (const char* made : {"new.bin", "NeW.Two", "abcdefgh.ij", "dir/made"}) {
    EXPECT_EQ(Contents(made), "") << made;
  }
  EXPECT_EQ(Contents("data.bin"), "data");
}

TEST_F(FileServicesTest, RecordOfABinaryOpen) {
  Write("data.bin", "data");
  ASSERT_EQ(Open("Data.bin", 7), 0);
  const FileRecord* record = files_.Find(7);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->mode, 32);
  EXPECT_EQ(record->device, 0);
  // Compared as a whole, so a further flag set on a disk file would fail here.
  EXPECT_EQ(record->flags, file_flag::kNotAtEnd);
  EXPECT_EQ(record->record_length, 1);
  EXPECT_EQ(record->position, 0u);
  // As shaped: upper case, below the DOS form of the working directory.
  EXPECT_EQ(record->path, "C:\\WORK\\LONGFO~1\\DATA.BIN");
  // The first attempt succeeded, so no narrower access was tried.
  EXPECT_EQ(drive_.opens, std::vector<Access>{Access::kReadWrite});
  EXPECT_EQ(AccessOf(7), Access::kReadWrite);
}

TEST_F(FileServicesTest, CurrentDirectoryStaysWhereItWasWhenAParentGainsANameBeforeIt) {
  Write("long directory b/data.bin", "b");
  tree().SetWorkingDirectory(Path("long directory b"));
  ASSERT_EQ(Open("data.bin"), 0);  // the working directory is read here: ...\LONGDI~1
  files_.CloseAllFiles({});
  // Now LONGDI~1 is the new directory, and the working directory's own alias is LONGDI~2.
  tree().Add(Path("long directory a"), HostKind::kDirectory);
  ASSERT_EQ(Open("data.bin"), 0);
  EXPECT_EQ(Read(1, 1, 1), "b");
  files_.CloseAllFiles({});
  // Typed from the root, the path goes through the aliases as they are now.
  ASSERT_EQ(Open("C:\\WORK\\LONGFO~1\\LONGDI~2\\DATA.BIN"), 0);
  EXPECT_EQ(Read(1, 1, 1), "b");
  // An open that went through the alias LONGDI~1 would have found no data.bin in this directory
  // and created an empty one.
  EXPECT_EQ(tree().List(Path("long directory a")), std::vector<std::string>{});
}

TEST_F(FileServicesTest, SequentialInputNeverCreates) {
  Write("standard.nam", "");
  Write("dir/x", "");
  EXPECT_EQ(Open("standard.nam", 2, kInput), 0);
  EXPECT_EQ(AccessOf(2), Access::kReadOnly);
  EXPECT_EQ(files_.Find(2)->record_length, 512);
  EXPECT_EQ(Open("missing.nam", 3, kInput), 53);
  // A missing directory gives 76, a missing file in an existing directory 53.
  EXPECT_EQ(Open("nodir\\x", 3, kInput), 76);
  EXPECT_EQ(Open("dir", 3, kInput), 75);
  EXPECT_EQ(Open("a?", 3, kInput), 64);
  EXPECT_FALSE(Exists("missing.nam"));
  EXPECT_EQ(Open("dir\\x", 4, kInput, 100), 0);
  // Input mode keeps the length it is given, unlike binary mode, which records 1 even for 128.
  EXPECT_EQ(files_.Find(4)->record_length, 100);
}

TEST_F(FileServicesTest, StepsOfTheOpenInTheirOrder) {
  Write("data.bin", "data");
  EXPECT_EQ(Open("a+b", 0), 64);  // the name before the number
  // The values just outside the range: 255 is accepted below, 256 is not.
  for (const int number : {0, -1, -2, 256}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(Open("data.bin", Int16(static_cast<int16_t>(number))), 52);
  }
  EXPECT_EQ(Open("SCRN:", 0), 52);  // a device name is a name too
  EXPECT_EQ(Open("data.bin", 255), 0);
  EXPECT_EQ(Open("data.bin", 1), 0);  // the same file twice is allowed
  // The number in use is noticed before the drive is asked to create anything, as the next line
  // confirms.
  EXPECT_EQ(Open("other.bin", 1), 55);
  EXPECT_FALSE(Exists("other.bin"));
  EXPECT_EQ(Open("data.bin", 2, kBinary, 0), 5);
  EXPECT_EQ(Open("data.bin", 2, kBinary, -2), 5);
  EXPECT_EQ(Open("SCRN:", 2, kBinary, 0), 5);  // before the device's mode check
  EXPECT_EQ(Open("data.bin", 2, kBinary, 128), 0);
  EXPECT_EQ(files_.Find(2)->record_length, 1);  // binary mode counts bytes whatever is passed
  EXPECT_EQ(Open("data.bin", 3, Int16(0x0100 | 32)), 0);
  // Under version 5 the same mode has just opened number 3. Under version 2 it raises 73, and does
  // so even for an empty name, so this check comes before that of the name.
  drive_.version = 2;
  EXPECT_EQ(Open("data.bin", 4, Int16(0x0100 | 32)), 73);
  EXPECT_EQ(Open("", 4, Int16(0x0100 | 32)), 73);
  // Numbers 255, 1, 2 and 3; none of the failed opens left a record.
  EXPECT_EQ(files_.open_count(), 4u);
}

TEST_F(FileServicesTest, OtherModesOpenNothing) {
  Write("data.bin", "data");
  // Neither an existing nor a new name gets as far as the drive, so the mode is refused before a
  // file could be created or emptied.
  for (const int mode : {2, 4, 8, 0, 3}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(Open("data.bin", 1, Int16(static_cast<int16_t>(mode))), 54);
    EXPECT_EQ(Open("new.out", 1, Int16(static_cast<int16_t>(mode))), 54);
  }
  // In binary mode the device names raise 54; here the mode fits the device and the open fails one
  // step later.
  EXPECT_EQ(Open("KYBD:", 1, kInput), 68);  // accepted, but no such device here
  EXPECT_EQ(Open("SCRN:", 1, Int16(2)), 68);
  EXPECT_EQ(Contents("data.bin"), "data");
  EXPECT_FALSE(Exists("new.out"));
}

TEST_F(FileServicesTest, ReadOnlyFileOpensReadOnlyAfterTwoRefusals) {
  Write("readonly.bin", "read me").writable = false;
  ASSERT_EQ(Open("readonly.bin"), 0);
  EXPECT_EQ(drive_.opens,
            (std::vector<Access>{Access::kReadWrite, Access::kWriteOnly, Access::kReadOnly}));
  EXPECT_EQ(AccessOf(1), Access::kReadOnly);
  // Seven bytes are in the file and ten are asked for, so three zero bytes follow. The length 10
  // is passed because a literal alone would end at its first zero byte.
  EXPECT_EQ(Read(1, 1, 10), std::string("read me\0\0\0", 10));
}
TEST_F(FileServicesTest, RefusedEverywhereIsAccessErrorOrPermissionDenied) {
  Write("locked.bin", "x");
  drive_.refused = {Access::kReadWrite, Access::kWriteOnly, Access::kReadOnly};
  EXPECT_EQ(Open("locked.bin"), 75);
  // The DOS error code is still access denied; the extended error alone turns 75 into 70.
  drive_.refusal.extended = extended_error::kSharingViolation;
  EXPECT_EQ(Open("locked.bin"), 70);
  EXPECT_EQ(Open("locked.bin", 2, kInput), 70);
  // The sharing violation is still set in `refusal` but no longer counts.
  drive_.version = 2;  // no extended error below DOS 3
  EXPECT_EQ(Open("locked.bin"), 75);
  // Write-only access would be granted here, yet the open fails: too many open files ends the
  // attempts, while access denied goes on to the next access.
  drive_.refused = {Access::kReadWrite};
  drive_.refusal = {DosErrorCode::kTooManyOpenFiles};
  EXPECT_EQ(Open("locked.bin"), 75);
  // Sequential input asks for read-only access at once and so never meets the refusal.
  EXPECT_EQ(Open("locked.bin", 2, kInput), 0);
  EXPECT_EQ(files_.open_count(), 1u);
}

TEST_F(FileServicesTest, UnreadableFile) {
  MemoryDirectories::Node& secret = Write("secret.bin", "x");
  secret.readable = secret.writable = false;
  EXPECT_EQ(Open("secret.bin"), 75);
  EXPECT_EQ(Open("secret.bin", 1, kInput), 75);
  const std::optional<HostFailure>& failure = files_.last_failure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->host.error, EACCES);
  EXPECT_EQ(failure->host.path, Path("secret.bin"));
}

TEST_F(FileServicesTest, FolderThatTakesNoNewFile) {
  // The name is simply missing, so the open goes on to create it and fails there.
  tree().Find(kFolder)->writable = false;
  EXPECT_EQ(Open("new.bin"), 75);
  EXPECT_FALSE(Exists("new.bin"));
}
TEST_F(FileServicesTest, WriteOnlyAccessOpensButCannotBeRead) {
  Write("data.bin", "data");
  // Refused with access denied, the open falls back to write-only, which the drive grants, and the
  // lack of read access shows at the first read.
  drive_.refused = {Access::kReadWrite};
  ASSERT_EQ(Open("data.bin"), 0);
  std::string target(4, ' ');
  EXPECT_EQ(ErrorOf([&] { files_.ReadAt(1, 1, target, 0); }), 75);
  EXPECT_TRUE(files_.IsOpen(1));  // a failed read leaves the file open
  EXPECT_EQ(Contents("data.bin"), "data");
}

TEST_F(FileServicesTest, FailedCreate) {
  // The same status is used again under version 2 below: it gives 75 here and 67 there, where no
  // extended error can tell the cases apart.
  drive_.create_failure = DosStatus{DosErrorCode::kAccessDenied, 5};
  EXPECT_EQ(Open("new.bin"), 75);
  drive_.create_failure =
      DosStatus{DosErrorCode::kAccessDenied, extended_error::kCannotMakeDirectoryEntry};
  EXPECT_EQ(Open("new.bin"), 67);
  drive_.create_failure = DosStatus{DosErrorCode::kFileNotFound};
  EXPECT_EQ(Open("new.bin"), 53);
  drive_.create_failure = DosStatus{DosErrorCode::kPathNotFound};
  EXPECT_EQ(Open("new.bin"), 75);
  // Without extended errors, access denied on a create is reported as 67.
  drive_.version = 2;
  drive_.create_failure = DosStatus{DosErrorCode::kAccessDenied, 5};
  EXPECT_EQ(Open("new.bin"), 67);
  EXPECT_EQ(files_.open_count(), 0u);
  EXPECT_FALSE(Exists("new.bin"));
}

TEST_F(FileServicesTest, FailureKeepsWhatTheHostSaid) {
  tree().Add(Path("adir"), HostKind::kDirectory);
  const struct {
    std::string name;
    Int16 mode;
    int number;
    int host_error;
    // The first component that failed, not the whole path: for nodir\x.bin it is nodir. Names
    // refused by their shape never reach the host and leave error 0 and an empty path.
    std::string host_path;
  } cases[] = {
      {"adir", kBinary, 75, EISDIR, Path("adir")},
      {"missing.nam", kInput, 53, ENOENT, Path("missing.nam")},
      {"nodir\\x.bin", kBinary, 76, ENOENT, Path("nodir")},
      {"adir\\x.bin\\y", kBinary, 76, ENOENT, Path("adir/x.bin")},
      {"a?b", kBinary, 64, 0, ""},
      {"", kBinary, 52, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Open(c.name, 1, c.mode), c.number);
    const std::optional<HostFailure>& failure = files_.last_failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->subject, HostFailure::Subject::kFile);
    EXPECT_EQ(failure->name, c.name);
    EXPECT_EQ(failure->number, c.number);
    EXPECT_EQ(failure->host.error, c.host_error);
    EXPECT_EQ(failure->host.path, c.host_path);
  }
}

TEST_F(FileServicesTest, ReadAtPositions) {
  std::string page(572, '\0');
  // Since 7 is odd, the values repeat only after 256 bytes, so a read from a slightly wrong offset
  // gives different bytes.
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<char>(i * 7 + 1);
  Write("page.bin", page);
  Write("short.bin", std::string(100, 'x'));
  ASSERT_EQ(Open("page.bin", 1), 0);
  ASSERT_EQ(Open("short.bin", 2), 0);

  EXPECT_EQ(ErrorOf([&] { Read(9, 0, 572); }), 63);  // before the number is looked up
  EXPECT_EQ(ErrorOf([&] { Read(1, -5, 572); }), 63);
  EXPECT_EQ(ErrorOf([&] { Read(9, 1, 572); }), 52);

  EXPECT_EQ(Read(1, 1, 572), page);
  // Reading exactly up to the last byte does not count as reaching the end; a read that comes up
  // short does, as the next one shows.
  EXPECT_TRUE(files_.Find(1)->not_at_end());
  EXPECT_EQ(files_.Find(1)->position, 572u);
  EXPECT_EQ(Read(1, 573, 572), std::string(572, '\0'));
  EXPECT_FALSE(files_.Find(1)->not_at_end());
  // Positions count from 1: position 5 is offset 4, and three bytes on the record stands at 7.
  EXPECT_EQ(Read(1, 5, 3), page.substr(4, 3));
  EXPECT_EQ(files_.Find(1)->position, 7u);

  EXPECT_EQ(Read(2, 1, 572), std::string(100, 'x') + std::string(472, '\0'));
  // Moves by the bytes received, not by the 572 asked for.
  EXPECT_EQ(files_.Find(2)->position, 100u);
  EXPECT_EQ(Read(2, 32000 * 572, 572), std::string(572, '\0'));

  std::string empty;
  files_.ReadAt(2, 50, empty, 0);  // nothing happens at all
  // Still the offset 18303999 of the read before; had the empty read sought, it would be 49.
  EXPECT_EQ(files_.Find(2)->position, static_cast<uint32_t>(32000 * 572 - 1));
  EXPECT_TRUE(empty.empty());
}

TEST_F(FileServicesTest, ReadAtNeedsBinaryMode) {
  Write("standard.nam", "abc");
  ASSERT_EQ(Open("standard.nam", 2, kInput), 0);
  EXPECT_EQ(ErrorOf([&] { Read(2, 1, 3); }), 54);
}

TEST_F(FileServicesTest, CloseAllFiles) {
  files_.CloseAllFiles({});  // nothing open: nothing happens
  Write("a", "");
  ASSERT_EQ(Open("a", 1), 0);
  ASSERT_EQ(Open("a", 2), 0);
  ASSERT_EQ(Open("a", 3), 0);
  // A list closes the numbers in it; an empty list closes whatever is open.
  const std::vector<Int16> listed = {Int16(2), Int16(9)};
  files_.CloseAllFiles(listed);  // 9 is not open: passed over
  EXPECT_FALSE(files_.IsOpen(2));
  EXPECT_EQ(files_.open_count(), 2u);
  files_.CloseAllFiles({});
  EXPECT_EQ(files_.open_count(), 0u);
}

TEST_F(FileServicesTest, FailedCloseReleasesTheRecordAndRaises) {
  Write("a", "");
  ASSERT_EQ(Open("a", 1), 0);
  ASSERT_EQ(Open("/dev/zero", 2), 0);
  drive_.close_fails = true;
  // The failure on number 1 ends the call after its record is released, so number 2 is still open
  // for the next call, which then raises the error of a device.
  EXPECT_EQ(ErrorOf([&] { files_.CloseAllFiles({}); }), 75);
  EXPECT_EQ(ErrorOf([&] { files_.CloseAllFiles({}); }), 57);  // a character device
  EXPECT_EQ(files_.open_count(), 0u);
  drive_.close_fails = false;
}

// A device or FIFO gives what one read brings, whatever the position; the rest of the string is
// zero bytes. It is only ever read: it is opened for reading alone.
TEST_F(FileServicesTest, CharacterDevicesReadWithoutSeeking) {
  tree().Add(Path("fifo"), HostKind::kFifo, "bits");
  // 600 bytes, so that a first read of 572 is filled and a second gets the 28 left over.
  tree().Add(Path("port"), HostKind::kCharacterDevice, std::string(600, 'p'));
  ASSERT_EQ(Open("FIFO", 1), 0);
  const FileRecord* fifo = files_.Find(1);
  EXPECT_TRUE(fifo->character_device());
  EXPECT_EQ(fifo->flags & (file_flag::kConsoleInput | file_flag::kConsoleOutput), 0);
  EXPECT_EQ(AccessOf(1), Access::kReadOnly);
  EXPECT_EQ(Read(1, 9999, 8), std::string("bits\0\0\0\0", 8));
  // Counted from the position asked for, although the device was not moved there.
  EXPECT_EQ(fifo->position, 9998u + 4u);
  EXPECT_FALSE(fifo->not_at_end());
  EXPECT_EQ(Read(1, 1, 4), std::string(4, '\0'));  // at its end: nothing more

  ASSERT_EQ(Open("port", 2), 0);
  EXPECT_EQ(Read(2, 30001, 572), std::string(572, 'p'));
  EXPECT_TRUE(files_.Find(2)->not_at_end());
  // Position 1 does not go back to the start: the reading continues where the last one stopped.
  EXPECT_EQ(Read(2, 1, 572), std::string(28, 'p') + std::string(544, '\0'));
}
TEST_F(FileServicesTest, TerminalIsTheConsoleAndRawWhileOpen) {
  tree().Add("/dev/pts/7", HostKind::kCharacterDevice, "key").terminal = true;
  ASSERT_EQ(Open("\\dev\\pts\\7", 1), 0);
  const FileRecord* record = files_.Find(1);
  EXPECT_TRUE(record->character_device());
  // One terminal serves as both console input and output, so both flags are expected.
  EXPECT_EQ(record->flags & (file_flag::kConsoleInput | file_flag::kConsoleOutput),
            file_flag::kConsoleInput | file_flag::kConsoleOutput);
  EXPECT_TRUE(drive_.host().IsRaw(record->handle));
  EXPECT_EQ(Read(1, 1, 4), std::string("key\0", 4));
}
TEST_F(FileServicesTest, DeviceThatRefusesRawModeIsNotLeftOpen) {
  drive_.raw_mode_fails = true;
  EXPECT_EQ(Open("/dev/zero", 1), 57);
  EXPECT_FALSE(files_.IsOpen(1));
  Write("disk.bin", "");
  // Raw mode is still set to fail, so this also shows that number 1 was freed and that a disk file
  // never asks for it.
  EXPECT_EQ(Open("disk.bin", 1), 0);  // nothing is set for a disk file
}

}  // namespace
}  // namespace kelto
