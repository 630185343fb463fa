/*
 * Pins the exact bytes FrameWriter appends for small frames. Each case calls Cleared first, so
 * that size, colours and cursor start from a known state, and then compares the whole output
 * string. A change to how moves or colours are shortened shows up here even if the picture would
 * look the same.
 */
#include "host/terminal/cell_frame.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kGrey = 0xAAAAAA;

TEST(FrameWriter, WritesOnlyTheCellsThatChanged) {
  FrameWriter writer;
  writer.Cleared(10, 3);
  CellFrame wanted(10, 3);
  std::string out;
  writer.Write(wanted, out);
  EXPECT_EQ(out, "");  // the cleared terminal shows it already

  wanted.At(4, 1) = Cell::Text(U'A', kDefaultColour, kDefaultColour);
  wanted.At(5, 1) = Cell::Text(U'B', kDefaultColour, kDefaultColour);
  writer.Write(wanted, out);
  // The cursor starts at the top left, so the first cell needs an absolute move; B follows A
  // without one.
  EXPECT_EQ(out, "\x1B[2;5HAB");

  // Write appends, so the earlier bytes have to go before the next comparison.
  out.clear();
  wanted.At(7, 1) = Cell::Text(U'C', kDefaultColour, kDefaultColour);
  wanted.At(0, 2) = Cell::Text(U'\u263A', kDefaultColour, kDefaultColour);
  writer.Write(wanted, out);
  // Forward over the unchanged cell, then to the next row's start by CR LF.
  EXPECT_EQ(out, "\x1B[CC\r\n\xE2\x98\xBA");
}

TEST(FrameWriter, OneColourChangePerRunOfEqualColours) {
  FrameWriter writer;
  writer.Cleared(6, 1);
  CellFrame wanted(6, 1);
  for (int column = 0; column < 3; ++column) wanted.At(column, 0) = Cell::Text(U'x', kGrey, kBlack);
  for (int column = 3; column < 6; ++column) wanted.At(column, 0) = Cell::Text(U' ', kGrey, kBlue);
  std::string out;
  writer.Write(wanted, out);
  // A blank needs its paper only: the ink stays as it was.
  EXPECT_EQ(out, "\x1B[38;2;170;170;170;48;2;0;0;0mxxx\x1B[48;2;0;0;170m   ");
}

TEST(FrameWriter, HalfBlocksTakeTheFormThatKeepsTheColours) {
  FrameWriter writer;
  writer.Cleared(4, 1);
  CellFrame wanted(4, 1);
  wanted.At(0, 0) = Cell::Blocks(kBlue, kBlack);
  wanted.At(1, 0) = Cell::Blocks(kBlack, kBlue);  // the same colours the other way round
  wanted.At(2, 0) = Cell::Blocks(kBlue, kBlue);
  wanted.At(3, 0) = Cell::Blocks(kBlack, kBlack);
  std::string out;
  writer.Write(wanted, out);
  // The first cell sets both colours. The second swaps halves, the third is all ink and the fourth
  // all paper, so none of them needs another change.
  EXPECT_EQ(out, "\x1B[38;2;0;0;170;48;2;0;0;0m\u2580\u2584\u2588 ");
}

TEST(FrameWriter, OverdrawnCellsAreDrawnAgain) {
  FrameWriter writer;
  writer.Cleared(3, 1);
  CellFrame wanted(3, 1);
  // Covers two of the three cells: the third still matches and is not written. The lost cursor
  // forces the absolute move.
  writer.Overdrawn(0, 0, 2, 1);
  std::string out;
  writer.Write(wanted, out);
  EXPECT_EQ(out, "\x1B[H  ");
}

TEST(FrameWriter, ColoursInTheFormTheTerminalTakes) {
  const struct {
    ColourDepth depth;
    const char* bytes;
  } cases[] = {
      {ColourDepth::kDirect, "\x1B[38;2;0;0;170;48;2;0;0;0m\xE2\xA3\xBF"},
      {ColourDepth::kCube256, "\x1B[38;5;19;48;5;16m\xE2\xA3\xBF"},
      {ColourDepth::kAnsi16, "\x1B[34;40m\xE2\xA3\xBF"},
  };
  for (const auto& c : cases) {
    // A new writer for each case starts from the default colours, so both ink and paper must be
    // written.
    FrameWriter writer;
    writer.SetColourDepth(c.depth);
    writer.Cleared(1, 1);
    CellFrame wanted(1, 1);
    wanted.At(0, 0) = Cell::Text(U'\u28FF', kBlue, kBlack);
    std::string out;
    writer.Write(wanted, out);
    EXPECT_EQ(out, c.bytes);
  }
}

}  // namespace
}  // namespace kelto
