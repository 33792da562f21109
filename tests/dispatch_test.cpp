// The public entries choose their level by one rule: a call below
// kStepsWorthAsking oscillator steps runs scalar, a larger one the highest
// level that the CPU runs up to the engine's top. Whatever they choose, each
// gives its scalar path's bits, on both sides of the threshold.
#include "exact.h"
#include "exact/levels.h"
#include "newmark.h"
#include "rotd.h"
#include "rotd/levels.h"
#include "rotd_spectra.h"
#include "sweep/levels.h"

#include "simd_levels.h"
#include "white_noise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using kavrimo::detail::callLevel;
using kavrimo::detail::kStepsWorthAsking;
using kavrimo::detail::SimdLevel;

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  return true;
}

TEST(CallLevel, RunsScalarBelowTheThresholdAndARunnableLevelUpToTheTopFromIt) {
  const double threshold = kStepsWorthAsking;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double steps : {0.0, threshold - 1.0, nan, -threshold}) {
    EXPECT_EQ(callLevel(steps, SimdLevel::avx2fma), SimdLevel::scalar) << steps << " steps";
  }
  for (const SimdLevel top : {SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx2fma}) {
    for (const double steps : {threshold, 1e12}) {
      const SimdLevel level = callLevel(steps, top);
      EXPECT_LE(level, top) << kavrimo::testing::levelName(top);
      EXPECT_TRUE(kavrimo::detail::cpuRunsLevel(level)) << kavrimo::testing::levelName(level);
    }
  }
  // The sweep's top, AVX2, is below AVX2 with FMA: a public sweep never runs the guarded division.
  EXPECT_LT(kavrimo::detail::kSweepTopLevel, SimdLevel::avx2fma);
}

// Calls of steps just below, at and above the threshold, as (samples, periods).
struct Size {
  std::int32_t n, nT;
};
const Size kSizes[] = {{4095, 1}, {4096, 1}, {2047, 2}, {2048, 2}, {409, 10}, {410, 10}, {100, 41}};

std::vector<double> periodsOf(std::int32_t nT) {
  std::vector<double> periods(static_cast<std::size_t>(nT));
  for (std::int32_t i = 0; i < nT; ++i) periods[static_cast<std::size_t>(i)] = i % 4 == 2 ? 0.0 : 0.05 + 0.09 * i;
  return periods;
}

TEST(PublicEntries, GiveTheScalarBitsOnBothSidesOfTheThreshold) {
  for (const Size s : kSizes) {
    SCOPED_TRACE(std::to_string(s.n) + " samples x " + std::to_string(s.nT) + " periods");
    const std::vector<double> x = kavrimo::testing::groundRecord(s.n, 5), y = kavrimo::testing::groundRecord(s.n, 6);
    const std::vector<double> periods = periodsOf(s.nT);
    const auto size = static_cast<std::size_t>(s.nT);
    std::vector<double> sd(size), sv(size), sa(size), sd0(size), sv0(size), sa0(size);
    kavrimo::responseSpectra(x.data(), s.n, 0.01, periods.data(), s.nT, 0.05, sd.data(), sv.data(), sa.data());
    kavrimo::detail::sweepScalar(x.data(), s.n, 0.01, periods.data(), s.nT, 0.05, sd0.data(), sv0.data(),
                                 sa0.data());
    EXPECT_TRUE(sameBits(sd, sd0) && sameBits(sv, sv0) && sameBits(sa, sa0)) << "sweep";

    const double zeta = 0.05;
    kavrimo::exactSpectra(x.data(), s.n, 0.01, periods.data(), s.nT, &zeta, 1, kavrimo::PeakSampling::atSamples,
                          sd.data(), sv.data(), sa.data());
    kavrimo::detail::exactSpectraAtLevel(SimdLevel::scalar, x.data(), s.n, 0.01, periods.data(), s.nT, &zeta, 1,
                                         kavrimo::PeakSampling::atSamples, sd0.data(), sv0.data(), sa0.data());
    EXPECT_TRUE(sameBits(sd, sd0) && sameBits(sv, sv0) && sameBits(sa, sa0)) << "exact";

    const double percentile = 50.0;
    std::vector<double> scratch(kavrimo::rotdSpectraScratch(s.n, 1));
    std::vector<double> angle(periods.size(), -1.0), angle0(periods.size(), -1.0);
    kavrimo::rotdSpectra(x.data(), y.data(), s.n, 0.01, periods.data(), s.nT, &zeta, 1, &percentile, 1, sd.data(),
                         sa.data(), angle.data(), scratch.data());
    kavrimo::detail::rotdSpectraAtLevel(SimdLevel::scalar, x.data(), y.data(), s.n, 0.01, periods.data(), s.nT,
                                        &zeta, 1, &percentile, 1, sd0.data(), sa0.data(), angle0.data(),
                                        scratch.data());
    EXPECT_TRUE(sameBits(sd, sd0) && sameBits(sa, sa0) && sameBits(angle, angle0)) << "RotD";

    std::vector<double> peaks(kavrimo::kRotationAngles), peaks0(kavrimo::kRotationAngles);
    const std::int32_t m = kavrimo::rotatedPeaks(x.data(), y.data(), s.n, peaks.data(), scratch.data());
    EXPECT_EQ(kavrimo::detail::rotatedPeaksAtLevel(SimdLevel::scalar, x.data(), y.data(), s.n, peaks0.data(),
                                                   scratch.data()),
              m);
    EXPECT_TRUE(sameBits(peaks, peaks0)) << "rotated peaks";
  }
}

}  // namespace
