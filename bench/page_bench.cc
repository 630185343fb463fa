// What one page costs: 572 bytes drawn as 54,912 checked pixel writes on the real run time,
// beside the bare loop that stores the same pixels one at a time and nothing else, the
// machine's limit for a page.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <memory>

#include "bench/figures.h"
#include "services/files/memory_dos_drive.h"
#include "services/run_time.h"
#include "viewer/block_renderer.h"

namespace kelto {
namespace {

// The same 54,912 pixels as the renderer draws for the bytes 1..572 taken modulo 256, each a
// relaxed store of one byte, as a presenter could read them.
void BM_BareLoop(benchmark::State& run) {
  auto canvas = std::make_unique<std::array<std::atomic<uint8_t>, 640 * 350>>();
  for (auto _ : run) {
    int pen_x = 10;
    int pen_y = 1;
    for (int byte = 1; byte <= 572; ++byte) {
      int value = byte % 256;
      for (int offset = 24; offset >= 1; offset -= 3) {
        const uint8_t colour = (value & 1) == 0 ? 1 : 0;
        value >>= 1;
        for (int column = 0; column < 3; ++column) {
          for (int row = 0; row < 4; ++row) {
            (*canvas)[(pen_y + row) * 640 + pen_x + offset + column].store(
                colour, std::memory_order_relaxed);
          }
        }
      }
      pen_x += 24;
      if (pen_x > 263) {
        pen_x = 10;
        if (byte > 21) pen_y += 4;
      }
    }
    benchmark::ClobberMemory();
  }
  run.SetItemsProcessed(run.iterations() * 572 * 8 * 12);
}

void DrawPages(benchmark::State& run, bool software_arithmetic) {
  MemoryStandardStreams streams({}, true, true);
  MemoryDosDrive drive;
  MemoryPrinterPort printer;
  RunTime run_time(Machine{streams, drive, printer});
  StartupFacts facts;
  if (software_arithmetic) facts.no87 = "";
  // Start-up chooses the arithmetic; the benchmark then draws outside the main flow.
  run_time.Run(facts, [&] {
    ViewerState state;
    for (auto _ : run) {
      for (int16_t i = 1; i <= 572; ++i) state.cell_values[i] = static_cast<float>(i % 256);
      BlockRenderer(run_time, state);
    }
    run_time.EndProgram();
  });
  run.SetItemsProcessed(run.iterations() * 572 * 8 * 12);
}

void BM_Page(benchmark::State& run) {
  DrawPages(run, false);
}
void BM_PageWithSoftwareArithmetic(benchmark::State& run) {
  DrawPages(run, true);
}

BENCHMARK(BM_BareLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Page)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_PageWithSoftwareArithmetic)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelto

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  kelto::bench::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto* bare = reporter.Find("BM_BareLoop");
  const auto* page = reporter.Find("BM_Page");
  kelto::bench::PrintHeader();
  if (bare != nullptr && page != nullptr) {
    kelto::bench::PrintFigure("one page vs the bare loop (us)", page->microseconds,
                              bare->microseconds, "us", true, 3.0, 3.0);
  }
  benchmark::Shutdown();
  return 0;
}
