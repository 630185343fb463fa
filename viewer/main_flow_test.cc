/*
 * Drives MainFlow against FakeServices and compares the call log, the state left behind and the
 * screen. One run stops when the keys run out, the other when the block position overflows and the
 * armed handler ends the program.
 */
#include "viewer/main_flow.h"

#include <gtest/gtest.h>

#include "viewer/fake_services.h"

namespace kelto {
namespace {

// The log without the renderer's and the fill loop's checks, which are only counted.
std::vector<std::string> Between(const std::vector<std::string>& log, size_t first, size_t count) {
  // The caller must keep first + count within the log, as nothing here checks it.
  return {log.begin() + static_cast<ptrdiff_t>(first),
          log.begin() + static_cast<ptrdiff_t>(first + count)};
}

TEST(MainFlow, StartAndFirstPageInTheirOrder) {
  FakeServices services;
  services.answer_ = "data.bin";
  // The first page gets its key; the second ReadKey finds the count at 0 and throws the program
  // end, which is no RunError, so the handler does not run.
  services.keys_left_ = 1;
  MainFlow flow(services);
  services.RunWithTrap([&] { flow.Run(); });
  const std::vector<std::string> expected = {
      "check 1000:0010",
      "check 1000:0020",
      "ClearScreen -1",
      "LocateCursor 1 23",
      "PrintText Hit CTRL + C at any time to Quit!",
      "check 1000:0030",
      "InputLine Enter File Name: | 2 0 1 3",
      "check 1000:0040",
      "OpenFile standard.nam 2 -1 1",
      "check 1000:0050",
      "ArmErrorTrap",
      "check 1000:0060",
      "check 1000:0070",
      "check 1100:0010",
      "OpenFile data.bin 1 -1 32",
      "check 1100:0020",
      "check 1100:0030",
      "ReadAt 1 1 572 0",
      "check 1100:0040",
      "CloseAllFiles 0",
      "check 1100:0050",
      "check 1000:0080",
      "SetScreenMode 9",
      "check 1000:0090",
      "LocateCursor 23 23",
      "PrintText Press any key to Continue: ",
      "check 1000:00A0",
      "ReadKey 1 32767",
      "ClearScreen -1",
      "check 1000:00B0",
      "check 1000:0050",
      "ArmErrorTrap",
  };
  // ASSERT stops the test on a shorter log, before Between would slice past its end.
  ASSERT_GE(services.log_.size(), expected.size());
  EXPECT_EQ(Between(services.log_, 0, expected.size()), expected);
  EXPECT_EQ(services.log_.back(), "EndProgram");  // the second page's key found no input
  EXPECT_EQ(flow.state().block_number.value(), 2);
  EXPECT_EQ(flow.state().file_name, "data.bin");
  EXPECT_EQ(flow.state().key_reply, " ");
}

TEST(MainFlow, OverflowAtBlock59EndsInTheHandler) {
  FakeServices services;
  services.answer_ = "data.bin";
  // Far shorter than one block, yet the fake fills reads past the end with zero bytes and raises
  // no error, so the file's length does not end this run.
  services.file_ = std::string(100, 'x');
  MainFlow flow(services);
  services.RunWithTrap([&] { flow.Run(); });
  EXPECT_EQ(services.trapped_, 6);
  EXPECT_EQ(flow.state().block_number.value(), 59);
  // Block 59 fails while loading, before its key is asked for, so 58 pages read one; the fake's
  // default of 1000 keys covers them.
  EXPECT_EQ(std::count(services.log_.begin(), services.log_.end(), "ReadKey 1 32767"), 58);
  const std::vector<std::string> tail = {
      "check 1100:0030",  // the position of block 59
      "check 1000:00C0",         "ClearScreen -1",  "check 1000:00D0",
      "PrintText End of File!!", "check 1000:00E0", "EndProgram",
  };
  EXPECT_EQ(Between(services.log_, services.log_.size() - tail.size(), tail.size()), tail);
  // The message is on the cleared graphics screen, row 1.
  EXPECT_EQ(services.screen_.text.Get(1, 1).character, 'E');
  // The message has 13 characters, so its last one stands in column 13.
  EXPECT_EQ(services.screen_.text.Get(1, 13).character, '!');
  EXPECT_EQ(services.screen_.cursor_row, 2);
}

}  // namespace
}  // namespace kelto
