// RatioReporter: the reporter of a benchmark that measures the runtime's code against a baseline
// in the same run, so that the figure it prints does not depend on how busy the machine is.
//
// It prints the usual console table, keeps the mean real time per iteration of every benchmark
// (over its repetitions), and prints, after the table, each ratio whose two benchmarks ran.
// Benchmarks are named by their function name and arguments ("BM_IpcOneWay/4096").
//
// Threading: the benchmark library's thread.
#ifndef BENCH_COMMON_RATIO_REPORTER_H_
#define BENCH_COMMON_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brindlex::bench {

struct Ratio {
  std::string label;
  // The benchmark whose time is divided, and the one it is divided by.
  std::string measured;
  std::string baseline;
  // The ratio to reach, if any: at most `target`, or at least it when `at_least`.
  std::optional<double> target;
  bool at_least = false;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string heading, std::vector<Ratio> ratios);
  ~RatioReporter() override;

  void ReportRuns(const std::vector<Run>& runs) override;

  // Prints the heading and the ratios; a ratio whose benchmarks did not both run is left out.
  void PrintRatios() const;

 private:
  struct Totals {
    double time = 0;
    int runs = 0;
  };
  std::optional<double> MeanTime(const std::string& name) const;

  const std::string heading_;
  const std::vector<Ratio> ratios_;
  std::map<std::string, Totals> totals_;
};

}  // namespace brindlex::bench

#endif  // BENCH_COMMON_RATIO_REPORTER_H_
