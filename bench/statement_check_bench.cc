// StatementCheck's path when nothing is pending: run before every step of the viewer, down to
// each pixel, so it must stay a few loads with no system call and no allocation. The counter
// allocations_per_check must read 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "services/keyboard/keyboard_services.h"

namespace {

std::atomic<long> allocations{0};

class NoEnds final : public kelto::ProgramEnds {
 public:
  [[noreturn]] void BreakEnd() override { std::abort(); }
  [[noreturn]] void EndProgram() override { std::abort(); }
};

void BM_StatementCheckNothingPending(benchmark::State& state) {
  kelto::KeyboardState keyboard_state;
  kelto::MemoryStandardStreams streams("", false, false);
  NoEnds ends;
  kelto::KeyboardServices keyboard(keyboard_state, streams, ends, [](int) { return false; });
  keyboard.StatementCheck();  // the first one installs the hook
  const long before = allocations.load();
  for (auto _ : state) keyboard.StatementCheck();
  state.counters["allocations_per_check"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StatementCheckNothingPending);

}  // namespace

// Counting replacements of the global allocation functions; GCC takes the free of a replaced
// operator new's memory for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

BENCHMARK_MAIN();
