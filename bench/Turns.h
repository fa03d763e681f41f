#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The turns of a measured run with its baseline and their spread, shared by the benchmarks
// under Wine and the native one.
namespace bench {

// Seconds of repeated runs of one case.
class Spread {
 public:
  void Add(double seconds) { runs_.push_back(seconds); }
  int Count() const { return static_cast<int>(runs_.size()); }
  double Min() const { return *std::min_element(runs_.begin(), runs_.end()); }
  double Max() const { return *std::max_element(runs_.begin(), runs_.end()); }
  double Median() const {
    std::vector<double> sorted = runs_;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  }

 private:
  std::vector<double> runs_;
};

// Rounds of a measured run against its baseline; odd, so that each median is one run.
inline constexpr int kRounds = 5;

// A measured run and the baseline it is divided by, taken in turns (baseline first), so that
// a busy moment of the machine or a disk still writing back falls on both alike. Both are
// warmed up once first, as the launcher's starts are: the first run pays for what an earlier
// case left in the caches and on the disk.
struct Turns {
  Spread measured;
  Spread baseline;
  double Ratio() const { return measured.Median() / baseline.Median(); }
};

inline Turns TakeTurns(const std::function<double()>& baseline,
                       const std::function<double()>& measured, int rounds = kRounds) {
  baseline();
  measured();
  Turns turns;
  for (int round = 0; round < rounds; ++round) {
    turns.baseline.Add(baseline());
    turns.measured.Add(measured());
  }
  return turns;
}

// The fields of a case's line that the turns add after its own: the rounds and the spread of
// both sides; seconds= and baseline_seconds= of the line are the medians.
inline std::string SpreadFields(const Turns& turns) {
  char text[160];
  std::snprintf(text, sizeof text,
                "rounds=%d seconds_min=%.3f seconds_max=%.3f baseline_min=%.3f baseline_max=%.3f",
                turns.measured.Count(), turns.measured.Min(), turns.measured.Max(),
                turns.baseline.Min(), turns.baseline.Max());
  return text;
}

}  // namespace bench
