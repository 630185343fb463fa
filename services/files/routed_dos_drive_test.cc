/*
 * Puts two memory drives with different contents behind one routed drive and checks by what is
 * read which of them answered. One test follows the handles from open to a second close, then
 * tries paths that nearly match.
 */
#include "services/files/routed_dos_drive.h"

#include <gtest/gtest.h>

#include <string>

#include "services/files/memory_dos_drive.h"

namespace kelto {
namespace {

std::string ReadWhole(DosDrive& drive, int handle) {
  std::string bytes(16, '\0');
  EXPECT_TRUE(drive.Seek(handle, 0).ok());
  bytes.resize(drive.Read(handle, bytes).value);
  return bytes;
}

TEST(RoutedDosDriveTest, OnePathFromItsDriveEveryOtherFromTheRest) {
  MemoryDosDrive routed;
  routed.tree().Add("/DEV/STDIN", HostKind::kRegular, "piped");
  MemoryDosDrive rest;
  // The same path exists in both drives, so a wrong route would show as "keys" instead of "piped".
  rest.tree().Add("/dev/stdin", HostKind::kFifo, "keys");
  rest.tree().Add("/data.bin", HostKind::kRegular, "disk");
  RoutedDosDrive drive("C:\\DEV\\STDIN", routed, rest);

  // Matched as DOS matches: either case, either slash.
  const DosResult<int> piped = drive.Open("c:/dev\\stdin", Access::kReadOnly);
  const DosResult<int> disk = drive.Open("C:\\DATA.BIN", Access::kReadOnly);
  ASSERT_TRUE(piped.ok());
  ASSERT_TRUE(disk.ok());
  // Both files are open at once, so the handles must differ whatever numbers the two drives gave.
  EXPECT_NE(piped.value, disk.value);
  EXPECT_EQ(ReadWhole(drive, piped.value), "piped");
  EXPECT_EQ(ReadWhole(drive, disk.value), "disk");
  EXPECT_FALSE(drive.GetDeviceInformation(piped.value).value.character_device);
  EXPECT_EQ(drive.FactsOf(disk.value)->name, "data.bin");
  EXPECT_TRUE(drive.CreateEmpty("C:\\DEV\\STDIN").ok());
  EXPECT_TRUE(drive.Close(piped.value).ok());
  EXPECT_TRUE(drive.Close(disk.value).ok());
  // The first close removed the route, so the second is refused by the routed drive itself.
  EXPECT_TRUE(drive.Close(disk.value).Is(DosErrorCode::kInvalidHandle));
  EXPECT_EQ(rest.tree().Find("/dev/stdin")->contents, "keys");  // never read

  // A path below or beside it is not it.
  EXPECT_FALSE(drive.Open("C:\\DEV\\STDIN\\X", Access::kReadOnly).ok());
  EXPECT_FALSE(drive.Open("C:\\DEV\\STDI", Access::kReadOnly).ok());
}

}  // namespace
}  // namespace kelto
