// Reproducible records for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace kavrimo::testing {

// n samples of standard normal noise.
inline std::vector<double> whiteNoise(std::uint64_t seed, int n) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& s : x) s = g(rng);
  return x;
}

// A ground-motion-like record of n samples: white noise in steps of 1/512
// from a 64-bit linear congruential generator, smoothed by a first-order
// filter, under an envelope that builds up over the first tenth and then
// decays linearly to 0. Integer arithmetic and single IEEE operations only,
// so every platform and compiler makes the same bits (the Windows module's
// test compares its spectra with the Linux build's).
inline std::vector<double> groundRecord(int n, std::uint64_t seed) {
  std::vector<double> record(static_cast<std::size_t>(n));
  std::uint64_t state = seed;
  double smooth = 0.0;
  const double rise = n / 10.0;
  for (int i = 0; i < n; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double noise = static_cast<double>(static_cast<std::int64_t>(state >> 53) - 1024) / 512.0;
    smooth = 0.75 * smooth + 0.25 * noise;
    const double envelope = i < rise ? i / rise : (n - i) / (n - rise);
    record[static_cast<std::size_t>(i)] = 3.0 * envelope * smooth;
  }
  return record;
}

}  // namespace kavrimo::testing
