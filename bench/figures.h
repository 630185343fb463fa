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
  std::printf("\n%-46s %14s %14s %10s  %s\n", "figure", "measured", "reference", "ratio",
              "done at / goal");
}

namespace figures_detail {

// The limits and the verdict, or nothing for a figure shown beside another (done_at 0).
inline std::string Verdict(double value, bool as_ratio, const std::string& unit, double done_at,
                           double goal) {
  if (done_at == 0) return "";
  const char* verdict = value <= goal ? "goal met" : value <= done_at ? "done" : "NOT MET";
  char limits[96];
  if (as_ratio) {
    std::snprintf(limits, sizeof limits, "%.2gx / %.2gx: %s", done_at, goal, verdict);
  } else {
    std::snprintf(limits, sizeof limits, "%+.4g / %+.4g %s: %s", done_at, goal, unit.c_str(),
                  verdict);
  }
  return limits;
}

}  // namespace figures_detail

// One line: a figure, its reference, and whether it is within `done_at` (and `goal`) of it, as a
// ratio or as a difference (ratio false). A done_at of 0 shows the figure without limits.
inline void PrintFigure(const std::string& figure, double measured, double reference,
                        const std::string& unit, bool as_ratio, double done_at, double goal) {
  const double value = as_ratio ? measured / reference : measured - reference;
  std::printf("%-46s %11.4g %-2s %11.4g %-2s %9.3g%s  %s\n", figure.c_str(), measured, unit.c_str(),
              reference, unit.c_str(), value, as_ratio ? "x" : "",
              figures_detail::Verdict(value, as_ratio, unit, done_at, goal).c_str());
}

// The same for a ratio measured otherwise than as measured / reference, such as the median of
// the ratios of pairs.
inline void PrintRatio(const std::string& figure, double measured, double reference, double ratio,
                       double done_at, double goal) {
  std::printf("%-46s %11.4g ms %11.4g ms %9.3gx  %s\n", figure.c_str(), measured, reference, ratio,
              figures_detail::Verdict(ratio, true, "", done_at, goal).c_str());
}

}  // namespace kelto::bench
