#include "viewer/block_renderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "viewer/fake_services.h"

namespace kelto {
namespace {

// Draws `bytes` (572 of them) as one page and returns the services that saw it.
std::unique_ptr<FakeServices> Draw(const std::vector<uint8_t>& bytes, ViewerState& state,
                                   bool quiet_lanes = false) {
  auto services = std::make_unique<FakeServices>();
  if (quiet_lanes) services->UseQuietLanes();
  for (int16_t i = 1; i <= 572; ++i) {
    state.cell_values[i] = static_cast<float>(bytes[static_cast<size_t>(i - 1)]);
  }
  BlockRenderer(*services, state);
  return services;
}

// The picture a page should be: byte i (1-based) on line (i - 1) / 11, the first line drawn
// over by the second; bit 7 at the left; colour 1 for a 0 bit and 0 for a 1 bit.
std::vector<uint8_t> ExpectedCanvas(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> canvas(640 * 350, 0);
  for (int i = 1; i <= 572; ++i) {
    const int line = (i - 1) / 11;
    const int top = line == 0 ? 1 : 1 + 4 * (line - 1);
    const int pen_x = 10 + 24 * ((i - 1) % 11);
    for (int bit = 0; bit < 8; ++bit) {
      const uint8_t colour = ((bytes[static_cast<size_t>(i - 1)] >> bit) & 1) != 0 ? 0 : 1;
      for (int x = pen_x + 24 - 3 * bit; x <= pen_x + 26 - 3 * bit; ++x) {
        for (int y = top; y < top + 4; ++y) canvas[static_cast<size_t>(y * 640 + x)] = colour;
      }
    }
  }
  return canvas;
}

std::vector<uint8_t> CanvasOf(const FakeServices& services) {
  std::vector<uint8_t> canvas;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) canvas.push_back(services.screen_.canvas.Get(x, y));
  }
  return canvas;
}

TEST(BlockRenderer, DrawsEveryVisibleBitInItsCell) {
  std::mt19937 random(11);
  std::vector<uint8_t> bytes(572);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  for (const bool quiet_lanes : {false, true}) {
    ViewerState state;
    const auto services = Draw(bytes, state, quiet_lanes);
    EXPECT_EQ(CanvasOf(*services), ExpectedCanvas(bytes)) << quiet_lanes;
    EXPECT_EQ(services->screen_.mode, 9);
    for (int16_t i = 1; i <= 572; ++i) ASSERT_EQ(state.cell_values[i], 0.0f) << i;
  }
}

// With the quiet paths of a run time, a request struck at any moment is taken between two pixel
// writes: what was drawn before the check that takes it is on the canvas, nothing after, and the
// step recorded is that check's own.
TEST(BlockRenderer, ARequestAtAnyMomentStopsTheDrawingBetweenTwoPixels) {
  // Line 0 draws colour 0 on the cleared screen, so that from line 1 on every write is seen.
  std::vector<uint8_t> bytes(572, 0);
  for (int i = 0; i < 11; ++i) bytes[static_cast<size_t>(i)] = 0xFF;
  std::vector<int> order;  // the pixel of each write, in drawing order
  for (int i = 12; i <= 572; ++i) {
    const int top = 1 + 4 * ((i - 1) / 11 - 1);
    const int pen_x = 10 + 24 * ((i - 1) % 11);
    for (int offset = 24; offset >= 1; offset -= 3) {
      for (int x = pen_x + offset; x < pen_x + offset + 3; ++x) {
        for (int y = top; y < top + 4; ++y) order.push_back(y * 640 + x);
      }
    }
  }
  struct Stop {};
  int inside_cells = 0;
  for (int attempt = 0; attempt < 400 && inside_cells < 20; ++attempt) {
    FakeServices services;
    services.UseQuietLanes();
    ViewerState state;
    std::vector<uint8_t> canvas;
    CodeLocation taken;
    services.on_full_check_ = [&](CodeLocation where) {
      if (services.pending_ == 0) return;
      EXPECT_EQ(services.step_, where);
      canvas = CanvasOf(services);
      taken = where;
      throw Stop{};
    };
    // The striker watches the drawing and strikes once it has reached a pixel of its own,
    // wherever in a cell that falls. The page is drawn again and again until the strike is
    // taken, so that a striker that shares its processor with the drawing still strikes in
    // the middle of a page, when the drawing is interrupted.
    const int target = order[order.size() * static_cast<size_t>(attempt % 40 + 1) / 42];
    std::atomic<bool> striker_ready{false};
    std::atomic<bool> page_done{false};
    std::thread striker([&] {
      striker_ready = true;
      while (services.screen_.canvas.Get(target % 640, target / 640) != 1) {
        if (page_done) return;
      }
      services.pending_ = 1;
    });
    while (!striker_ready) std::this_thread::yield();
    try {
      for (int page = 0; page < 300; ++page) {
        services.screen_.canvas.Fill(0);
        for (int16_t i = 1; i <= 572; ++i) {
          state.cell_values[i] = static_cast<float>(bytes[static_cast<size_t>(i - 1)]);
        }
        BlockRenderer(services, state);
      }
    } catch (const Stop&) {
    }
    page_done = true;
    striker.join();
    if (canvas.empty()) continue;  // every page was whole before the request
    size_t drawn = 0;
    while (drawn < order.size() && canvas[static_cast<size_t>(order[drawn])] == 1) ++drawn;
    for (size_t later = drawn; later < order.size(); ++later) {
      ASSERT_EQ(canvas[static_cast<size_t>(order[later])], 0) << drawn << " " << later;
    }
    if (drawn > 0 && taken.segment == 0x1200 && taken.offset > 0x70 && taken.offset < 0x7C) {
      ++inside_cells;
      EXPECT_EQ(taken.offset - 0x70, static_cast<int>(drawn % 12));
    }
  }
  EXPECT_GT(inside_cells, 0);
}

// A request that is taken and lets the program go on (a key, the pause ended) leaves the page
// to be drawn on from the check that took it, however far the quiet paths had got.
TEST(BlockRenderer, DrawingGoesOnFromTheCheckThatTookARequest) {
  constexpr uint8_t kUntouched = 5;  // neither bit colour: the striker sees each pixel drawn
  std::mt19937 random(12);
  std::vector<uint8_t> bytes(572);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  std::vector<uint8_t> expected = ExpectedCanvas(bytes);
  const std::vector<uint8_t> blank = ExpectedCanvas(std::vector<uint8_t>(572, 0));
  for (size_t i = 0; i < blank.size(); ++i) {
    if (blank[i] == 0) expected[i] = kUntouched;  // outside the picture
  }
  int taken = 0;
  // Until enough requests have been taken on pages drawn to the end. As above, a page is drawn
  // again and again until a strike has been taken on it or the striker is through.
  for (int attempt = 0; attempt < 40 && taken < 20; ++attempt) {
    FakeServices services;
    services.UseQuietLanes();
    services.SetScreenMode(9);  // so that the page's own finds it set and clears nothing
    ViewerState state;
    services.on_full_check_ = [&](CodeLocation where) {
      if (services.pending_ == 0) return;
      EXPECT_EQ(services.step_, where);
      services.pending_ = 0;
      ++taken;
    };
    // Strikes at pixels spread over the page, each once the one before has been taken.
    std::atomic<bool> striker_ready{false};
    std::atomic<bool> page_done{false};
    std::thread striker([&] {
      striker_ready = true;
      for (int target = 1 + attempt % 10; target < 52; target += 10) {
        const int x = 13 + 24 * (target % 11) + target % 24;
        const int y = 1 + 4 * target;
        while (services.screen_.canvas.Get(x, y) == kUntouched) {
          if (page_done) return;
        }
        services.pending_ = 1;
        while (services.pending_ != 0) {
          if (page_done) return;
        }
      }
    });
    while (!striker_ready) std::this_thread::yield();
    const int taken_before = taken;
    for (int page = 0; page < 300 && taken == taken_before; ++page) {
      services.screen_.canvas.Fill(kUntouched);
      for (int16_t i = 1; i <= 572; ++i) {
        state.cell_values[i] = static_cast<float>(bytes[static_cast<size_t>(i - 1)]);
      }
      BlockRenderer(services, state);
      ASSERT_EQ(CanvasOf(services), expected) << attempt << " " << page;
      for (int16_t i = 1; i <= 572; ++i) ASSERT_EQ(state.cell_values[i], 0.0f) << i;
    }
    page_done = true;
    striker.join();
    EXPECT_EQ(services.unchecked_calls_, 0);
  }
  EXPECT_GT(taken, 0);
}

TEST(BlockRenderer, ZeroBlockCoversExactlyItsArea) {
  ViewerState state;
  const auto services = Draw(std::vector<uint8_t>(572, 0), state);
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 13 && x <= 276 && y >= 1 && y <= 204;
      ASSERT_EQ(services->screen_.canvas.Get(x, y), inside ? 1 : 0) << x << "," << y;
    }
  }
  EXPECT_EQ(state.pen_x.value(), 10);
  EXPECT_EQ(state.pen_y.value(), 205);
}

TEST(BlockRenderer, SecondLineCoversTheFirst) {
  std::vector<uint8_t> bytes(572, 0);
  for (size_t i = 0; i < 11; ++i) bytes[i] = 0xFF;  // the first line: all black if it showed
  ViewerState state;
  const auto services = Draw(bytes, state);
  for (int x = 13; x <= 276; ++x) ASSERT_EQ(services->screen_.canvas.Get(x, 1), 1) << x;
}

TEST(BlockRenderer, LowestBitIsDrawnAtTheRight) {
  std::vector<uint8_t> bytes(572, 0);
  bytes[11] = 1;    // byte 12: the first on the screen, at PenX 10
  bytes[12] = 128;  // byte 13, at PenX 34
  ViewerState state;
  const auto services = Draw(bytes, state);
  const Canvas& canvas = services->screen_.canvas;
  for (int x = 13; x <= 36; ++x) EXPECT_EQ(canvas.Get(x, 2), x >= 34 ? 0 : 1) << x;
  for (int x = 37; x <= 60; ++x) EXPECT_EQ(canvas.Get(x, 2), x <= 39 ? 0 : 1) << x;
}

TEST(BlockRenderer, ConsumesTheValuesAndChecksBeforeEveryPixel) {
  std::vector<uint8_t> bytes(572, 0xA5);
  ViewerState state;
  state.cell_values[0] = 7.0f;
  const auto services = Draw(bytes, state);
  for (int16_t i = 1; i <= 572; ++i) ASSERT_EQ(state.cell_values[i], 0.0f) << i;
  EXPECT_EQ(state.cell_values[0], 7.0f);
  EXPECT_EQ(services->pixels_, 572 * 8 * 12);
  EXPECT_EQ(services->unchecked_calls_, 0);
  // Steps 1 and 2, the byte loop, then per byte: its bit loop, advance and wrap; per cell:
  // bit value, colour, twelve pixels and the halving.
  EXPECT_EQ(services->checks_, 3 + 572 * (3 + 8 * (2 + 12 + 1)));
}

TEST(BlockRenderer, LaterPagesFindTheModeSetAlready) {
  ViewerState state;
  const auto services = Draw(std::vector<uint8_t>(572, 0), state);
  for (int16_t i = 1; i <= 572; ++i) state.cell_values[i] = 255.0f;
  services->ClearScreen(-1);
  BlockRenderer(*services, state);
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(services->screen_.canvas.Get(x, y), 0);
  }
  EXPECT_EQ(std::count(services->log_.begin(), services->log_.end(), "SetScreenMode 9"), 2);
}

}  // namespace
}  // namespace kelto
