// The sweep at every instruction set level this build holds and this CPU
// runs: bit for bit the same as one scalar run per period, for period counts
// around the vector width and the block, periods that run on their own
// mixed with lane periods, and records of every length that matters.
#include "sweep/levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "division_pairs.h"
#include "literal_recurrence.h"
#include "newmark.h"
#include "simd_levels.h"
#include "white_noise.h"

namespace {

using kavrimo::detail::SimdLevel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDt = 0.01;

using kavrimo::testing::whiteNoise;

// A record with a NaN and infinities inside: they must reach the peaks as the
// scalar comparisons let them.
std::vector<double> noiseWithNonFinite() {
  std::vector<double> x = whiteNoise(5, 5000);
  x[3000] = kInf;
  x[4000] = kNaN;
  x[4500] = -kInf;
  return x;
}

// Noise scaled by a factor: 1e300 keeps every run finite; 1e-300 keeps the
// quotients' numerators below 2^-969, and 1e-310 (subnormal samples) their
// quotients subnormal too; 1e308 overflows.
std::vector<double> scaledNoise(double scale) {
  std::vector<double> x = whiteNoise(7, 2000);
  for (double& s : x) s = s * scale;
  return x;
}

// A short record followed by a long zero tail, in which the short periods'
// motion decays into subnormal numbers (see the fixture check below).
std::vector<double> noiseWithZeroTail() {
  std::vector<double> x = whiteNoise(9, 300);
  x.resize(14300, 0.0);
  return x;
}

// nT periods drawn from one of two mixes: only lane periods (stable, of
// both signs, infinite), or every kind that runs on its own among them.
std::vector<double> periodList(int nT, bool mixed, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> ratio(1.9, 400.0);
  const double special[] = {0.0, -0.0, kNaN, kInf, -kInf, 1.0 * kDt, 0.5 * kDt, 1.7 * kDt, -1.2 * kDt};
  std::vector<double> periods(static_cast<std::size_t>(nT));
  for (int i = 0; i < nT; ++i) {
    double T = ratio(rng) * kDt;
    if (i % 5 == 1) T = -T;
    if (i % 11 == 7) T = kInf;
    if (mixed && i % 3 == 0) T = special[static_cast<std::size_t>(i / 3) % std::size(special)];
    periods[static_cast<std::size_t>(i)] = T;
  }
  return periods;
}

struct Outputs {
  std::vector<double> sa, sv, sd;
  explicit Outputs(int nT)
      : sa(static_cast<std::size_t>(nT) + 1, -7.0), sv(sa), sd(sa) {}  // one guard element
};

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

class SweepLevel : public kavrimo::testing::AtEveryLevel {};

TEST_P(SweepLevel, MatchesOneScalarRunPerPeriodBitForBit) {
  const SimdLevel level = GetParam();
  const int width = kavrimo::detail::laneWidth(level);
  const int block = kavrimo::detail::blockLanes(level);
  const std::vector<int> counts = {0, 1, width - 1, width, width + 1, block - 1, block, block + 1, 37, 256};
  struct RecordCase {
    const char* name;
    std::vector<double> x;
  };
  const RecordCase records[] = {{"empty", {}},
                                {"one sample", {0.7}},
                                {"5000 samples", whiteNoise(3, 5000)},
                                {"non-finite samples", noiseWithNonFinite()},
                                {"zeros of both signs", {0.0, -0.0, -0.0, 0.0, -0.0}},
                                {"long zero tail", noiseWithZeroTail()},
                                {"scaled by 1e300", scaledNoise(1e300)},
                                {"scaled by 1e-300", scaledNoise(1e-300)},
                                {"scaled by 1e-310", scaledNoise(1e-310)},
                                {"overflowing", scaledNoise(1e308)}};
  const double dts[] = {kDt, 0.0};  // a zero step makes every lane's du NaN
  for (const RecordCase& rc : records) {
    const auto n = static_cast<std::int32_t>(rc.x.size());
    const double* x = rc.x.empty() ? nullptr : rc.x.data();  // an empty record is never read
    for (const double dt : dts) {
      for (const int nT : counts) {
        for (const bool mixed : {false, true}) {
          SCOPED_TRACE(std::string(rc.name) + ", dt " + std::to_string(dt) + ", nT " + std::to_string(nT) +
                       (mixed ? ", mixed periods" : ", lane periods"));
          const std::vector<double> periods = periodList(nT, mixed, static_cast<std::uint64_t>(nT));
          Outputs expected(nT);
          for (std::size_t i = 0; i < periods.size(); ++i) {
            const kavrimo::PeakResponse r = kavrimo::oscillatorPeakResponse(x, n, 1.0 / dt, periods[i], 0.05);
            expected.sa[i] = r.peakAbsAcceleration;
            expected.sv[i] = r.peakVelocity;
            expected.sd[i] = r.peakDisplacement;
          }
          Outputs all(nT);
          kavrimo::detail::sweepAtLevel(level, x, n, dt, periods.data(), nT, 0.05, all.sd.data(),
                                        all.sv.data(), all.sa.data());
          EXPECT_TRUE(sameBits(all.sa, expected.sa));
          EXPECT_TRUE(sameBits(all.sv, expected.sv));
          EXPECT_TRUE(sameBits(all.sd, expected.sd));
          Outputs saOnly(nT);
          kavrimo::detail::sweepAtLevel(level, x, n, dt, periods.data(), nT, 0.05, nullptr, nullptr,
                                        saOnly.sa.data());
          EXPECT_TRUE(sameBits(saOnly.sa, expected.sa));
        }
      }
    }
  }
}

// Every remainder of a vector or a block of lanes, from 0 to 15 periods past
// a whole number of blocks (0 and one block), gives one scalar run's bits per
// period: the padded lanes of a block's last vector touch no period's peaks.
TEST_P(SweepLevel, EveryRemainderLengthMatchesScalarRuns) {
  const SimdLevel level = GetParam();
  const std::vector<double> x = whiteNoise(13, 1500);
  const auto n = static_cast<std::int32_t>(x.size());
  for (const int blocks : {0, 1}) {
    for (int remainder = 0; remainder < 16; ++remainder) {
      const int nT = blocks * kavrimo::detail::blockLanes(level) + remainder;
      SCOPED_TRACE("nT " + std::to_string(nT));
      const std::vector<double> periods = periodList(nT, false, 100 + static_cast<std::uint64_t>(nT));
      Outputs expected(nT), got(nT);
      for (std::size_t i = 0; i < periods.size(); ++i) {
        const kavrimo::PeakResponse r = kavrimo::oscillatorPeakResponse(x.data(), n, 1.0 / kDt, periods[i], 0.05);
        expected.sa[i] = r.peakAbsAcceleration;
        expected.sv[i] = r.peakVelocity;
        expected.sd[i] = r.peakDisplacement;
      }
      kavrimo::detail::sweepAtLevel(level, x.data(), n, kDt, periods.data(), nT, 0.05, got.sd.data(), got.sv.data(),
                                    got.sa.data());
      EXPECT_TRUE(sameBits(got.sa, expected.sa));
      EXPECT_TRUE(sameBits(got.sv, expected.sv));
      EXPECT_TRUE(sameBits(got.sd, expected.sd));
    }
  }
}

// The records above reach what the AVX2+FMA lanes' guard must catch: in the
// zero tail and the tiny records acc takes nonzero values below 2^-969
// (numerators where the emulated division can differ from the divider's),
// and the overflowing record's state becomes infinite or NaN. The literal
// recurrence shows it.
TEST(SweepRecords, ReachTheRangesTheGuardCatches) {
  const auto states = [](const std::vector<double>& x, double T) {
    kavrimo::testing::LiteralRecurrence r(1.0 / kDt, T, 0.05);
    bool tiny = false, nonFinite = false;
    for (const double s : x) {
      r.step(s);
      tiny = tiny || (r.acc != 0.0 && std::fabs(r.acc) < 0x1p-969);
      nonFinite = nonFinite || !std::isfinite(r.u);
    }
    return std::pair{tiny, nonFinite};
  };
  EXPECT_TRUE(states(noiseWithZeroTail(), 2.0 * kDt).first);
  EXPECT_TRUE(states(scaledNoise(1e-300), 100.0 * kDt).first);
  EXPECT_TRUE(states(scaledNoise(1e-310), 100.0 * kDt).first);
  EXPECT_FALSE(states(scaledNoise(1e300), 2.0 * kDt).second);
  EXPECT_TRUE(states(scaledNoise(1e308), 100.0 * kDt).second);
}

INSTANTIATE_TEST_SUITE_P(Levels, SweepLevel, kavrimo::testing::kEveryLevel, kavrimo::testing::levelParamName);

// The AVX2+FMA lanes' division on its own: on 10^7 pairs of every kind of
// tests/support/division_pairs.h (bench/division_check runs 10^9 and more), the
// guard accepts exactly the pairs inside the exact range, and every quotient
// it accepts is the divider's, bits and signs of zeros included. Outside the
// range the sequence does differ from the division, which is why the guard
// must take over there.
TEST(EmulatedDivision, IsTheDividersWhereverTheGuardAcceptsIt) {
#if !KAVRIMO_HAVE_LANES
  GTEST_SKIP() << "built without the SIMD lanes";
#else
  if (!kavrimo::detail::cpuRunsLevel(SimdLevel::avx2fma)) GTEST_SKIP() << "CPU lacks AVX2 with FMA";
  const kavrimo::testing::DivisionTally t = kavrimo::testing::checkEmulatedDivision(1, 10'000'000);
  EXPECT_EQ(t.acceptedMismatches, 0u);
  EXPECT_EQ(t.rejectedInside, 0u);
  EXPECT_EQ(t.acceptedOutside, 0u);
  EXPECT_GT(t.rejectedMismatches, 0u);
#endif
}

}  // namespace
