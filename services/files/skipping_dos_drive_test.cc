/*
 * Reads small memory files and a device through skipping drives and compares the bytes with those
 * expected after the skip. The tests cover skips from either end, a file that grows between opens,
 * a refused device and the facts of an open handle.
 */
#include "services/files/skipping_dos_drive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "services/files/memory_dos_drive.h"

namespace kelto {
namespace {

// What a read of `size` bytes at `offset` gives through the drive, as the viewer reads a block.
std::string ReadAt(DosDrive& drive, const std::string& path, uint64_t offset, size_t size) {
  // Each call opens and closes the file anew, so a skip from the end is worked out again every
  // time.
  const DosResult<int> handle = drive.Open(path, Access::kReadOnly);
  EXPECT_TRUE(handle.ok()) << path;
  if (!handle.ok()) return "refused";
  EXPECT_TRUE(drive.Seek(handle.value, offset).ok());
  std::string bytes(size, '\0');
  const DosResult<size_t> read = drive.Read(handle.value, bytes);
  EXPECT_TRUE(read.ok());
  // Cut to what was read, so a short read near the end compares as "89" and not with trailing zero
  // bytes.
  bytes.resize(read.value);
  EXPECT_TRUE(drive.Close(handle.value).ok());
  return bytes;
}

TEST(SkippingDosDriveTest, ADiskFileFromTheSkipOn) {
  MemoryDosDrive memory;
  memory.tree().Add("/digits", HostKind::kRegular, "0123456789");
  // Of ten digits, a skip of 4 from the end starts at 6, and offset 2 then reads "89" from 8. In
  // the last case the sum of skip and offset would wrap to 4 and read "4567"; held at the largest
  // offset, it reads nothing.
  const struct {
    ByteOffset skip;
    uint64_t offset;
    std::string read;
  } cases[] = {
      {{0, false}, 0, "0123"},        {{3, false}, 0, "3456"},    {{3, false}, 4, "789"},
      {{10, false}, 0, ""},           {{1u << 30, false}, 0, ""}, {{4, true}, 0, "6789"},
      {{4, true}, 2, "89"},           {{0, true}, 0, ""},         {{20, true}, 0, "0123"},
      {{~uint64_t{0}, false}, 5, ""},
  };
  for (const auto& c : cases) {
    SkippingDosDrive drive(memory, c.skip);
    EXPECT_EQ(ReadAt(drive, "C:\\DIGITS", c.offset, 4), c.read)
        << c.skip.bytes << (c.skip.from_end ? " from the end" : "") << " at " << c.offset;
  }
}

TEST(SkippingDosDriveTest, TheEndIsTakenAtEachOpen) {
  MemoryDosDrive memory;
  MemoryDirectories::Node& file = memory.tree().Add("/log", HostKind::kRegular, "abcdef");
  // One drive serves both reads, so the start must follow the file: 6 - 2 = 4 gives "ef", then 8 -
  // 2 = 6 gives "gh".
  SkippingDosDrive drive(memory, {2, true});
  EXPECT_EQ(ReadAt(drive, "C:\\LOG", 0, 4), "ef");
  file.contents = "abcdefgh";  // grown between pages
  EXPECT_EQ(ReadAt(drive, "C:\\LOG", 0, 4), "gh");
}

TEST(SkippingDosDriveTest, ADeviceDropsItsSkippedBytesOrCannotBeHadFromItsEnd) {
  MemoryDosDrive memory;
  memory.tree().Add("/dev/ttys0", HostKind::kCharacterDevice, "0123456789");
  SkippingDosDrive dropping(memory, {3, false});
  const DosResult<int> handle = dropping.Open("C:\\DEV\\TTYS0", Access::kReadOnly);
  ASSERT_TRUE(handle.ok());
  std::string bytes(4, '\0');
  // No Seek comes first: the read itself drops "012" and then fills all four bytes.
  EXPECT_EQ(dropping.Read(handle.value, bytes).value, 4u);
  EXPECT_EQ(bytes, "3456");
  EXPECT_EQ(dropping.FactsOf(handle.value)->first, 3u);
  dropping.Close(handle.value);

  SkippingDosDrive from_end(memory, {1, true});
  EXPECT_TRUE(
      from_end.Open("C:\\DEV\\TTYS0", Access::kReadOnly).status.Is(DosErrorCode::kAccessDenied));
  const std::optional<HostError> said = from_end.TakeHostError();
  ASSERT_TRUE(said);
  EXPECT_EQ(said->path, "/dev/ttys0");
  EXPECT_EQ(said->error, ESPIPE);
  // Taking the error clears it, so a second call finds nothing.
  EXPECT_FALSE(from_end.TakeHostError());
}

TEST(SkippingDosDriveTest, TheFactsSayWhereTheHandleStarts) {
  MemoryDosDrive memory;
  memory.tree().Add("/digits", HostKind::kRegular, "0123456789");
  SkippingDosDrive drive(memory, {4, true});
  const DosResult<int> handle = drive.Open("C:\\DIGITS", Access::kReadOnly);
  ASSERT_TRUE(handle.ok());
  const std::optional<OpenFileFacts> facts = drive.FactsOf(handle.value);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->name, "digits");
  // 10 - 4 = 6, while the length below stays that of the whole file, not of the part shown.
  EXPECT_EQ(facts->first, 6u);
  EXPECT_EQ(facts->length, 10u);
}

}  // namespace
}  // namespace kelto
