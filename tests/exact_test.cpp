// The exact kernels against the closed-form Nigam-Jennings recurrence (at
// samples, and on a 64 times finer grid for the peaks between samples), the
// same bits at every instruction set level, and their edge cases.
#include "exact.h"
#include "exact/levels.h"
#include "newmark.h"
#include "record_peak.h"
#include "sweep/levels.h"

#include "nigam_jennings.h"
#include "simd_levels.h"
#include "white_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using kavrimo::PeakSampling;
using kavrimo::detail::SimdLevel;
using kavrimo::testing::whiteNoise;

constexpr double kPi = 3.14159265358979323846;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

double relativeError(double got, double exact) { return std::abs(got - exact) / exact; }

struct Peaks {
  double sd, sv, sa;
};

// The closed-form recurrence in long double on the record interpolated
// linearly (from 0 at time 0) at `pieces` equal pieces per sample, peaks at
// the end of every piece.
Peaks closedFormPeaks(const std::vector<double>& x, double dt, double T, double zeta, int pieces) {
  using Real = long double;
  const auto z = static_cast<Real>(zeta);
  const Real w = 2 * static_cast<Real>(kPi) / static_cast<Real>(T);
  const kavrimo::testing::NigamJennings<Real> s(w, z, static_cast<Real>(dt) / pieces);
  Real u = 0, v = 0, prev = 0;
  Real sd = 0, sv = 0, sa = 0;
  for (double sample : x) {
    const auto next = static_cast<Real>(sample);
    Real xa = prev;
    for (int k = 1; k <= pieces; ++k) {
      const Real xb = k == pieces ? next : prev + (next - prev) * k / pieces;
      const Real un = s.a11 * u + s.a12 * v + s.b11 * xa + s.b12 * xb;
      const Real vn = s.a21 * u + s.a22 * v + s.b21 * xa + s.b22 * xb;
      u = un;
      v = vn;
      xa = xb;
      sd = std::max(sd, std::abs(u));
      sv = std::max(sv, std::abs(v));
      sa = std::max(sa, std::abs(2 * z * w * v + w * w * u));
    }
    prev = next;
  }
  return {static_cast<double>(sd), static_cast<double>(sv), static_cast<double>(sa)};
}

// Periods from 0.0107 s to 10 s, evenly spaced in log. None divides a step
// of the tests a whole number of times: undamped, such a period has no
// velocity at samples at all, and its peak would be rounding noise.
std::vector<double> periodList(int count) {
  std::vector<double> periods;
  for (int i = 0; i < count; ++i) periods.push_back(0.0107 * std::pow(10.0 / 0.0107, i / (count - 1.0)));
  return periods;
}

constexpr double kZetas[] = {0.0, 0.02, 0.05, 0.2, 0.9};
constexpr double kSteps[] = {0.005, 0.02};

struct Spectra {
  std::vector<double> sd, sv, sa;
  explicit Spectra(std::size_t pairs) : sd(pairs), sv(pairs), sa(pairs) {}
};

Spectra exactSpectra(const std::vector<double>& x, double dt, const std::vector<double>& periods,
                     const std::vector<double>& zetas, PeakSampling sampling) {
  Spectra s(periods.size() * zetas.size());
  kavrimo::exactSpectra(x.data(), static_cast<std::int32_t>(x.size()), dt, periods.data(),
                        static_cast<std::int32_t>(periods.size()), zetas.data(),
                        static_cast<std::int32_t>(zetas.size()), sampling, s.sd.data(), s.sv.data(), s.sa.data());
  return s;
}

// At samples the recurrence is the exact solution: within 1e-9 of the closed
// form, from periods of half a step to 2000 steps.
TEST(ExactSpectra, AtSamplesIsTheClosedFormRecurrence) {
  const std::vector<double> x = whiteNoise(31, 3000);
  const std::vector<double> periods = periodList(13);
  const std::vector<double> zetas(std::begin(kZetas), std::end(kZetas));
  for (double dt : kSteps) {
    const Spectra got = exactSpectra(x, dt, periods, zetas, PeakSampling::atSamples);
    for (std::size_t z = 0; z < zetas.size(); ++z) {
      for (std::size_t t = 0; t < periods.size(); ++t) {
        const Peaks ref = closedFormPeaks(x, dt, periods[t], zetas[z], 1);
        const std::size_t k = t + periods.size() * z;
        SCOPED_TRACE("dt " + std::to_string(dt) + ", T " + std::to_string(periods[t]) + ", zeta " +
                     std::to_string(zetas[z]));
        EXPECT_LT(relativeError(got.sd[k], ref.sd), 1e-9);
        EXPECT_LT(relativeError(got.sv[k], ref.sv), 1e-9);
        EXPECT_LT(relativeError(got.sa[k], ref.sa), 1e-9);
      }
    }
  }
}

// Between samples: within 6e-4 of the continuous peaks (the closed form at
// 64 points per sample) wherever a period spans 16 samples or more (the
// largest error, 5e-4, is at 16 samples per period with zeta 0.9), and never
// below the peaks at samples.
TEST(ExactSpectra, BetweenSamplesFindsTheContinuousPeaks) {
  const std::vector<double> x = whiteNoise(32, 3000);
  const std::vector<double> periods = periodList(13);
  const std::vector<double> zetas(std::begin(kZetas), std::end(kZetas));
  for (double dt : kSteps) {
    const Spectra got = exactSpectra(x, dt, periods, zetas, PeakSampling::betweenSamples);
    const Spectra atSamples = exactSpectra(x, dt, periods, zetas, PeakSampling::atSamples);
    for (std::size_t z = 0; z < zetas.size(); ++z) {
      for (std::size_t t = 0; t < periods.size(); ++t) {
        const std::size_t k = t + periods.size() * z;
        SCOPED_TRACE("dt " + std::to_string(dt) + ", T " + std::to_string(periods[t]) + ", zeta " +
                     std::to_string(zetas[z]));
        EXPECT_GE(got.sd[k], atSamples.sd[k]);
        EXPECT_GE(got.sv[k], atSamples.sv[k]);
        EXPECT_GE(got.sa[k], atSamples.sa[k]);
        if (periods[t] < 16 * dt) continue;
        const Peaks ref = closedFormPeaks(x, dt, periods[t], zetas[z], 64);
        EXPECT_LT(relativeError(got.sd[k], ref.sd), 6e-4);
        EXPECT_LT(relativeError(got.sv[k], ref.sv), 6e-4);
        EXPECT_LT(relativeError(got.sa[k], ref.sa), 6e-4);
      }
    }
  }
}

Spectra spectraAtLevel(SimdLevel level, const std::vector<double>& x, double h, const std::vector<double>& periods,
                       const std::vector<double>& zetas, PeakSampling sampling) {
  Spectra s(periods.size() * zetas.size());
  kavrimo::detail::exactSpectraAtLevel(level, x.data(), static_cast<std::int32_t>(x.size()), h, periods.data(),
                                       static_cast<std::int32_t>(periods.size()), zetas.data(),
                                       static_cast<std::int32_t>(zetas.size()), sampling, s.sd.data(),
                                       s.sv.data(), s.sa.data());
  return s;
}

// Every level the CPU runs gives the scalar path's bits, for pair counts that
// leave part of a vector or of a block empty, zero periods among the others,
// and periods far shorter than the step.
class ExactLevel : public kavrimo::testing::AtEveryLevel {};

TEST_P(ExactLevel, GivesTheScalarBits) {
  const SimdLevel level = GetParam();
  const std::vector<double> x = whiteNoise(33, 1200);
  const std::vector<double> allPeriods = {0.37, 0.0, 2.5, 1e-4, 0.05, 0.011, 7.0, 0.2, 0.9,
                                          0.0, 3.3, 0.13, 1.7, 0.6, 0.02, 5.1, 0.31};
  const std::vector<double> allZetas = {0.05, 0.0, 0.2, 0.9, 0.02};
  struct Shape {
    std::size_t nT, nZ;
  };
  const Shape shapes[] = {{1, 1}, {3, 1}, {5, 2}, {7, 3}, {17, 1}, {9, 5}, {17, 5}};
  for (PeakSampling sampling : {PeakSampling::atSamples, PeakSampling::betweenSamples}) {
    for (const Shape shape : shapes) {
      const std::vector<double> periods(allPeriods.begin(), allPeriods.begin() + static_cast<long>(shape.nT));
      const std::vector<double> zetas(allZetas.begin(), allZetas.begin() + static_cast<long>(shape.nZ));
      const Spectra scalar = spectraAtLevel(SimdLevel::scalar, x, 0.01, periods, zetas, sampling);
      const Spectra got = spectraAtLevel(level, x, 0.01, periods, zetas, sampling);
      for (std::size_t k = 0; k < scalar.sd.size(); ++k) {
        SCOPED_TRACE(std::to_string(shape.nT) + " x " + std::to_string(shape.nZ) + ", pair " +
                     std::to_string(k) + ", sampling " + std::to_string(static_cast<int>(sampling)));
        EXPECT_EQ(bits(got.sd[k]), bits(scalar.sd[k]));
        EXPECT_EQ(bits(got.sv[k]), bits(scalar.sv[k]));
        EXPECT_EQ(bits(got.sa[k]), bits(scalar.sa[k]));
      }
    }
  }
}

// Every remainder of a vector or a block, 0 to 15 pairs past a whole number
// of blocks (none, one and two of the level's largest blocks), at samples and
// between them: the scalar bits, the padded lanes touching no pair's peaks.
TEST_P(ExactLevel, EveryRemainderLengthGivesTheScalarBits) {
  const SimdLevel level = GetParam();
  const std::vector<double> x = whiteNoise(34, 700);
  const std::vector<double> zetas = {0.05};
  for (PeakSampling sampling : {PeakSampling::atSamples, PeakSampling::betweenSamples}) {
    for (const std::size_t blocks : {std::size_t{0}, std::size_t{24}, std::size_t{48}}) {
      for (std::size_t remainder = 0; remainder < 16; ++remainder) {
        const std::size_t nT = blocks + remainder;
        std::vector<double> periods(nT);
        for (std::size_t t = 0; t < nT; ++t) periods[t] = 0.011 * std::pow(1.13, static_cast<double>(t));
        const Spectra scalar = spectraAtLevel(SimdLevel::scalar, x, 0.01, periods, zetas, sampling);
        const Spectra got = spectraAtLevel(level, x, 0.01, periods, zetas, sampling);
        for (std::size_t k = 0; k < nT; ++k) {
          SCOPED_TRACE(std::to_string(nT) + " pairs, pair " + std::to_string(k) + ", sampling " +
                       std::to_string(static_cast<int>(sampling)));
          EXPECT_EQ(bits(got.sd[k]), bits(scalar.sd[k]));
          EXPECT_EQ(bits(got.sv[k]), bits(scalar.sv[k]));
          EXPECT_EQ(bits(got.sa[k]), bits(scalar.sa[k]));
        }
      }
    }
  }
}

// A record held in pairs by a transform's real (even) and imaginary (odd)
// parts, sample i at time (i + 1) h being element i + 1 of even[0], odd[0],
// even[1], odd[1], ...: at every level, the scalar bits of the record laid out
// in order, for odd and even lengths; even[0], the rest point, is never read
// (a NaN there would show).
TEST_P(ExactLevel, PairsGiveTheScalarBitsOfTheRecordInOrder) {
  const SimdLevel level = GetParam();
  const std::vector<double> periods = {0.37, 0.0, 2.5, 1e-4, 0.05, 0.011, 7.0, 0.2, 0.9,
                                       0.0, 3.3, 0.13, 1.7, 0.6, 0.02, 5.1, 0.31};
  const std::vector<double> zetas = {0.05, 0.0, 0.2};
  for (const std::size_t n : {std::size_t{1199}, std::size_t{1200}}) {
    const std::vector<double> x = whiteNoise(35, static_cast<int>(n));
    std::vector<double> even(n / 2 + 1), odd((n + 1) / 2);
    even[0] = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 0; i < n; ++i) (i % 2 == 0 ? odd[i / 2] : even[(i + 1) / 2]) = x[i];
    for (PeakSampling sampling : {PeakSampling::atSamples, PeakSampling::betweenSamples}) {
      const Spectra scalar = spectraAtLevel(SimdLevel::scalar, x, 0.01, periods, zetas, sampling);
      Spectra got(periods.size() * zetas.size());
      kavrimo::detail::exactPairsAtLevel(level, even.data(), odd.data(), static_cast<std::int32_t>(n), 0.01,
                                         periods.data(), static_cast<std::int32_t>(periods.size()), zetas.data(),
                                         static_cast<std::int32_t>(zetas.size()), sampling, got.sd.data(),
                                         got.sv.data(), got.sa.data());
      for (std::size_t k = 0; k < scalar.sd.size(); ++k) {
        SCOPED_TRACE("n " + std::to_string(n) + ", pair " + std::to_string(k) + ", sampling " +
                     std::to_string(static_cast<int>(sampling)));
        EXPECT_EQ(bits(got.sd[k]), bits(scalar.sd[k]));
        EXPECT_EQ(bits(got.sv[k]), bits(scalar.sv[k]));
        EXPECT_EQ(bits(got.sa[k]), bits(scalar.sa[k]));
      }
    }
  }
}

// Lanes that share a vector never change each other's peaks, and the peaks
// between samples are never below those at the samples, even where a record
// near the largest double overflows the state and a reach comes out NaN (0
// times an infinite slope): each period grouped with others gives, at every
// level, the bits it gives run alone on the scalar path. Two fuzz findings:
// 2 s gave Inf beside 10 s and 0.03125 s at the vector levels and 5.6e306
// alone; and 0, 0, 0 alone between samples against Inf at the samples.
TEST_P(ExactLevel, LanesKeepTheirOwnPeaksWhereTheRecordOverflows) {
  const SimdLevel level = GetParam();
  const double big = std::numeric_limits<double>::max();
  const std::vector<double> records[] = {
      {0, 0, 9007199254740992.0, 0, big, 0, 0.4375, 0, 0, 0},
      {0, 0.10152018758106536, 9007199254740992.0, 0.2027866275638697, big, 0.30354620658699849, 0.4375,
       0.4035470781774681, 0, 0.50253929223574967},
  };
  const std::vector<double> periods = {10.0, 2.0, 0.03125};
  for (const double zeta : {0.53125, 0.09375}) {
    const std::vector<double> zetas(5, zeta);
    for (const std::vector<double>& x : records) {
      const Spectra at = spectraAtLevel(level, x, 1.40625, periods, zetas, PeakSampling::atSamples);
      for (PeakSampling sampling : {PeakSampling::atSamples, PeakSampling::betweenSamples}) {
        const Spectra got = spectraAtLevel(level, x, 1.40625, periods, zetas, sampling);
        for (std::size_t t = 0; t < periods.size(); ++t) {
          const Spectra alone = spectraAtLevel(SimdLevel::scalar, x, 1.40625, {periods[t]}, zetas, sampling);
          for (std::size_t z = 0; z < zetas.size(); ++z) {
            SCOPED_TRACE("record " + std::to_string(&x - records) + ", zeta " + std::to_string(zeta) + ", T " +
                         std::to_string(periods[t]) + ", sampling " + std::to_string(static_cast<int>(sampling)));
            const std::size_t k = t + periods.size() * z;
            EXPECT_EQ(bits(got.sd[k]), bits(alone.sd[z]));
            EXPECT_EQ(bits(got.sv[k]), bits(alone.sv[z]));
            EXPECT_EQ(bits(got.sa[k]), bits(alone.sa[z]));
            EXPECT_GE(got.sd[k], at.sd[k]);
            EXPECT_GE(got.sv[k], at.sv[k]);
            EXPECT_GE(got.sa[k], at.sa[k]);
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ExactLevel, kavrimo::testing::kEveryLevel, kavrimo::testing::levelParamName);

// The history is the state the spectra see: its largest magnitudes are their
// peaks at samples, bit for bit (sd = that of omega^2 u divided twice by
// omega), and a zero period follows the record.
TEST(ExactHistory, IsTheStateThatTheSpectraSee) {
  const std::vector<double> x = whiteNoise(34, 2000);
  const auto n = static_cast<std::int32_t>(x.size());
  for (double T : {0.0, 1e-5, 0.013, 0.3, 4.0}) {
    for (double zeta : {0.0, 0.05, 0.9}) {
      std::vector<double> pseudo(x.size()), absolute(x.size());
      kavrimo::exactHistory(x.data(), n, 0.01, T, zeta, pseudo.data(), absolute.data());
      double sd = 0, sv = 0, sa = 0;
      kavrimo::exactSpectra(x.data(), n, 0.01, &T, 1, &zeta, 1, PeakSampling::atSamples, &sd, &sv, &sa);
      double largestPseudo = 0, largestAbs = 0;
      for (std::size_t i = 0; i < x.size(); ++i) {
        largestPseudo = std::max(largestPseudo, std::abs(pseudo[i]));
        largestAbs = std::max(largestAbs, std::abs(absolute[i]));
      }
      SCOPED_TRACE("T " + std::to_string(T) + ", zeta " + std::to_string(zeta));
      EXPECT_EQ(bits(largestAbs), bits(sa));
      if (T == 0.0) {
        EXPECT_EQ(largestPseudo, 0.0);
        EXPECT_EQ(std::vector<double>(absolute), x);
        EXPECT_EQ(sd, 0.0);
      } else {
        const double omega = 2 * kPi / T;
        EXPECT_EQ(bits((largestPseudo / omega) / omega), bits(sd));
      }
    }
  }
}

// Periods far below the step: the response is quasi-static, the record's
// peak in sa and peak / omega^2 in sd, to within the free vibration that each
// slope change leaves (at most 4 peak / (omega h)), for any damping, down to
// periods whose omega overflows; every peak is finite. betweenSamples keeps
// the peaks at samples there.
TEST(ExactSpectra, VeryShortPeriodsAreQuasiStatic) {
  const std::vector<double> x = whiteNoise(35, 500);
  const auto n = static_cast<std::int32_t>(x.size());
  const double h = 0.01;
  const double peak = kavrimo::recordPeak(x.data(), n);
  for (double ratio : {1e-4, 1e-7, 1e-10, 1e-14, 1e-300, 1e-320}) {
    for (double zeta : {0.0, 0.05}) {
      const double T = ratio * h, omega = 2 * kPi / T;
      double sd = -1, sv = -1, sa = -1, between[3];
      kavrimo::exactSpectra(x.data(), n, h, &T, 1, &zeta, 1, PeakSampling::atSamples, &sd, &sv, &sa);
      kavrimo::exactSpectra(x.data(), n, h, &T, 1, &zeta, 1, PeakSampling::betweenSamples, &between[0],
                            &between[1], &between[2]);
      SCOPED_TRACE("T / h " + std::to_string(ratio) + ", zeta " + std::to_string(zeta));
      EXPECT_EQ(bits(between[0]), bits(sd));
      EXPECT_EQ(bits(between[1]), bits(sv));
      EXPECT_EQ(bits(between[2]), bits(sa));
      const double share = zeta > 0 ? 4 / (omega * h) * (1 + 1 / (zeta * omega * h)) : 4 / (omega * h) * n;
      EXPECT_LE(relativeError(sa, peak), share);
      EXPECT_TRUE(std::isfinite(sd) && std::isfinite(sv));
      if (std::isnormal(peak / (omega * omega))) {  // no underflow
        EXPECT_LE(relativeError(sd * omega * omega, peak), share);
      }
    }
  }
}

// Zero periods, empty records and empty lists. The outputs start as a
// sentinel that no result can be.
TEST(ExactSpectra, EdgeCases) {
  const double record[] = {0.5, -3.0, 2.0, -0.25};
  const double periods[] = {0.0, 0.4};
  const double zetas[] = {0.05, 0.2};
  const double sentinel = -7.0;
  struct Case {
    const char* name;
    std::int32_t n, nT, nZ;
    double sd[4], sv[4], sa[4];  // expected; the sentinel where nothing is written
  };
  const double s = sentinel;
  const Case cases[] = {
      // A zero period: the record's largest magnitude, no motion.
      {"ZeroPeriod", 4, 1, 2, {0, 0, s, s}, {0, 0, s, s}, {3, 3, s, s}},
      {"EmptyRecord", 0, 2, 2, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"NegativeCount", -2, 2, 1, {0, 0, s, s}, {0, 0, s, s}, {0, 0, s, s}},
      {"NoPeriods", 4, 0, 2, {s, s, s, s}, {s, s, s, s}, {s, s, s, s}},
      {"NoDampingRatios", 4, 2, 0, {s, s, s, s}, {s, s, s, s}, {s, s, s, s}},
      {"NegativeCounts", 4, -1, -1, {s, s, s, s}, {s, s, s, s}, {s, s, s, s}},
  };
  for (const Case& c : cases) {
    for (PeakSampling sampling : {PeakSampling::atSamples, PeakSampling::betweenSamples}) {
      double sd[4] = {s, s, s, s}, sv[4] = {s, s, s, s}, sa[4] = {s, s, s, s};
      kavrimo::exactSpectra(c.n > 0 ? record : nullptr, c.n, 0.01, periods, c.nT, zetas, c.nZ, sampling, sd, sv,
                            sa);
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(sd[k], c.sd[k]) << c.name << " " << k;
        EXPECT_EQ(sv[k], c.sv[k]) << c.name << " " << k;
        EXPECT_EQ(sa[k], c.sa[k]) << c.name << " " << k;
      }
    }
  }
}

}  // namespace
