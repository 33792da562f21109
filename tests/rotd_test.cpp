// RotD peaks: the rotation table against long-double cos and sin, the octagon
// filter bit for bit against every sample at every angle (realistic and
// degenerate trajectories), every instruction set level against the scalar
// path, and the percentile rule on hand-made profiles.
#include "rotd.h"
#include "rotd/levels.h"
#include "rotd_spectra.h"

#include "horizontal_pair.h"
#include "simd_levels.h"
#include "white_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using kavrimo::kRotationAngles;
using kavrimo::rotationTable;
using kavrimo::testing::HorizontalPair;
using kavrimo::testing::horizontalResponses;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Every sample at every angle, written out: |a c_d + b s_d| in that order.
std::vector<double> everySampleEveryAngle(const HorizontalPair& p) {
  std::vector<double> peaks(kRotationAngles, 0.0);
  for (int d = 0; d < kRotationAngles; ++d) {
    const double c = rotationTable.cosine[d], s = rotationTable.sine[d];
    for (std::size_t i = 0; i < p.a.size(); ++i) {
      peaks[static_cast<std::size_t>(d)] =
          std::max(peaks[static_cast<std::size_t>(d)], std::fabs(p.a[i] * c + p.b[i] * s));
    }
  }
  return peaks;
}

struct Filtered {
  std::vector<double> peaks;
  std::int32_t survivors;
};

// rotatedPeaks with scratch of exactly 2n doubles (a sanitizer build reports
// any access past it).
Filtered filtered(const HorizontalPair& p) {
  const auto n = static_cast<std::int32_t>(p.a.size());
  std::vector<double> scratch(2 * p.a.size());
  Filtered f{std::vector<double>(kRotationAngles), 0};
  f.survivors = kavrimo::rotatedPeaks(p.a.data(), p.b.data(), n, f.peaks.data(), scratch.data());
  return f;
}

TEST(RotationTable, EachEntryIsTheNearestDoubleToTheExactValue) {
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int d = 0; d < kRotationAngles; ++d) {
    const long double x = d * (pi / 180);
    const long double ref[2] = {std::cos(x), std::sin(x)};
    const double got[2] = {rotationTable.cosine[d], rotationTable.sine[d]};
    for (int j = 0; j < 2; ++j) {
      // Half an ulp of the entry, plus the long-double reference's own error.
      const double ulp = std::nextafter(std::fabs(got[j]), 2.0) - std::fabs(got[j]);
      const long double err = std::fabs(static_cast<long double>(got[j]) - ref[j]);
      EXPECT_LE(err, 0.5L * static_cast<long double>(ulp) + 1e-19L) << (j == 0 ? "cos " : "sin ") << d;
    }
  }
}

TEST(RotationTable, AxesAndDiagonalsAreExact) {
  const double h = std::sqrt(0.5);
  struct Exact {
    int d;
    double c, s;
  };
  for (const Exact& e : {Exact{0, 1, 0}, Exact{45, h, h}, Exact{90, 0, 1}, Exact{135, -h, h}}) {
    EXPECT_EQ(bits(rotationTable.cosine[e.d]), bits(e.c)) << e.d;
    EXPECT_EQ(bits(rotationTable.sine[e.d]), bits(e.s)) << e.d;
  }
}

struct PairCase {
  std::string name;
  std::function<HorizontalPair()> make;
  bool fewSurvivors;  // a realistic response: the filter keeps under 5 % of the samples
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

HorizontalPair fromPoints(int n, const std::function<void(int, double&, double&)>& point) {
  HorizontalPair p{std::vector<double>(static_cast<std::size_t>(n)),
                   std::vector<double>(static_cast<std::size_t>(n))};
  for (int i = 0; i < n; ++i) point(i, p.a[static_cast<std::size_t>(i)], p.b[static_cast<std::size_t>(i)]);
  return p;
}

HorizontalPair scaled(HorizontalPair p, double fa, double fb) {
  for (double& x : p.a) x *= fa;
  for (double& x : p.b) x *= fb;
  return p;
}

std::vector<PairCase> pairCases() {
  const auto response = [](std::uint64_t seed, double period, double rho) {
    return [=] { return horizontalResponses(seed, 16000, 0.005, period, rho); };
  };
  std::vector<PairCase> cases = {
      {"response1s", response(1, 1.0, 0.3), true},
      {"response0p1s", response(2, 0.1, 0.0), true},
      {"response3s", response(3, 3.0, -0.6), true},
      {"responseStronglyCorrelated", response(4, 0.5, 0.95), true},
      {"component2Zero", [] { return scaled(horizontalResponses(5, 4000, 0.01, 1.0, 0.0), 1, 0); }, false},
      {"component1Zero", [] { return scaled(horizontalResponses(6, 4000, 0.01, 1.0, 0.0), 0, 1); }, false},
      {"polarised30deg",
       [] {
         HorizontalPair p = horizontalResponses(7, 4000, 0.01, 1.0, 0.0);
         for (std::size_t i = 0; i < p.a.size(); ++i) p.b[i] = p.a[i] * 0.5773502691896257;
         return p;
       },
       false},
      {"polarisedDiagonal",
       [] {
         HorizontalPair p = horizontalResponses(8, 4000, 0.01, 1.0, 0.0);
         p.b = p.a;
         return p;
       },
       false},
      {"polarisedAntiDiagonal",
       [] {
         HorizontalPair p = horizontalResponses(9, 4000, 0.01, 1.0, 0.0);
         for (std::size_t i = 0; i < p.a.size(); ++i) p.b[i] = -p.a[i];
         return p;
       },
       false},
      {"nearlyPolarised",
       [] {
         HorizontalPair p = horizontalResponses(10, 4000, 0.01, 1.0, 0.0);
         for (std::size_t i = 0; i < p.a.size(); ++i) p.b[i] = p.a[i] * 0.75 + p.b[i] * 1e-9;
         return p;
       },
       false},
      {"zeroPair", [] { return fromPoints(1000, [](int, double& x, double& y) { x = y = 0; }); }, false},
      {"zeroWithNegativeZeros",
       [] { return fromPoints(10, [](int i, double& x, double& y) { x = i % 2 ? -0.0 : 0.0, y = -0.0; }); },
       false},
      {"circularOrbit",
       [] {
         return fromPoints(5000, [](int i, double& x, double& y) {
           x = std::cos(0.01 * i);
           y = std::sin(0.01 * i);
         });
       },
       false},
      {"uniformSquare",
       [] {
         std::mt19937_64 rng(11);
         std::uniform_real_distribution<double> u(-1, 1);
         return fromPoints(20000, [&](int, double& x, double& y) { x = u(rng), y = u(rng); });
       },
       false},
      {"onePoint", [] { return fromPoints(1, [](int, double& x, double& y) { x = -3, y = 2; }); }, false},
      {"twoPoints",
       [] { return fromPoints(2, [](int i, double& x, double& y) { x = i ? 1.5 : -0.25, y = i ? 0.5 : 2; }); },
       false},
      {"constantPoint", [] { return fromPoints(300, [](int, double& x, double& y) { x = 1e-3, y = -2e-3; }); }, false},
      {"empty", [] { return HorizontalPair{}; }, false},
      // Scales at and beyond the filter's range, and a large range of
      // magnitudes within one trajectory.
      {"tinyScale", [] { return scaled(horizontalResponses(12, 4000, 0.01, 1.0, 0.2), 1e-110, 1e-110); }, true},
      {"hugeScale", [] { return scaled(horizontalResponses(13, 4000, 0.01, 1.0, 0.2), 1e110, 1e110); }, true},
      {"beyondTinyScale", [] { return scaled(horizontalResponses(14, 4000, 0.01, 1.0, 0.2), 1e-300, 1e-300); }, false},
      {"beyondHugeScale", [] { return scaled(horizontalResponses(15, 4000, 0.01, 1.0, 0.2), 1e300, 1e300); }, false},
      {"componentsApartBy1e200",
       [] { return scaled(horizontalResponses(16, 4000, 0.01, 1.0, 0.2), 1e100, 1e-100); }, false},
      {"subnormalSamplesAmongOrdinaryOnes",
       [] {
         HorizontalPair p = horizontalResponses(17, 4000, 0.01, 1.0, 0.2);
         for (std::size_t i = 0; i < p.a.size(); i += 3) p.a[i] = 4.9e-324 * static_cast<double>(i % 7);
         return p;
       },
       false},
  };
  return cases;
}

class RotatedPeaksCase : public ::testing::TestWithParam<PairCase> {};

TEST_P(RotatedPeaksCase, EqualsEverySampleAtEveryAngleBitForBit) {
  const HorizontalPair p = GetParam().make();
  const std::vector<double> expected = everySampleEveryAngle(p);
  const Filtered got = filtered(p);
  for (int d = 0; d < kRotationAngles; ++d) {
    EXPECT_EQ(bits(got.peaks[static_cast<std::size_t>(d)]), bits(expected[static_cast<std::size_t>(d)]))
        << "angle " << d;
  }
  // The plain method is the same function of the samples.
  std::vector<double> plain(kRotationAngles);
  kavrimo::rotatedPeaksPlain(p.a.data(), p.b.data(), static_cast<std::int32_t>(p.a.size()), plain.data());
  for (int d = 0; d < kRotationAngles; ++d) {
    EXPECT_EQ(bits(plain[static_cast<std::size_t>(d)]), bits(expected[static_cast<std::size_t>(d)]))
        << "plain, angle " << d;
  }
  EXPECT_GE(got.survivors, 0);
  EXPECT_LE(static_cast<std::size_t>(got.survivors), p.a.size());
  if (GetParam().fewSurvivors) {
    EXPECT_LT(got.survivors, static_cast<std::int32_t>(p.a.size() / 20));
  }
}

INSTANTIATE_TEST_SUITE_P(Trajectories, RotatedPeaksCase, ::testing::ValuesIn(pairCases()),
                         [](const ::testing::TestParamInfo<PairCase>& c) { return c.param.name; });

// Every level the CPU runs gives the scalar path's peaks and survivors, bit
// for bit, on every trajectory above and on lengths that leave part of a
// vector, of a filter block (16) and of an extremes block (256) over.
class RotdLevel : public kavrimo::testing::AtEveryLevel {};

TEST_P(RotdLevel, RotatedPeaksAreTheScalarBits) {
  std::vector<PairCase> cases = pairCases();
  for (const int n : {3, 5, 17, 257, 1001}) {
    cases.push_back({"response of " + std::to_string(n) + " samples",
                     [n] { return horizontalResponses(30 + static_cast<std::uint64_t>(n), n, 0.01, 0.2, 0.3); },
                     false});
  }
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HorizontalPair p = c.make();
    const auto n = static_cast<std::int32_t>(p.a.size());
    std::vector<double> scalar(kRotationAngles), got(kRotationAngles);
    std::vector<double> scalarScratch(2 * p.a.size()), gotScratch(2 * p.a.size());
    const std::int32_t m = kavrimo::detail::rotatedPeaksAtLevel(kavrimo::detail::SimdLevel::scalar, p.a.data(),
                                                                p.b.data(), n, scalar.data(), scalarScratch.data());
    EXPECT_EQ(kavrimo::detail::rotatedPeaksAtLevel(GetParam(), p.a.data(), p.b.data(), n, got.data(),
                                                   gotScratch.data()),
              m);
    for (int d = 0; d < kRotationAngles; ++d) {
      EXPECT_EQ(bits(got[static_cast<std::size_t>(d)]), bits(scalar[static_cast<std::size_t>(d)])) << "angle " << d;
    }
  }
}

// The spectra at every level are the scalar path's bits: period lists with
// zero periods among the others and odd counts of nonzero periods in a row
// (which leave half of a two-oscillator vector over), records of lengths
// around the vector widths and the blocks, scratch of exactly the size asked
// for; the peaks at every angle too.
TEST_P(RotdLevel, SpectraAreTheScalarBits) {
  const std::vector<std::vector<double>> periodLists = {
      {0.3}, {0.0}, {0.3, 0.0, 0.7}, {0.2, 0.5, 1.0}, {0.1, 0.2, 0.3, 0.4, 0.0, 2.0, 0.05}};
  const std::vector<double> zetas = {0.05, 0.0};
  const std::vector<double> percentiles = {0.0, 50.0, 100.0, 12.5};
  const auto nZ = static_cast<std::int32_t>(zetas.size());
  const auto nP = static_cast<std::int32_t>(percentiles.size());
  for (const int n : {0, 1, 3, 257, 1001}) {
    const std::vector<double> a = kavrimo::testing::groundRecord(n, 41), b = kavrimo::testing::groundRecord(n, 42);
    for (const std::vector<double>& periods : periodLists) {
      SCOPED_TRACE(std::to_string(n) + " samples, " + std::to_string(periods.size()) + " periods");
      const auto nT = static_cast<std::int32_t>(periods.size());
      const std::size_t values = periods.size() * zetas.size() * percentiles.size();
      const auto run = [&](kavrimo::detail::SimdLevel level, std::vector<double>& psa, std::vector<double>& sa,
                           std::vector<double>& angle, std::vector<double>& anglePeaks) {
        std::vector<double> scratch(kavrimo::rotdSpectraScratch(n, nP));
        psa.assign(values, -1.0);
        sa.assign(values, -1.0);
        angle.assign(periods.size() * zetas.size(), -1.0);
        anglePeaks.assign(periods.size() * zetas.size() * kavrimo::kRotationAngles, -1.0);
        kavrimo::detail::rotdSpectraAtLevel(level, a.data(), b.data(), n, 0.01, periods.data(), nT, zetas.data(),
                                            nZ, percentiles.data(), nP, psa.data(), sa.data(), angle.data(),
                                            anglePeaks.data(), scratch.data());
      };
      std::vector<double> scalarPsa, scalarSa, scalarAngle, scalarPeaks, psa, sa, angle, anglePeaks;
      run(kavrimo::detail::SimdLevel::scalar, scalarPsa, scalarSa, scalarAngle, scalarPeaks);
      run(GetParam(), psa, sa, angle, anglePeaks);
      for (std::size_t k = 0; k < anglePeaks.size(); ++k) {
        EXPECT_EQ(bits(anglePeaks[k]), bits(scalarPeaks[k])) << "peak " << k;
      }
      for (std::size_t k = 0; k < values; ++k) {
        EXPECT_EQ(bits(psa[k]), bits(scalarPsa[k])) << "psa " << k;
        EXPECT_EQ(bits(sa[k]), bits(scalarSa[k])) << "sa " << k;
      }
      for (std::size_t k = 0; k < angle.size(); ++k) {
        EXPECT_EQ(bits(angle[k]), bits(scalarAngle[k])) << "angle " << k;
      }
    }
  }
}

// Every remainder length from 0 to 15: of the samples past a whole number of
// vectors, filter blocks (16) and extremes blocks (256), in rotatedPeaks; and
// of the nonzero periods in a row past a whole number of passes (up to four
// oscillators each), on records whose lengths leave part of a vector, in
// rotdSpectra. The scalar path's bits every time.
TEST_P(RotdLevel, EveryRemainderLengthGivesTheScalarBits) {
  const kavrimo::detail::SimdLevel level = GetParam();
  for (const int whole : {0, 16, 256}) {
    for (int remainder = 0; remainder < 16; ++remainder) {
      const int n = whole + remainder;
      SCOPED_TRACE(std::to_string(n) + " samples");
      const HorizontalPair p = horizontalResponses(60 + static_cast<std::uint64_t>(n), n, 0.01, 0.2, 0.3);
      std::vector<double> scalar(kRotationAngles), got(kRotationAngles);
      std::vector<double> scratch(2 * p.a.size() + 1);
      const std::int32_t m = kavrimo::detail::rotatedPeaksAtLevel(kavrimo::detail::SimdLevel::scalar, p.a.data(),
                                                                  p.b.data(), n, scalar.data(), scratch.data());
      EXPECT_EQ(kavrimo::detail::rotatedPeaksAtLevel(level, p.a.data(), p.b.data(), n, got.data(), scratch.data()), m);
      for (int d = 0; d < kRotationAngles; ++d)
        EXPECT_EQ(bits(got[static_cast<std::size_t>(d)]), bits(scalar[static_cast<std::size_t>(d)])) << "angle " << d;
    }
  }
  const double zeta = 0.05, percentiles[] = {0.0, 50.0, 100.0};
  for (const int n : {13, 301}) {
    const std::vector<double> a = kavrimo::testing::groundRecord(n, 61), b = kavrimo::testing::groundRecord(n, 62);
    for (int nT = 0; nT < 16; ++nT) {
      SCOPED_TRACE(std::to_string(n) + " samples, " + std::to_string(nT) + " periods");
      std::vector<double> periods(static_cast<std::size_t>(nT));
      for (int t = 0; t < nT; ++t) periods[static_cast<std::size_t>(t)] = 0.03 * std::pow(1.4, t);
      const std::size_t values = 3 * periods.size();
      const auto run = [&](kavrimo::detail::SimdLevel at, std::vector<double>& psa, std::vector<double>& sa,
                           std::vector<double>& angle) {
        std::vector<double> scratch(kavrimo::rotdSpectraScratch(n, 3));
        psa.assign(values, -1.0);
        sa.assign(values, -1.0);
        angle.assign(periods.size(), -1.0);
        kavrimo::detail::rotdSpectraAtLevel(at, a.data(), b.data(), n, 0.01, periods.data(), nT, &zeta, 1,
                                            percentiles, 3, psa.data(), sa.data(), angle.data(), scratch.data());
      };
      std::vector<double> scalarPsa, scalarSa, scalarAngle, psa, sa, angle;
      run(kavrimo::detail::SimdLevel::scalar, scalarPsa, scalarSa, scalarAngle);
      run(level, psa, sa, angle);
      for (std::size_t k = 0; k < values; ++k) {
        EXPECT_EQ(bits(psa[k]), bits(scalarPsa[k])) << "psa " << k;
        EXPECT_EQ(bits(sa[k]), bits(scalarSa[k])) << "sa " << k;
      }
      for (std::size_t k = 0; k < angle.size(); ++k) EXPECT_EQ(bits(angle[k]), bits(scalarAngle[k])) << "angle " << k;
    }
  }
}

// The history loop with lanes drops points as it makes them, against boxes
// rebuilt every few hundred samples: its spectra are the scalar path's bits
// on pairs that test that, a record of a PEER record's length, a quiet
// record with a few impulses (its trajectories jump outward after long
// decays), records whose responses overflow (infinite and NaN samples among
// the trajectories) or sit below the filter's range, and components 1e300
// apart.
TEST_P(RotdLevel, SpectraOfDemandingPairsAreTheScalarBits) {
  using kavrimo::testing::groundRecord;
  const auto times = [](std::vector<double> x, double f) {
    for (double& v : x) v *= f;
    return x;
  };
  std::vector<double> impulses(6000, 0.0), impulses2(6000, 0.0);
  for (const int i : {10, 1500, 1501, 4100}) impulses[static_cast<std::size_t>(i)] = i == 4100 ? -3.0 : 1.0;
  for (const int i : {700, 1500, 5000}) impulses2[static_cast<std::size_t>(i)] = i == 5000 ? 4.0 : -0.5;
  struct Pair {
    std::string name;
    std::vector<double> a, b;
  };
  const std::vector<Pair> pairs = {
      {"16396 samples", groundRecord(16396, 51), groundRecord(16396, 52)},
      {"impulses", impulses, impulses2},
      {"overflowing", times(groundRecord(3000, 53), 1e307), times(groundRecord(3000, 54), 1e307)},
      {"below the filter's range", times(groundRecord(3000, 55), 1e-300), times(groundRecord(3000, 56), 1e-300)},
      {"components 1e300 apart", times(groundRecord(3000, 57), 1e150), times(groundRecord(3000, 58), 1e-150)},
  };
  const std::vector<double> periods = {0.02, 0.1, 0.5, 2.0, 10.0};
  const double zeta = 0.05;
  // A percentile at each rank: the values are the sorted peaks of all 180
  // angles, any one of which a dropped point that mattered would change.
  std::vector<double> percentiles(kRotationAngles);
  for (int k = 0; k < kRotationAngles; ++k) percentiles[static_cast<std::size_t>(k)] = (100.0 * k) / (kRotationAngles - 1);
  const auto nP = static_cast<std::int32_t>(percentiles.size());
  const auto nT = static_cast<std::int32_t>(periods.size());
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    const auto n = static_cast<std::int32_t>(p.a.size());
    const auto run = [&](kavrimo::detail::SimdLevel level, std::vector<double>& psa, std::vector<double>& sa,
                         std::vector<double>& angle) {
      std::vector<double> scratch(kavrimo::rotdSpectraScratch(n, nP));
      psa.assign(percentiles.size() * periods.size(), -1.0);
      sa.assign(percentiles.size() * periods.size(), -1.0);
      angle.assign(periods.size(), -1.0);
      kavrimo::detail::rotdSpectraAtLevel(level, p.a.data(), p.b.data(), n, 0.01, periods.data(), nT, &zeta, 1,
                                          percentiles.data(), nP, psa.data(), sa.data(), angle.data(),
                                          scratch.data());
    };
    std::vector<double> scalarPsa, scalarSa, scalarAngle, psa, sa, angle;
    run(kavrimo::detail::SimdLevel::scalar, scalarPsa, scalarSa, scalarAngle);
    run(GetParam(), psa, sa, angle);
    for (std::size_t k = 0; k < psa.size(); ++k) {
      EXPECT_EQ(bits(psa[k]), bits(scalarPsa[k])) << "psa " << k;
      EXPECT_EQ(bits(sa[k]), bits(scalarSa[k])) << "sa " << k;
    }
    for (std::size_t k = 0; k < angle.size(); ++k) EXPECT_EQ(bits(angle[k]), bits(scalarAngle[k])) << "angle " << k;
  }
}

// The maximum direction of psa at every level, for pairs whose direction is
// known: one record polarised at phi0 (0 ... 179 degrees, and 200, which is
// the direction 20) has its maximum direction at phi0 for every period and
// for the ground itself (period 0); a general pair turned by phi, component
// 1 to a cos phi + b sin phi, component 2 to -a sin phi + b cos phi, has its
// maximum direction phi less, modulo 180, than the pair as given.
TEST_P(RotdLevel, MaximumDirectionOfARotatedPair) {
  const std::vector<double> periods = {0.0, 0.1, 0.3, 0.7, 2.0, 0.05};
  const double zeta = 0.05, hundred = 100.0;
  const auto nT = static_cast<std::int32_t>(periods.size());
  const int n = 1500;
  const std::vector<double> x = kavrimo::testing::groundRecord(n, 51), y = kavrimo::testing::groundRecord(n, 52);
  const auto directions = [&](const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> psa(periods.size()), sa(periods.size()), angle(periods.size(), -1.0);
    std::vector<double> scratch(kavrimo::rotdSpectraScratch(n, 1));
    kavrimo::detail::rotdSpectraAtLevel(GetParam(), a.data(), b.data(), n, 0.01, periods.data(), nT, &zeta, 1,
                                        &hundred, 1, psa.data(), sa.data(), angle.data(), scratch.data());
    return angle;
  };
  // cos and sin of d degrees for any whole d, from the table by symmetry.
  const auto cosSin = [](int d) {
    const int e = ((d % 360) + 360) % 360;
    const double sign = e >= 180 ? -1.0 : 1.0;
    return std::pair<double, double>{sign * rotationTable.cosine[e % 180], sign * rotationTable.sine[e % 180]};
  };
  for (const int phi0 : {0, 1, 37, 90, 134, 179, 200}) {
    const auto [c, s] = cosSin(phi0);
    std::vector<double> a(x.size()), b(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      a[i] = x[i] * c;
      b[i] = x[i] * s;
    }
    const std::vector<double> angle = directions(a, b);
    for (std::size_t i = 0; i < periods.size(); ++i)
      EXPECT_EQ(angle[i], phi0 % 180) << "polarised at " << phi0 << ", period " << periods[i];
  }
  const std::vector<double> given = directions(x, y);
  for (const int phi : {1, 30, 90, 123, 179}) {
    const auto [c, s] = cosSin(phi);
    std::vector<double> a(x.size()), b(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      a[i] = x[i] * c + y[i] * s;
      b[i] = -x[i] * s + y[i] * c;
    }
    const std::vector<double> angle = directions(a, b);
    for (std::size_t i = 0; i < periods.size(); ++i)
      EXPECT_EQ(angle[i], std::fmod(given[i] - phi + 180.0, 180.0)) << "turned by " << phi << ", period " << periods[i];
  }
}

// The maximum direction of a profile: the largest peak's angle, the first of
// ties, 0 for a zero pair.
TEST(RotdMaximumAngle, LargestPeakFirstOfTies) {
  std::vector<double> peaks(kRotationAngles, 1.0);
  EXPECT_EQ(kavrimo::rotdMaximumAngle(peaks.data()), 0);
  peaks[133] = 2.0;
  EXPECT_EQ(kavrimo::rotdMaximumAngle(peaks.data()), 133);
  peaks[140] = 2.0;
  peaks[179] = 2.0;
  EXPECT_EQ(kavrimo::rotdMaximumAngle(peaks.data()), 133);
  peaks[179] = std::nextafter(2.0, 3.0);
  EXPECT_EQ(kavrimo::rotdMaximumAngle(peaks.data()), 179);
  std::fill(peaks.begin(), peaks.end(), 0.0);
  EXPECT_EQ(kavrimo::rotdMaximumAngle(peaks.data()), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, RotdLevel, kavrimo::testing::kEveryLevel, kavrimo::testing::levelParamName);

TEST(RotatedPeaks, SurvivorsAreTheKeptSamplesInScratch) {
  const HorizontalPair p = horizontalResponses(21, 3000, 0.01, 0.7, 0.4);
  const auto n = static_cast<std::int32_t>(p.a.size());
  std::vector<double> scratch(2 * p.a.size()), peaks(kRotationAngles);
  const std::int32_t m = kavrimo::rotatedPeaks(p.a.data(), p.b.data(), n, peaks.data(), scratch.data());
  ASSERT_GT(m, 0);
  // In the order of the samples: each survivor is a later sample than the one before.
  std::size_t i = 0;
  for (std::int32_t k = 0; k < m; ++k, ++i) {
    while (i < p.a.size() && (bits(p.a[i]) != bits(scratch[static_cast<std::size_t>(k)]) ||
                              bits(p.b[i]) != bits(scratch[static_cast<std::size_t>(n + k)]))) {
      ++i;
    }
    ASSERT_LT(i, p.a.size()) << "survivor " << k << " is no sample after the one before";
  }
}

// With one component zero, RotD100 is the other component's own peak, bit for
// bit, at angle 0 or 90.
TEST(RotatedPeaks, RotD100OfOneComponentIsItsPeak) {
  const HorizontalPair base = horizontalResponses(22, 6000, 0.01, 1.0, 0.0);
  const double hundred = 100;
  for (int zeroed = 0; zeroed < 2; ++zeroed) {
    const HorizontalPair p = zeroed == 0 ? scaled(base, 1, 0) : scaled(base, 0, 1);
    const std::vector<double>& live = zeroed == 0 ? p.a : p.b;
    double peak = 0;
    for (double x : live) peak = std::max(peak, std::fabs(x));
    const Filtered f = filtered(p);
    double rotd100 = -1;
    kavrimo::rotdPercentiles(f.peaks.data(), &hundred, 1, &rotd100);
    EXPECT_EQ(bits(rotd100), bits(peak)) << "component " << 2 - zeroed << " zero";
    EXPECT_EQ(bits(f.peaks[zeroed == 0 ? 0 : 90]), bits(peak));
  }
}

struct PercentileCase {
  std::string name;
  std::vector<double> profile;  // 180 peaks in angle order
  std::vector<double> percentiles, expected;
};

std::vector<double> shuffled(std::vector<double> v, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::shuffle(v.begin(), v.end(), rng);
  return v;
}

std::vector<double> ramp() {  // 1, 2, ..., 180
  std::vector<double> v(kRotationAngles);
  for (int d = 0; d < kRotationAngles; ++d) v[static_cast<std::size_t>(d)] = d + 1;
  return v;
}

std::vector<PercentileCase> percentileCases() {
  std::vector<double> steps(kRotationAngles, 1.0);  // 90 ones, then 90 twos
  std::fill(steps.begin() + 90, steps.end(), 2.0);
  std::vector<double> outlier(kRotationAngles, 1.0);  // all 1 but one 5
  outlier[37] = 5.0;
  std::vector<double> reversedRamp = ramp();
  std::reverse(reversedRamp.begin(), reversedRamp.end());
  // Rank x = 179 p / 100: 25 gives 44.75, 10 gives 17.9 (as rounded), 50
  // gives 89.5.
  return {
      {"ramp", ramp(), {0, 100, 50, 25, 75, 10}, {1, 180, 90.5, 45.75, 135.25, 18.9}},
      {"reversedRamp", reversedRamp, {0, 100, 50, 25}, {1, 180, 90.5, 45.75}},
      {"shuffledRamp", shuffled(ramp(), 3), {0, 100, 50, 25}, {1, 180, 90.5, 45.75}},
      {"constant", std::vector<double>(kRotationAngles, 0.1), {0, 13, 50, 77.7, 100}, {0.1, 0.1, 0.1, 0.1, 0.1}},
      {"zero", std::vector<double>(kRotationAngles, 0.0), {0, 50, 100}, {0, 0, 0}},
      {"steps", shuffled(steps, 4), {0, 49, 50, 51, 100}, {1, 1, 1.5, 2, 2}},
      {"oneOutlier", outlier, {0, 50, 99, 100}, {1, 1, 1, 5}},
  };
}

TEST(RotdPercentiles, InterpolatesBetweenOrderStatistics) {
  for (const PercentileCase& c : percentileCases()) {
    ASSERT_EQ(c.profile.size(), static_cast<std::size_t>(kRotationAngles)) << c.name;
    std::vector<double> got(c.percentiles.size(), -1.0);
    kavrimo::rotdPercentiles(c.profile.data(), c.percentiles.data(),
                             static_cast<std::int32_t>(c.percentiles.size()), got.data());
    for (std::size_t j = 0; j < got.size(); ++j) {
      EXPECT_EQ(bits(got[j]), bits(c.expected[j])) << c.name << ", p = " << c.percentiles[j];
    }
  }
}

}  // namespace
