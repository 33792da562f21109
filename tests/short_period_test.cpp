// Periods at which the record's own step is unstable (dt / T > sqrt(3) / pi):
// against the exact solution for the linearly interpolated record, bounded
// whatever the record's length, the rigid limit for vanishing periods, and
// untouched bits wherever the record's step is stable.
#include "newmark.h"
#include "record_peak.h"

#include "literal_recurrence.h"
#include "nigam_jennings.h"
#include "white_noise.h"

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

using kavrimo::testing::whiteNoise;

using NigamJennings = kavrimo::testing::NigamJennings<double>;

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

// The peaks of the oscillator under the record interpolated linearly, for
// any damping: the literal recurrence on the record upsampled to steps of at
// most T / 200 (stable, and accurate to about 1e-4 there).
PeakResponse upsampledLiteralPeaks(const std::vector<double>& x, double dt, double T, double zeta) {
  const int up = static_cast<int>(std::ceil(200 * dt / T));
  kavrimo::testing::LiteralRecurrence fine(up / dt, T, zeta);
  double prev = 0;
  for (double sample : x) {
    for (int j = 1; j <= up; ++j) fine.step(j == up ? sample : prev + (sample - prev) * j / up);
    prev = sample;
  }
  return {fine.peaks[0], fine.peaks[1], fine.peaks[2]};
}

constexpr double kShortRatios[] = {0.05, 0.08, 0.12, 0.2, 0.3, 0.45, 0.6, 0.8, 1.0, 1.3, 1.6, 1.8};

// Periods from 0.05 dt to 1.8 dt on a broadband record, against the exact
// solution: peak absolute acceleration and displacement within 2 %, and the
// velocity too where a sub-step is at most T / 20 (dt / T <= 6.4).
TEST(ShortPeriods, AgreeWithExactSolutionOnBroadbandRecord) {
  const std::vector<double> x = whiteNoise(5, 2000);
  const double dt = 0.01;
  for (double zeta : {0.02, 0.05, 0.2, 1.0, 1.5}) {
    for (double ratio : kShortRatios) {
      const double T = ratio * dt;
      ASSERT_FALSE(kavrimo::recordStepIsStable(1 / dt, T));
      const PeakResponse got = kavrimo::oscillatorPeakResponse(x.data(), 2000, 1 / dt, T, zeta);
      const PeakResponse exact =
          zeta < 1 ? exactPeaksFine(x, dt, T, zeta) : upsampledLiteralPeaks(x, dt, T, zeta);
      SCOPED_TRACE("T / dt " + std::to_string(ratio) + ", zeta " + std::to_string(zeta));
      EXPECT_LT(relativeError(got.peakAbsAcceleration, exact.peakAbsAcceleration), 0.02);
      EXPECT_LT(relativeError(got.peakDisplacement, exact.peakDisplacement), 0.02);
      if (ratio >= 1 / 6.4) {
        EXPECT_LT(relativeError(got.peakVelocity, exact.peakVelocity), 0.02);
      }
    }
  }
}

// The sub-stepped run takes its peaks at the ends of m = min(ceil(20 dt / T),
// 128) equal sub-steps of every sample, and most samples, those that cannot
// raise a peak, are advanced without visiting their sub-steps. So its peaks
// must be those of the exact solution sampled at exactly those points, to
// rounding, on records whose peaks come early, late, and from one lone spike
// after a long quiet stretch.
TEST(ShortPeriods, PeaksAreTheExactSolutionsAtEverySubStep) {
  std::vector<double> spike = whiteNoise(9, 1500);
  for (double& s : spike) s *= 0.01;
  spike[1200] = 3.0;
  std::vector<double> growing = whiteNoise(10, 1500);
  for (std::size_t i = 0; i < growing.size(); ++i) growing[i] *= 0.2 + static_cast<double>(i) / 1500.0;
  const std::vector<double> noise = whiteNoise(11, 1500);
  const double dt = 0.02;
  for (const std::vector<double>* x : std::vector<const std::vector<double>*>{&noise, &spike, &growing}) {
    for (double zeta : {0.0, 0.02, 0.05, 0.3}) {
      for (double ratio : {0.55, 0.3, 0.1, 0.01, 0.001}) {
        const double T = ratio * dt;
        const int m = std::min(128, static_cast<int>(std::ceil(20.0 / ratio)));
        const PeakResponse got = kavrimo::oscillatorPeakResponse(
            x->data(), static_cast<std::int32_t>(x->size()), 1 / dt, T, zeta);
        const PeakResponse exact = exactPeaks(*x, dt, T, zeta, uniformPieces(m));
        SCOPED_TRACE("T / dt " + std::to_string(ratio) + ", zeta " + std::to_string(zeta));
        EXPECT_LT(relativeError(got.peakAbsAcceleration, exact.peakAbsAcceleration), 1e-8);
        EXPECT_LT(relativeError(got.peakDisplacement, exact.peakDisplacement), 1e-8);
        EXPECT_LT(relativeError(got.peakVelocity, exact.peakVelocity), 1e-8);
      }
    }
  }
}

// Undamped, white noise piles up free vibration of period T from every
// sample, a large share of the peak, which the sub-step grid samples at up to
// T / 10 where dt / T > 6.4.
TEST(ShortPeriods, UndampedAgreeWithExactSolutionOnBroadbandRecord) {
  const std::vector<double> x = whiteNoise(5, 2000);
  const double dt = 0.01;
  for (double ratio : kShortRatios) {
    const double T = ratio * dt;
    const PeakResponse got = kavrimo::oscillatorPeakResponse(x.data(), 2000, 1 / dt, T, 0.0);
    const PeakResponse exact = exactPeaksFine(x, dt, T, 0.0);
    const double tolerance = ratio >= 1 / 6.4 ? 0.02 : 0.03;
    SCOPED_TRACE("T / dt " + std::to_string(ratio));
    EXPECT_LT(relativeError(got.peakAbsAcceleration, exact.peakAbsAcceleration), tolerance);
    EXPECT_LT(relativeError(got.peakDisplacement, exact.peakDisplacement), tolerance);
    if (ratio >= 1 / 6.4) {
      EXPECT_LT(relativeError(got.peakVelocity, exact.peakVelocity), 0.02);
    }
  }
}

// With damping, ten times the record gives peaks that grow no faster than
// the record's own extremes do, for every period up to 1.9 dt.
TEST(ShortPeriods, NoPeriodGrowsWithTheRecordsLength) {
  const std::vector<double> x = whiteNoise(3, 40000);
  const double dt = 0.01;
  for (double zeta : {0.02, 0.05, 1.5}) {
    for (double ratio : {1e-6, 1e-3, 0.01, 0.1, 0.3, 0.5, 0.9, 1.2, 1.5, 1.8, 1.81, 1.85, 1.9}) {
      const double T = ratio * dt;
      const PeakResponse shortRun = kavrimo::oscillatorPeakResponse(x.data(), 4000, 1 / dt, T, zeta);
      const PeakResponse longRun = kavrimo::oscillatorPeakResponse(x.data(), 40000, 1 / dt, T, zeta);
      SCOPED_TRACE("T / dt " + std::to_string(ratio) + ", zeta " + std::to_string(zeta));
      for (auto field : {&PeakResponse::peakDisplacement, &PeakResponse::peakVelocity,
                         &PeakResponse::peakAbsAcceleration}) {
        EXPECT_TRUE(std::isfinite(longRun.*field));
        EXPECT_GT(shortRun.*field, 0.0);
        EXPECT_LT(longRun.*field, 1.5 * (shortRun.*field));
      }
    }
  }
}

// The bound on how far the exact peak absolute acceleration (and k times the
// peak displacement) lies from the record's peak, written out from its
// derivation: each slope change ds (at most 4 peak / dt) leaves a free
// vibration of absolute acceleration at most |ds| / omega_d, decaying by
// exp(-zeta omega dt) per sample, or not at all when undamped.
double stiffBound(double dt, double T, double zeta, std::size_t n) {
  const double w = 2 * kPi / T;
  const double corners = static_cast<double>(n);
  const double memory = zeta > 0 ? std::min(corners, 1 / (1 - std::exp(-zeta * w * dt))) : corners;
  return 4 / (w * std::sqrt(1 - zeta * zeta) * dt) * memory * (1 + zeta);
}

// Exact peaks for a very short period, pieces of T / 50 while the free
// vibration of a sample's slope change lasts (40 / (zeta omega)) and one
// piece for the rest of the sample.
PeakResponse exactStiffPeaks(const std::vector<double>& x, double dt, double T, double zeta) {
  const double fine = T / 50 / dt;
  const int count = static_cast<int>(std::ceil(40 / (zeta * 2 * kPi / T) / (T / 50)));
  std::vector<double> pieces(static_cast<std::size_t>(count), fine);
  pieces.push_back(1 - fine * count);
  return exactPeaks(x, dt, T, zeta, pieces);
}

std::vector<double> squareWave(int n) {
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = i % 2 == 0 ? 1.0 : -1.0;
  return x;
}

// Where the bound is below 1e-4 the run returns the record's peak itself,
// and the exact solution confirms the bound, for the peak displacement too
// (the peak over k). The velocity is the steepest slope over k: the exact
// one overshoots it after a slope change by at most
// exp(-pi zeta / sqrt(1 - zeta^2)) times the change.
TEST(StiffLimit, IsTheRecordsPeakWithinTheBound) {
  const double dt = 0.01;
  const std::vector<double> records[] = {whiteNoise(9, 300), squareWave(300)};
  for (const std::vector<double>& x : records) {
    const auto n = static_cast<std::int32_t>(x.size());
    const double peak = kavrimo::recordPeak(x.data(), n);
    double steepest = std::abs(x[0]);
    for (std::size_t i = 1; i < x.size(); ++i) steepest = std::max(steepest, std::abs(x[i] - x[i - 1]));
    for (double zeta : {0.05, 0.2}) {
      for (double ratio : {1e-5, 3e-6}) {
        const double T = ratio * dt, w = 2 * kPi / T;
        const double bound = stiffBound(dt, T, zeta, x.size());
        ASSERT_LT(bound, 1e-4);
        const PeakResponse got = kavrimo::oscillatorPeakResponse(x.data(), n, 1 / dt, T, zeta);
        const PeakResponse exact = exactStiffPeaks(x, dt, T, zeta);
        SCOPED_TRACE("T / dt " + std::to_string(ratio) + ", zeta " + std::to_string(zeta));
        EXPECT_EQ(bits(got.peakAbsAcceleration), bits(peak));
        EXPECT_LE(relativeError(exact.peakAbsAcceleration, peak), bound);
        EXPECT_LE(relativeError(exact.peakDisplacement * w * w, peak), bound);
        EXPECT_LE(relativeError(got.peakDisplacement * w * w, peak), 1e-12);
        const double overshoot = std::exp(-kPi * zeta / std::sqrt(1 - zeta * zeta));
        EXPECT_NEAR(got.peakVelocity, steepest / dt / (w * w), 1e-12 * got.peakVelocity);
        EXPECT_GE(exact.peakVelocity, got.peakVelocity * (1 - bound));
        EXPECT_LE(exact.peakVelocity, got.peakVelocity * (1 + 2 * overshoot));
      }
    }
  }
}

// The rigid limit is taken only within its tolerance: at the longest period
// for which the run returns it (its displacement is then peak / k, which a
// sub-stepped run exceeds by the damper's share), the exact peak absolute
// acceleration of a square wave, whose slope changes by the most at every
// sample, still lies within 1e-4 of the record's peak.
TEST(StiffLimit, IsTakenOnlyWithinItsTolerance) {
  const double dt = 0.01;
  const std::vector<double> x = squareWave(300);
  const auto n = static_cast<std::int32_t>(x.size());
  const double peak = kavrimo::recordPeak(x.data(), n);
  for (double zeta : {0.05, 0.2}) {
    const auto isRigid = [&](double T) {
      const double w = 2 * kPi / T;
      const PeakResponse got = kavrimo::oscillatorPeakResponse(x.data(), n, 1 / dt, T, zeta);
      return relativeError(got.peakDisplacement * w * w, peak) <= 1e-12;
    };
    double rigid = 1e-7 * dt, subStepped = 0.05 * dt;
    ASSERT_TRUE(isRigid(rigid));
    ASSERT_FALSE(isRigid(subStepped));
    while (subStepped / rigid > 1 + 1e-6) {
      const double mid = std::sqrt(rigid * subStepped);
      (isRigid(mid) ? rigid : subStepped) = mid;
    }
    const PeakResponse exact = exactStiffPeaks(x, dt, rigid, zeta);
    SCOPED_TRACE("T / dt " + std::to_string(rigid / dt) + ", zeta " + std::to_string(zeta));
    EXPECT_LE(relativeError(exact.peakAbsAcceleration, peak), 1e-4);
  }
}

// The bound holds where it is large enough to see, both for the exact
// solution and for the sub-stepped run; the square wave changes slope by the
// largest amount at every sample and comes close to it.
TEST(StiffLimit, BoundHoldsWhereItIsVisible) {
  const double dt = 0.01;
  const std::vector<double> records[] = {whiteNoise(9, 300), squareWave(300)};
  double largestShare = 0;
  for (const std::vector<double>& x : records) {
    const auto n = static_cast<std::int32_t>(x.size());
    const double peak = kavrimo::recordPeak(x.data(), n);
    for (double zeta : {0.05, 0.2}) {
      for (double ratio : {0.05, 0.02, 0.01, 0.003}) {
        const double T = ratio * dt;
        const double bound = stiffBound(dt, T, zeta, x.size());
        const PeakResponse got = kavrimo::oscillatorPeakResponse(x.data(), n, 1 / dt, T, zeta);
        const PeakResponse exact = exactPeaksFine(x, dt, T, zeta);
        SCOPED_TRACE("T / dt " + std::to_string(ratio) + ", zeta " + std::to_string(zeta));
        EXPECT_LE(relativeError(exact.peakAbsAcceleration, peak), bound);
        EXPECT_LE(relativeError(got.peakAbsAcceleration, peak), bound);
        largestShare = std::max(largestShare, relativeError(exact.peakAbsAcceleration, peak) / bound);
      }
    }
  }
  EXPECT_GT(largestShare, 0.25);
}

// As T goes to 0 the peak absolute acceleration tends to the record's peak,
// damped or not, down to periods that are denormal numbers, for tiny and
// huge steps alike; the other peaks are never NaN (the displacement of a
// period of 1e297 overflows, as it should). Undamped, the bound counts
// every sample's free vibration.
TEST(StiffLimit, VanishingPeriodTendsToTheRecordsPeak) {
  const std::vector<double> x = whiteNoise(13, 1000);
  const double peak = kavrimo::recordPeak(x.data(), 1000);
  const double denormal = std::numeric_limits<double>::denorm_min();
  struct Case {
    double dt, T;
  };
  const Case cases[] = {{0.01, 1e-4},   {0.01, 1e-5},   {0.01, 1e-6},         {0.01, 1e-8},
                        {0.01, 1e-300}, {0.01, 1e-310}, {0.01, denormal},     {1e-300, 1e-305},
                        {1e-300, 1e-303}, {1e300, 1e297}, {1e300, 1.0}};
  for (double zeta : {0.0, 0.05}) {
    for (const Case& c : cases) {
      const PeakResponse got = kavrimo::oscillatorPeakResponse(x.data(), 1000, 1 / c.dt, c.T, zeta);
      ::testing::Message where;
      where << "dt " << c.dt << ", T " << c.T << ", zeta " << zeta;
      SCOPED_TRACE(where);
      const double ratio = c.T / c.dt;
      const double bound = ratio > 0 ? stiffBound(1.0, ratio, zeta, x.size()) : 0.0;
      EXPECT_LE(relativeError(got.peakAbsAcceleration, peak), std::min(bound, 0.5));
      EXPECT_FALSE(std::isnan(got.peakDisplacement));
      EXPECT_FALSE(std::isnan(got.peakVelocity));
    }
  }
}

// Wherever the record's step is stable, the run is the literal recurrence to
// the bit, up to the last period on the stable side.
TEST(ShortPeriods, StablePeriodsKeepTheRecurrencesBits) {
  const std::vector<double> x = whiteNoise(17, 3000);
  for (double dt : {0.01, 0.005, 0.02}) {
    double stable = 2 * dt, unstable = 1.5 * dt;  // bisect for the last stable period
    while (std::nextafter(unstable, stable) != stable) {
      const double mid = unstable + (stable - unstable) / 2;
      (kavrimo::recordStepIsStable(1 / dt, mid) ? stable : unstable) = mid;
    }
    ASSERT_FALSE(kavrimo::recordStepIsStable(1 / dt, unstable));
    for (double T : {stable, std::nextafter(stable, 1.0), 1.8139 * dt, 1.9 * dt, 2.5 * dt, 40 * dt}) {
      for (double zeta : {0.0, 0.05, 1.5}) {
        ASSERT_TRUE(kavrimo::recordStepIsStable(1 / dt, T));
        kavrimo::testing::LiteralRecurrence ref(1 / dt, T, zeta);
        for (double s : x) ref.step(s);
        const PeakResponse got = kavrimo::oscillatorPeakResponse(x.data(), 3000, 1 / dt, T, zeta);
        SCOPED_TRACE("T / dt " + std::to_string(T / dt) + ", zeta " + std::to_string(zeta));
        EXPECT_EQ(bits(got.peakDisplacement), bits(ref.peaks[0]));
        EXPECT_EQ(bits(got.peakVelocity), bits(ref.peaks[1]));
        EXPECT_EQ(bits(got.peakAbsAcceleration), bits(ref.peaks[2]));
      }
    }
    // Just on the unstable side the run is bounded, unlike the recurrence.
    const PeakResponse edge = kavrimo::oscillatorPeakResponse(x.data(), 3000, 1 / dt, unstable, 0.05);
    EXPECT_LT(edge.peakAbsAcceleration, 20 * kavrimo::recordPeak(x.data(), 3000));
  }
}

// The stability test where its two sides overflow or underflow together:
// T / dt decides.
TEST(RecordStepIsStable, DecidesOnTheRatioWhereBothSidesOverflow) {
  struct Case {
    double invDt, period;
    bool stable;
  };
  const Case cases[] = {{1e300, 1e-305, false}, {1e300, 1e-299, true}, {1e-300, 1e297, false},
                        {1e-300, 1e301, true},  {100.0, 0.0181, false}, {100.0, 0.0182, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(kavrimo::recordStepIsStable(c.invDt, c.period), c.stable) << c.invDt << " " << c.period;
  }
}

// Inputs out of the ordinary at short periods. An unset expectation is not
// checked; NaN expects a NaN.
struct ShortEdge {
  const char* name;
  std::int32_t n;  // samples of kRecord read, 0 or less passes no record
  double invDt, period, zeta;
  double displacement, velocity, absAcceleration;
};

const double kRecord[] = {0.5, -3.0, 2.0, -0.25};
// Quasi-static peaks of kRecord at T = 1e-9: peak / k and the steepest
// slope (5 / dt) over k, with 1 / k = (T / (2 pi))^2.
const double kInvK = (1e-9 / (2 * kPi)) * (1e-9 / (2 * kPi));

void PrintTo(const ShortEdge& c, std::ostream* os) { *os << c.name; }

class ShortPeriodEdge : public ::testing::TestWithParam<ShortEdge> {};

TEST_P(ShortPeriodEdge, GivesItsPeaks) {
  const ShortEdge& c = GetParam();
  const PeakResponse r =
      kavrimo::oscillatorPeakResponse(c.n > 0 ? kRecord : nullptr, c.n, c.invDt, c.period, c.zeta);
  const double expected[] = {c.displacement, c.velocity, c.absAcceleration};
  const double got[] = {r.peakDisplacement, r.peakVelocity, r.peakAbsAcceleration};
  for (int i = 0; i < 3; ++i) {
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << i;
    } else {
      EXPECT_NEAR(got[i], expected[i], 1e-12 * expected[i]) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortPeriodEdge,
    ::testing::Values(
        ShortEdge{"EmptyRecord", 0, 100.0, 0.001, 0.05, 0, 0, 0},
        ShortEdge{"NegativeCount", -2, 100.0, 1e-9, 0.05, 0, 0, 0},
        ShortEdge{"StiffLimit", 4, 100.0, 1e-9, 0.05, 3 * kInvK, 500 * kInvK, 3},
        ShortEdge{"StiffLimitNegativePeriod", 4, 100.0, -1e-9, 0.05, 3 * kInvK, 500 * kInvK, 3},
        ShortEdge{"NaNPeriod", 4, 100.0, kNaN, 0.05, kNaN, kNaN, kNaN},
        // As with the record's own step: NaN in the run leaves the peaks at 0.
        ShortEdge{"NaNTimeStep", 4, kNaN, 0.001, 0.05, 0, 0, 0},
        ShortEdge{"NaNDamping", 4, 100.0, 0.001, kNaN, 0, 0, 0},
        ShortEdge{"InfiniteDamping", 4, 100.0, 0.001, kInf, 0, 0, 0},
        // An endless step: the load changes infinitely slowly, the response is
        // quasi-static with no velocity.
        ShortEdge{"InfiniteTimeStep", 4, 0.0, 0.001, 0.05, 3 * (0.001 / (2 * kPi)) * (0.001 / (2 * kPi)),
                  0, 3}),
    [](const ::testing::TestParamInfo<ShortEdge>& param) { return std::string(param.param.name); });

// A negative period (and a negative step) behave as their magnitudes on the
// sub-stepped path too.
TEST(ShortPeriods, SignsOfPeriodAndStepDoNotMatter) {
  const std::vector<double> x = whiteNoise(21, 500);
  for (double T : {1e-3, 0.005, 0.015}) {
    const PeakResponse pos = kavrimo::oscillatorPeakResponse(x.data(), 500, 100.0, T, 0.05);
    for (const PeakResponse other : {kavrimo::oscillatorPeakResponse(x.data(), 500, 100.0, -T, 0.05),
                                     kavrimo::oscillatorPeakResponse(x.data(), 500, -100.0, T, 0.05)}) {
      EXPECT_EQ(bits(pos.peakDisplacement), bits(other.peakDisplacement)) << T;
      EXPECT_EQ(bits(pos.peakVelocity), bits(other.peakVelocity)) << T;
      EXPECT_EQ(bits(pos.peakAbsAcceleration), bits(other.peakAbsAcceleration)) << T;
    }
  }
}

}  // namespace
