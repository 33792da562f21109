// Trajectories like those of two horizontal components' responses, for the
// RotD tests and benchmark: two correlated noises, smoothed and shaped by an
// envelope (a rise, a strong phase, a decay), each through the same lightly
// damped resonator (a two-pole filter tuned to the period). Test data only:
// std::cos and std::exp set its values, which need not match across platforms.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace kavrimo::testing {

struct HorizontalPair {
  std::vector<double> a, b;  // component 1 and component 2, the same length
};

inline HorizontalPair horizontalResponses(std::uint64_t seed,
                                          int n,               // samples
                                          double dt,           // time step, s
                                          double period,       // resonator period, s
                                          double correlation)  // of the two ground noises, -1 ... 1
{
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  const double pi = 3.14159265358979323846;
  const double w = 2 * pi * dt / period;       // resonator angle per sample
  const double r = std::exp(-0.05 * w);        // about 5 % damping
  const double c1 = 2 * r * std::cos(w), c2 = -r * r;
  const double duration = n * dt;
  HorizontalPair p{std::vector<double>(static_cast<std::size_t>(n)),
                   std::vector<double>(static_cast<std::size_t>(n))};
  double s1 = 0, s2 = 0;                   // smoothed ground noises
  double y1 = 0, y1p = 0, y2 = 0, y2p = 0;  // resonator states
  for (int i = 0; i < n; ++i) {
    const double z1 = g(rng), z2 = g(rng);
    const double x1 = z1, x2 = correlation * z1 + std::sqrt(1 - correlation * correlation) * z2;
    s1 = 0.7 * s1 + 0.3 * x1;
    s2 = 0.7 * s2 + 0.3 * x2;
    const double t = i * dt / duration;  // 0 ... 1
    const double envelope = t < 0.1 ? t / 0.1 : (t < 0.4 ? 1.0 : std::exp(-8 * (t - 0.4)));
    const double n1 = c1 * y1 + c2 * y1p + envelope * s1;
    const double n2 = c1 * y2 + c2 * y2p + envelope * s2;
    y1p = y1;
    y1 = n1;
    y2p = y2;
    y2 = n2;
    p.a[static_cast<std::size_t>(i)] = y1;
    p.b[static_cast<std::size_t>(i)] = y2;
  }
  return p;
}

}  // namespace kavrimo::testing
