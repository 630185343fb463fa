// Benchmarks that print, after Google Benchmark's own table, each figure beside the reference
// measured in the same run and the limit it is held to.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kelto::bench {

// Keeps each run's real time (in microseconds) and counters by the benchmark's name.
class FigureReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the median stands for the figure, else the one run.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      Result& result = results_[run.run_name.function_name];
      if (result.from_median && !median) continue;
      result.from_median = median;
      result.microseconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
      for (const auto& [name, counter] : run.counters) result.counters[name] = counter.value;
    }
  }

  struct Result {
    double microseconds = 0;
    bool from_median = false;
    std::map<std::string, double> counters;
  };
  const Result* Find(const std::string& name) const {
    const auto found = results_.find(name);
    return found == results_.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, Result> results_;
};

inline void PrintHeader() {
  std::printf("\n%-44s %14s %14s %10s  %s\n", "figure", "measured", "reference", "ratio",
              "done at / goal");
}

// One line: a figure, its reference, and whether it is within `done_at` (and `goal`) of it, as a
// ratio or as a difference (ratio false).
inline void PrintFigure(const std::string& figure, double measured, double reference,
                        const std::string& unit, bool as_ratio, double done_at, double goal) {
  const double value = as_ratio ? measured / reference : measured - reference;
  const char* verdict = value <= goal ? "goal met" : value <= done_at ? "done" : "NOT MET";
  char limits[64];
  if (as_ratio) {
    std::snprintf(limits, sizeof limits, "%.2gx / %.2gx", done_at, goal);
  } else {
    std::snprintf(limits, sizeof limits, "%+.4g / %+.4g %s", done_at, goal, unit.c_str());
  }
  std::printf("%-44s %11.4g %-2s %11.4g %-2s %9.3g%s  %s: %s\n", figure.c_str(), measured,
              unit.c_str(), reference, unit.c_str(), value, as_ratio ? "x" : "", limits, verdict);
}

}  // namespace kelto::bench
