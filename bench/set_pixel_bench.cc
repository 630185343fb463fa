// One page's pixels: 572 bytes × 8 cells × 12 SetPixel calls, as the renderer makes them.
#include <benchmark/benchmark.h>

#include <memory>

#include "services/display/display_services.h"

namespace kelto {
namespace {

void BM_PageOfSetPixel(benchmark::State& bench) {
  auto state = std::make_unique<DisplayState>();
  DisplayServices display(*state);
  // Taking over and setting the mode stay outside the timed loop, so only the pixel calls are
  // measured.
  display.TakeOver({}, nullptr);
  display.SetScreenMode(9);
  for (auto _ : bench) {
    int x = 10;
    int y = 1;
    for (int byte = 1; byte <= 572; ++byte) {
      for (int offset = 24; offset >= 1; offset -= 3) {
        const Int16 colour = Int16::FromLong(byte & 1);
        for (int column = 0; column < 3; ++column) {
          for (int row = 0; row < 4; ++row) {
            display.SetPixel(Int16::FromLong(x + offset + column), Int16::FromLong(y + row),
                             colour);
          }
        }
      }
      x += 24;
      if (x > 263) {
        x = 10;
        // x runs 10, 34, ... 250, so a row holds 11 bytes. Byte 11 ends the first row without
        // moving y, and bytes 12 to 22 draw over it; y first moves at byte 22.
        if (byte > 21) y += 4;
      }
    }
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * 54'912);
}
BENCHMARK(BM_PageOfSetPixel);

}  // namespace
}  // namespace kelto
