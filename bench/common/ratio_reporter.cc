/*
 * Forwards each batch of runs to the console table while adding up the times per benchmark name,
 * then turns the means into the closing ratios, so PrintRatios has to be called after the runs.
 */
#include "bench/common/ratio_reporter.h"

#include <cstdio>
#include <utility>

namespace brindlex::bench {

RatioReporter::RatioReporter(std::string heading, std::vector<Ratio> ratios)
    : heading_(std::move(heading)), ratios_(std::move(ratios)) {}

RatioReporter::~RatioReporter() = default;

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // With repetitions the library also hands over aggregates such as the median; adding those in
    // would count the same runs again.
    if (run.run_type != Run::RT_Iteration || run.error_occurred)
      continue;
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty())
      name += "/" + run.run_name.args;
    Totals& totals = totals_[name];
    // Per iteration already, but in the benchmark's own time unit, so both sides of a ratio need
    // the same Unit().
    totals.time += run.GetAdjustedRealTime();
    ++totals.runs;
  }
}

std::optional<double> RatioReporter::MeanTime(const std::string& name) const {
  const auto it = totals_.find(name);
  if (it == totals_.end() || it->second.runs == 0)
    return std::nullopt;
  return it->second.time / it->second.runs;
}

void RatioReporter::PrintRatios() const {
  std::printf("\n%s:\n", heading_.c_str());
  for (const Ratio& ratio : ratios_) {
    const std::optional<double> measured = MeanTime(ratio.measured);
    const std::optional<double> baseline = MeanTime(ratio.baseline);
    if (!measured || !baseline || *baseline <= 0)
      continue;
    const double value = *measured / *baseline;
    std::printf("  %-34s %7.3fx", ratio.label.c_str(), value);
    if (ratio.target) {
      // With target 1.1 and `at_least` false, 1.05 is met and 1.2 is missed.
      const bool met = ratio.at_least ? value >= *ratio.target : value <= *ratio.target;
      std::printf("  (target %s %.2f: %s)", ratio.at_least ? ">=" : "<=", *ratio.target,
                  met ? "met" : "missed");
    }
    std::printf("\n");
  }
}

}  // namespace brindlex::bench
