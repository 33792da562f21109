// The benchmarks' shared inputs: a white-noise record and periods spaced
// evenly in log.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace kavrimo::bench {

// n samples of standard normal white noise, the same on every run (seed 1).
inline std::vector<double> whiteNoise(std::int32_t n) {
  std::mt19937_64 rng(1);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& s : x) s = g(rng);
  return x;
}

// count periods spaced evenly in log from `from` to `to` (`from` alone when
// count is 1).
inline std::vector<double> logPeriods(double from, double to, std::int32_t count) {
  std::vector<double> periods(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const double f = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
    periods[static_cast<std::size_t>(i)] = from * std::pow(to / from, f);
  }
  return periods;
}

}  // namespace kavrimo::bench
