// A reproducible record for the tests: n samples of standard normal noise.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace kavrimo::testing {

inline std::vector<double> whiteNoise(std::uint64_t seed, int n) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& s : x) s = g(rng);
  return x;
}

}  // namespace kavrimo::testing
