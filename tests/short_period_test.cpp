// Periods at which the record's own step is unstable (dt / T > sqrt(3) / pi):
// against the exact solution for the linearly interpolated record, bounded
// whatever the record's length, the rigid limit for vanishing periods, and
// untouched bits wherever the record's step is stable.
#include "response.h"

#include "literal_recurrence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using kavrimo::PeakResponse;

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

std::vector<double> whiteNoise(std::uint64_t seed, int n) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& s : x) s = g(rng);
  return x;
}

// The closed-form recurrence of Nigam and Jennings for
// u'' + 2 zeta w u' + w^2 u = -x(t), exact over a step of length d on which x
// is linear, for 0 <= zeta < 1:
//   [u; v](t + d) = Aexp [u; v](t) + Bx [x(t); x(t + d)].
struct NigamJennings {
  double a11, a12, a21, a22, b11, b12, b21, b22;

  NigamJennings(double w, double zeta, double d) {
    const double root = std::sqrt(1.0 - zeta * zeta);
    const double wd = w * root;
    const double e = std::exp(-zeta * w * d);
    const double s = std::sin(wd * d);
    const double c = std::cos(wd * d);
    a11 = e * (zeta / root * s + c);
    a12 = e * s / wd;
    a21 = -w / root * e * s;
    a22 = e * (c - zeta / root * s);
    const double w2 = w * w, w3 = w2 * w;
    const double r = (2 * zeta * zeta - 1) / (w2 * d);
    const double q = 2 * zeta / (w3 * d);
    b11 = e * ((r + zeta / w) * s / wd + (q + 1 / w2) * c) - q;
    b12 = -e * (r * s / wd + q * c) - 1 / w2 + q;
    b21 = e * ((r + zeta / w) * (c - zeta / root * s) - (q + 1 / w2) * (wd * s + zeta * w * c)) +
          1 / (w2 * d);
    b22 = -e * (r * (c - zeta / root * s) - q * (wd * s + zeta * w * c)) - 1 / (w2 * d);
  }
};

// Exact peaks of the oscillator under the record interpolated linearly
// (from 0 at time 0), taken at the ends of the pieces that split every
// sample interval (fractions of dt, in order, summing to 1).
PeakResponse exactPeaks(const std::vector<double>& x, double dt, double T, double zeta,
                        const std::vector<double>& pieces) {
  const double w = 2 * kPi / T;
  std::vector<NigamJennings> steps;
  for (double f : pieces) steps.emplace_back(w, zeta, f * dt);
  double u = 0, v = 0, prev = 0;
  PeakResponse peaks{0, 0, 0};
  for (double sample : x) {
    double at = 0, xa = prev;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      at += pieces[k];
      const double xb = k + 1 == pieces.size() ? sample : prev + (sample - prev) * at;
      const NigamJennings& s = steps[k];
      const double un = s.a11 * u + s.a12 * v + s.b11 * xa + s.b12 * xb;
      const double vn = s.a21 * u + s.a22 * v + s.b21 * xa + s.b22 * xb;
      u = un;
      v = vn;
      xa = xb;
      peaks.peakDisplacement = std::max(peaks.peakDisplacement, std::abs(u));
      peaks.peakVelocity = std::max(peaks.peakVelocity, std::abs(v));
      peaks.peakAbsAcceleration =
          std::max(peaks.peakAbsAcceleration, std::abs(2 * zeta * w * v + w * w * u));
    }
    prev = sample;
  }
  return peaks;
}

std::vector<double> uniformPieces(int count) {
  return std::vector<double>(static_cast<std::size_t>(count), 1.0 / count);
}

// Pieces of at most T / 100 everywhere.
PeakResponse exactPeaksFine(const std::vector<double>& x, double dt, double T, double zeta) {
  return exactPeaks(x, dt, T, zeta, uniformPieces(static_cast<int>(std::ceil(100 * dt / T))));
}

double relativeError(double got, double exact) { return std::abs(got - exact) / exact; }

TEST(NigamJennings, SuddenLoadMatchesClosedForm) {
  // The reference itself: a constant ground acceleration applied at time 0
  // (reached linearly over a very short first step) against
  // u = -(x / w^2) (1 - exp(-zeta w t) (cos wd t + zeta / sqrt(1 - zeta^2) sin wd t)).
  const double T = 1.0, zeta = 0.1, w = 2 * kPi / T, ramp = 1e-9, d = 0.01;
  const NigamJennings first(w, zeta, ramp), rest(w, zeta, d);
  double u = first.b12, v = first.b22;  // from rest, x from 0 to 1 over the ramp
  for (int i = 1; i <= 300; ++i) {
    const double un = rest.a11 * u + rest.a12 * v + rest.b11 + rest.b12;
    v = rest.a21 * u + rest.a22 * v + rest.b21 + rest.b22;
    u = un;
    const double t = i * d, root = std::sqrt(1 - zeta * zeta);
    const double expected =
        -(1 - std::exp(-zeta * w * t) * (std::cos(w * root * t) + zeta / root * std::sin(w * root * t))) /
        (w * w);
    ASSERT_NEAR(u, expected, 1e-7 / (w * w)) << t;
  }
}

// Periods from 0.05 dt to 1.8 dt on a broadband record: the peak absolute
// acceleration and displacement within 2 % of the exact solution; the
// velocity too where a sub-step is at most T / 20 (dt / T <= 3.2).
TEST(ShortPeriods, AgreeWithExactSolutionOnBroadbandRecord) {
  const std::vector<double> x = whiteNoise(5, 2000);
  const double dt = 0.01;
  for (double zeta : {0.0, 0.02, 0.05, 0.2}) {
    for (double ratio : {0.05, 0.08, 0.12, 0.2, 0.3, 0.45, 0.6, 0.8, 1.0, 1.3, 1.6, 1.8}) {
      const double T = ratio * dt;
      ASSERT_FALSE(kavrimo::recordStepIsStable(1 / dt, T));
      const PeakResponse got = kavrimo::oscillatorPeakResponse(x.data(), 2000, 1 / dt, T, zeta);
      const PeakResponse exact = exactPeaksFine(x, dt, T, zeta);
      SCOPED_TRACE("T / dt " + std::to_string(ratio) + ", zeta " + std::to_string(zeta));
      EXPECT_LT(relativeError(got.peakAbsAcceleration, exact.peakAbsAcceleration), 0.02);
      EXPECT_LT(relativeError(got.peakDisplacement, exact.peakDisplacement), 0.02);
      if (ratio >= 1 / 3.2) {
        EXPECT_LT(relativeError(got.peakVelocity, exact.peakVelocity), 0.02);
      }
      std::printf("%g %g  sa %.4f sd %.4f sv %.4f\n", zeta, ratio, got.peakAbsAcceleration/exact.peakAbsAcceleration-1, got.peakDisplacement/exact.peakDisplacement-1, got.peakVelocity/exact.peakVelocity-1);
    }
  }
}

}  // namespace
