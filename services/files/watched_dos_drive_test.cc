/*
 * Stacks a watched drive on a skipping one and checks that the noted offsets count from the start
 * of the real file, skip included.
 */
#include "services/files/watched_dos_drive.h"

#include <gtest/gtest.h>

#include <string>

#include "services/files/memory_dos_drive.h"
#include "services/files/skipping_dos_drive.h"

namespace kelto {
namespace {

TEST(WatchedDosDriveTest, EachReadIsNotedWhereItLiesInTheFile) {
  MemoryDosDrive memory;
  memory.tree().Add("/f.bin", HostKind::kRegular, std::string(1000, 'x'));
  SkippingDosDrive skipping(memory, {100, false});
  ShownBytesRecord record;
  WatchedDosDrive drive(skipping, record);
  EXPECT_FALSE(record.Get());

  const DosResult<int> handle = drive.Open("C:\\F.BIN", Access::kReadOnly);
  ASSERT_TRUE(handle.ok());
  std::string block(572, '\0');
  ASSERT_TRUE(drive.Seek(handle.value, 572).ok());
  // The read begins at 100 + 572 = 672, so 1000 - 672 = 328 bytes are left of the 572 asked for.
  EXPECT_EQ(drive.Read(handle.value, block).value, 328u);
  EXPECT_EQ(record.Get(), (ShownBytes{"f.bin", 672, 328, 1000}));
  EXPECT_EQ(record.reads(), 1u);
  // A read that follows goes on from where the last one ended.
  EXPECT_EQ(drive.Read(handle.value, block).value, 0u);
  EXPECT_EQ(record.Get(), (ShownBytes{"f.bin", 1000, 0, 1000}));
  // An empty read is noted and counted too, so a reader of the record learns that the end was
  // reached.
  EXPECT_EQ(record.reads(), 2u);
}

}  // namespace
}  // namespace kelto
