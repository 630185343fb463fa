// What one page costs: 572 bytes drawn as 54,912 checked pixel writes on the real run time.
#include <benchmark/benchmark.h>

#include "services/run_time.h"
#include "viewer/block_renderer.h"

namespace kelto {
namespace {

void DrawPages(benchmark::State& run, bool software_arithmetic) {
  MemoryStandardStreams streams({}, true, true);
  RunTime run_time(streams);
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

BENCHMARK(BM_Page)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageWithSoftwareArithmetic)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelto

BENCHMARK_MAIN();
