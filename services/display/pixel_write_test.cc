#include "services/display/pixel_write.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kelto {

namespace {

// A byte of eight cells, and three of them side by side with their own checks around each.
constexpr CellRowShape kByte{
    .cells = 8, .columns = 3, .rows = 4, .checks_before = 2, .checks_after = 1};
constexpr CellRowShape kBytes{.groups = 3,
                              .cells = 8,
                              .columns = 3,
                              .rows = 4,
                              .group_checks_before = 1,
                              .group_checks_after = 2,
                              .checks_before = 2,
                              .checks_after = 1};

std::unique_ptr<DisplayState> CanvasWith(uint8_t background) {
  auto state = std::make_unique<DisplayState>();
  state->mode = kGraphicsMode;
  state->canvas.Fill(background);
  return state;
}

// The rows about the bottom of the canvas, where the rows are drawn.
std::vector<uint8_t> Pixels(const DisplayState& state) {
  std::vector<uint8_t> pixels;
  for (int y = kCanvasHeight - 20; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) pixels.push_back(state.canvas.Get(x, y));
  }
  return pixels;
}

// The same row drawn one pixel at a time in the same order, each write after its checks, up
// to the check `stop`: group by group from the left, block by block from the group's right.
void DrawOneByOne(const CellRowShape& shape, DisplayState& state, int left_x, int y,
                  const Int16* colours, int stop) {
  int check = 0;
  for (int group = 0; group < shape.groups; ++group) {
    check += shape.group_checks_before;
    for (int cell = 0; cell < shape.cells; ++cell) {
      check += shape.checks_before;
      const int x = left_x + (group * shape.cells + shape.cells - 1 - cell) * shape.columns;
      for (int write = 0; write < shape.writes(); ++write) {
        if (check++ >= stop) return;
        DrawPixel(state, static_cast<int16_t>(x + write / shape.rows),
                  static_cast<int16_t>(y + write % shape.rows),
                  colours[group * shape.cells + cell]);
      }
      check += shape.checks_after;
    }
    check += shape.group_checks_after;
  }
}

template <CellRowShape kShape>
void ExpectExactlyTheWritesBeforeEachRequest(std::initializer_list<int> lefts) {
  Int16 colours[kShape.groups * kShape.cells];
  for (int i = 0; i < kShape.groups * kShape.cells; ++i)
    colours[i] = static_cast<int16_t>(i * 7 % 23);
  for (const int left_x : lefts) {
    for (const uint8_t background : {0, 5}) {
      for (int request = 0; request <= kShape.checks(); ++request) {
        auto drawn = CanvasWith(background);
        int asked = 0;
        const int passed =
            DrawCellRow<kShape>(*drawn, left_x, 346, colours, [&] { return asked++ == request; });
        ASSERT_EQ(passed, request);
        auto expected = CanvasWith(background);
        DrawOneByOne(kShape, *expected, left_x, 346, colours, request);
        ASSERT_EQ(Pixels(*drawn), Pixels(*expected)) << left_x << " " << request;
        EXPECT_EQ(drawn->changed.load(), kShape.WritesBefore(request) > 0) << request;
      }
    }
  }
}

// Wherever the request comes, before or between the pixel writes or at the checks around a
// block or a group, exactly the writes before it are on the canvas, at every alignment to the
// canvas words and whatever the pixels beside the row held. Colours above 15 draw as 15.
TEST(DrawCellRow, DrawsExactlyTheWritesBeforeTheFirstRequest) {
  ExpectExactlyTheWritesBeforeEachRequest<kByte>({0, 13, 16, 79, 616});
  ExpectExactlyTheWritesBeforeEachRequest<kBytes>({0, 13, 21, 568});
}

}  // namespace
}  // namespace kelto
