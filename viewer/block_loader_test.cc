/*
 * Runs BlockLoader against a FakeServices and checks both what it asked of the services and what
 * it left in the ViewerState. Each test sets the block number and the file's name or bytes, then
 * loads. The order of the service calls is read from the fake's log through LoaderCalls, and the
 * results from the state's position, index and cell values.
 */
#include "viewer/block_loader.h"

#include <gtest/gtest.h>

#include "viewer/fake_services.h"

namespace kelto {
namespace {

// Matches "check" only at the start of an entry, so the service calls stay in the order they were
// made.
std::vector<std::string> LoaderCalls(const FakeServices& services) {
  std::vector<std::string> calls;
  for (const std::string& entry : services.log_) {
    if (entry.rfind("check", 0) != 0) calls.push_back(entry);
  }
  return calls;
}

TEST(BlockLoader, ReadsEachBlockAtItsPosition) {
  struct Case {
    int16_t block;
    int32_t position;
  };
  // Block 58 is the last whose position, 32605, fits in 16 bits; block 59 would need 33177.
  for (const Case c : {Case{1, 1}, Case{2, 573}, Case{58, 57 * 572 + 1}}) {
    SCOPED_TRACE(c.block);
    FakeServices services;
    services.answer_ = "data.bin";
    ViewerState state;
    state.file_name = "data.bin";
    state.block_number = c.block;
    BlockLoader(services, state);
    EXPECT_EQ(LoaderCalls(services),
              (std::vector<std::string>{"OpenFile data.bin 1 -1 32",
                                        "ReadAt 1 " + std::to_string(c.position) + " 572 0",
                                        "CloseAllFiles 0"}));
    EXPECT_EQ(state.block_position.ToLong(), c.position);
    // The fill loop ends one past the block's 572 bytes.
    EXPECT_EQ(state.fill_index.value(), 573);
  }
}

TEST(BlockLoader, Block59OverflowsAfterTheOpenAndBeforeTheRead) {
  FakeServices services;
  ViewerState state;
  state.file_name = "data.bin";
  state.block_number = 59;
  try {
    BlockLoader(services, state);
    FAIL() << "block 59 loaded";
  } catch (const RunError& error) {
    EXPECT_EQ(error, RunError::Overflow());
  }
  // The position is computed before ReadAt, so its overflow leaves neither a read nor a close in
  // the log.
  EXPECT_EQ(LoaderCalls(services), std::vector<std::string>{"OpenFile data.bin 1 -1 32"});
  EXPECT_EQ(services.last_check_, (CodeLocation{0x1100, 0x0030}));
}

TEST(BlockLoader, CellValuesAreTheUnsignedBytesWithZerosPastTheEnd) {
  FakeServices services;
  // 600 bytes: block 2 holds bytes 573..600 and then zeros.
  for (int i = 0; i < 600; ++i) services.file_ += static_cast<char>(i % 256);
  ViewerState state;
  state.block_number = 2;
  BlockLoader(services, state);
  EXPECT_EQ(state.cell_values[0], 0.0f);  // never written
  for (int16_t i = 1; i <= 572; ++i) {
    // Byte 573 has index 572 in the file, so cell 1 is 572 % 256 = 60 and cell 28 is 87.
    const float expected = i <= 28 ? static_cast<float>((572 + i - 1) % 256) : 0.0f;
    ASSERT_EQ(state.cell_values[i], expected) << i;
  }
  // Blanks and high bytes are values like any other.
  services.file_ = std::string("\x20\x00\x80\xff", 4);
  state.block_number = 1;
  BlockLoader(services, state);
  EXPECT_EQ(state.cell_values[1], 32.0f);
  EXPECT_EQ(state.cell_values[2], 0.0f);
  EXPECT_EQ(state.cell_values[3], 128.0f);
  EXPECT_EQ(state.cell_values[4], 255.0f);
  // The first load left 64 here, so the zero shows that a short block overwrites old values.
  EXPECT_EQ(state.cell_values[5], 0.0f);
}

}  // namespace
}  // namespace kelto
