#include "services/display/pixel_write.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kelto {
namespace {

constexpr int kCells = 8;
constexpr int kColumns = 3;
constexpr int kRows = 4;
constexpr int kBefore = 2;
constexpr int kAfter = 1;
constexpr int kChecksPerCell = kBefore + kColumns * kRows + kAfter;

std::unique_ptr<DisplayState> CanvasWith(uint8_t background) {
  auto state = std::make_unique<DisplayState>();
  state->mode = kGraphicsMode;
  state->canvas.Fill(background);
  return state;
}

std::vector<uint8_t> Pixels(const DisplayState& state) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) pixels.push_back(state.canvas.Get(x, y));
  }
  return pixels;
}

// The same row drawn one pixel at a time, in the same order, stopped after `writes` writes.
void DrawOneByOne(DisplayState& state, int right_x, int y, const Int16* colours, int writes) {
  for (int write = 0; write < writes; ++write) {
    const int cell = write / (kColumns * kRows);
    const int within = write % (kColumns * kRows);
    DrawPixel(state, static_cast<int16_t>(right_x - cell * kColumns + within / kRows),
              static_cast<int16_t>(y + within % kRows), colours[cell]);
  }
}

// Wherever the request comes, before or between the pixel writes or at the checks around a
// cell, exactly the writes before it are on the canvas, at every alignment to the canvas words
// and whatever the pixels beside the row held.
TEST(DrawCellRow, DrawsExactlyTheWritesBeforeTheFirstRequest) {
  const Int16 colours[kCells] = {1, 0, 15, 7, 20, 2, 0, 9};  // 20 draws as the limit, 15
  constexpr int kChecks = kCells * kChecksPerCell;
  for (const int right_x : {kColumns * (kCells - 1), 34, 37, 100, 637}) {
    for (const uint8_t background : {0, 5}) {
      for (int request = 0; request <= kChecks; ++request) {
        auto drawn = CanvasWith(background);
        int asked = 0;
        const int passed = DrawCellRow<kCells, kColumns, kRows, kBefore, kAfter>(
            *drawn, right_x, 346, colours, [&] { return asked++ == request; });
        ASSERT_EQ(passed, request);
        const int cell = request / kChecksPerCell;
        const int within = std::clamp(request % kChecksPerCell - kBefore, 0, kColumns * kRows);
        auto expected = CanvasWith(background);
        DrawOneByOne(*expected, right_x, 346, colours, cell * kColumns * kRows + within);
        ASSERT_EQ(Pixels(*drawn), Pixels(*expected)) << right_x << " " << request;
        EXPECT_EQ(drawn->changed.load(), request > kBefore) << right_x << " " << request;
      }
    }
  }
}

}  // namespace
}  // namespace kelto
