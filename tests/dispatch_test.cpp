// The public entries choose their level by one rule: a call below
// kStepsWorthAsking oscillator steps runs scalar, a larger one the highest
// level that the CPU runs up to the engine's top. Whatever they choose, each
// gives its scalar path's bits, on both sides of the threshold.
#include "exact.h"
#include "exact/levels.h"
#include "inelastic/levels.h"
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

// Compares bit patterns rather than values, so +0 and -0 count as different and a NaN equals a NaN
// with the same payload, neither of which == would give. The length check comes first because the
// loop indexes b by a's size.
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
  for (const SimdLevel top :
       {SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx2fma, SimdLevel::avx512}) {
    for (const double steps : {threshold, 1e12}) {
      const SimdLevel level = callLevel(steps, top);
      EXPECT_LE(level, top) << kavrimo::testing::levelName(top);
      EXPECT_TRUE(kavrimo::detail::cpuRunsLevel(level)) << kavrimo::testing::levelName(level);
    }
  }
  // A public sweep never runs the guarded division: where the CPU's level is
  // AVX2 with FMA it runs AVX2, and otherwise callLevel's level.
  for (const double steps : {threshold - 1.0, threshold, 1e12}) {
    const SimdLevel level = callLevel(steps, kavrimo::detail::kSweepTopLevel);
    EXPECT_EQ(kavrimo::detail::sweepCallLevel(steps), level == SimdLevel::avx2fma ? SimdLevel::avx2 : level);
  }
  EXPECT_NE(kavrimo::detail::sweepCallLevel(1e12), SimdLevel::avx2fma);
}

// Where the CPU has AVX-512, every engine's public call of enough steps runs
// it (a test that fails where the machine is declared to have AVX-512 and the
// probe denies it).
TEST(CallLevel, EveryEngineReachesAvx512) {
  ASSERT_TRUE(kavrimo::testing::levelRunsHere(SimdLevel::avx512));
  if (!kavrimo::detail::cpuRunsLevel(SimdLevel::avx512)) GTEST_SKIP() << "CPU lacks AVX-512";
  EXPECT_EQ(kavrimo::detail::sweepCallLevel(kStepsWorthAsking), SimdLevel::avx512) << "sweep";
  EXPECT_EQ(callLevel(kStepsWorthAsking, kavrimo::detail::kExactTopLevel), SimdLevel::avx512) << "exact";
  EXPECT_EQ(callLevel(kStepsWorthAsking, kavrimo::detail::kRotdTopLevel), SimdLevel::avx512) << "RotD";
  EXPECT_EQ(callLevel(kStepsWorthAsking, kavrimo::detail::kInelasticTopLevel), SimdLevel::avx512) << "inelastic";
}

// The probe's rule on feature words as CPUs and operating systems give them
// (the bits as Intel's and AMD's manuals number them): each level needs its
// instructions and, from AVX on, the operating system's saving of its
// registers' state, so AVX-512 where the OS saves only the YMM state (XCR0
// bits 5 to 7 clear) is AVX2+FMA, and AVX without OSXSAVE is SSE2.
TEST(CpuProbe, LevelOfFeatures) {
  constexpr std::uint32_t sse2 = 1u << 26, fma = 1u << 12, osxsave = 1u << 27, avx = 1u << 28;
  constexpr std::uint32_t avx2 = 1u << 5, avx512f = 1u << 16, avx512dq = 1u << 17;
  constexpr std::uint32_t ymmState = 0x7u, zmmState = 0xE7u;  // x87, XMM, YMM; and opmask, ZMM
  const std::uint32_t ecx = fma | osxsave | avx, ebx = avx2 | avx512f | avx512dq;
  struct Case {
    const char* name;
    kavrimo::detail::CpuFeatures features;
    SimdLevel level;
  };
  const Case cases[] = {
      {"no leaf 1", {0, ecx, sse2, ebx, zmmState}, SimdLevel::scalar},
      {"no SSE2", {7, ecx, 0, ebx, zmmState}, SimdLevel::scalar},
      {"SSE2 only", {7, 0, sse2, 0, 0}, SimdLevel::sse2},
      {"no leaf 7", {6, ecx, sse2, ebx, zmmState}, SimdLevel::sse2},
      {"AVX2 without OSXSAVE", {7, fma | avx, sse2, ebx, 0}, SimdLevel::sse2},
      {"AVX2, YMM state not saved", {7, ecx, sse2, ebx, 0x3u}, SimdLevel::sse2},
      {"AVX2 without AVX", {7, fma | osxsave, sse2, ebx, zmmState}, SimdLevel::sse2},
      {"AVX2, no FMA", {7, osxsave | avx, sse2, ebx, zmmState}, SimdLevel::avx2},
      {"AVX2 and FMA", {7, ecx, sse2, avx2, ymmState}, SimdLevel::avx2fma},
      {"AVX-512, ZMM state not saved", {7, ecx, sse2, ebx, ymmState}, SimdLevel::avx2fma},
      {"AVX-512, opmask state not saved", {7, ecx, sse2, ebx, 0xC7u}, SimdLevel::avx2fma},
      {"AVX-512, upper ZMM registers not saved", {7, ecx, sse2, ebx, 0x67u}, SimdLevel::avx2fma},
      {"AVX-512F without DQ", {7, ecx, sse2, avx2 | avx512f, zmmState}, SimdLevel::avx2fma},
      {"AVX-512DQ without F", {7, ecx, sse2, avx2 | avx512dq, zmmState}, SimdLevel::avx2fma},
      {"AVX-512, no FMA", {7, osxsave | avx, sse2, ebx, zmmState}, SimdLevel::avx2},
      {"AVX-512F and DQ, state saved", {7, ecx, sse2, ebx, zmmState}, SimdLevel::avx512},
      {"with every other bit set too", {0xD, ~0u, ~0u, ~0u, ~0u}, SimdLevel::avx512},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kavrimo::detail::levelOfFeatures(c.features), c.level) << c.name;
  }
}

// Calls of steps just below, at and above the threshold, as (samples, periods).
struct Size {
  std::int32_t n, nT;
};
// The products are 4095, 4096, 4094, 4096, 4090, 4100 and 4100, so both sides of 4096 are reached
// with one period and with several. They are literals: if kStepsWorthAsking changes, choose them
// again so that they still straddle it.
const Size kSizes[] = {{4095, 1}, {4096, 1}, {2047, 2}, {2048, 2}, {409, 10}, {410, 10}, {100, 41}};

std::vector<double> periodsOf(std::int32_t nT) {
  std::vector<double> periods(static_cast<std::size_t>(nT));
  // Every fourth period from index 2 is zero, which mixes that special case in among ordinary
  // periods: ten periods begin 0.05, 0.14, 0, 0.32 and have a second zero at index 6. Lists of one
  // or two periods hold no zero.
  for (std::int32_t i = 0; i < nT; ++i) periods[static_cast<std::size_t>(i)] = i % 4 == 2 ? 0.0 : 0.05 + 0.09 * i;
  return periods;
}

TEST(PublicEntries, GiveTheScalarBitsOnBothSidesOfTheThreshold) {
  for (const Size s : kSizes) {
    SCOPED_TRACE(std::to_string(s.n) + " samples x " + std::to_string(s.nT) + " periods");
    const std::vector<double> x = kavrimo::testing::groundRecord(s.n, 5), y = kavrimo::testing::groundRecord(s.n, 6);
    const std::vector<double> periods = periodsOf(s.nT);
    const auto size = static_cast<std::size_t>(s.nT);
    // The vectors ending in 0 take the scalar reference. One damping ratio is used throughout, so
    // one element per period is enough for each entry below.
    std::vector<double> sd(size), sv(size), sa(size), sd0(size), sv0(size), sa0(size);
    kavrimo::responseSpectra(x.data(), s.n, 0.01, periods.data(), s.nT, 0.05, sd.data(), sv.data(), sa.data());
    kavrimo::detail::sweepScalar(x.data(), s.n, 0.01, periods.data(), s.nT, 0.05, sd0.data(), sv0.data(),
                                 sa0.data());
    // A failed EXPECT does not end the test, so the other entries are still compared for this
    // size.
    EXPECT_TRUE(sameBits(sd, sd0) && sameBits(sv, sv0) && sameBits(sa, sa0)) << "sweep";

    const double zeta = 0.05;
    kavrimo::exactSpectra(x.data(), s.n, 0.01, periods.data(), s.nT, &zeta, 1, kavrimo::PeakSampling::atSamples,
                          sd.data(), sv.data(), sa.data());
    kavrimo::detail::exactSpectraAtLevel(SimdLevel::scalar, x.data(), s.n, 0.01, periods.data(), s.nT, &zeta, 1,
                                         kavrimo::PeakSampling::atSamples, sd0.data(), sv0.data(), sa0.data());
    EXPECT_TRUE(sameBits(sd, sd0) && sameBits(sv, sv0) && sameBits(sa, sa0)) << "exact";

    const double percentile = 50.0;
    std::vector<double> scratch(kavrimo::rotdSpectraScratch(s.n, 1));
    // Both start at -1, so an angle that only one of the two paths writes shows up as a
    // difference.
    std::vector<double> angle(periods.size(), -1.0), angle0(periods.size(), -1.0);
    kavrimo::rotdSpectra(x.data(), y.data(), s.n, 0.01, periods.data(), s.nT, &zeta, 1, &percentile, 1, sd.data(),
                         sa.data(), angle.data(), scratch.data());
    kavrimo::detail::rotdSpectraAtLevel(SimdLevel::scalar, x.data(), y.data(), s.n, 0.01, periods.data(), s.nT,
                                        &zeta, 1, &percentile, 1, sd0.data(), sa0.data(), angle0.data(),
                                        scratch.data());
    // The RotD calls take no velocity output, so sv and sv0 are left out here.
    EXPECT_TRUE(sameBits(sd, sd0) && sameBits(sa, sa0) && sameBits(angle, angle0)) << "RotD";

    std::vector<double> peaks(kavrimo::kRotationAngles), peaks0(kavrimo::kRotationAngles);
    const std::int32_t m = kavrimo::rotatedPeaks(x.data(), y.data(), s.n, peaks.data(), scratch.data());
    // The returned integer must agree with the scalar path's too, not just the peaks. The scratch
    // buffer is shared, which works because the calls run one after the other.
    EXPECT_EQ(kavrimo::detail::rotatedPeaksAtLevel(SimdLevel::scalar, x.data(), y.data(), s.n, peaks0.data(),
                                                   scratch.data()),
              m);
    EXPECT_TRUE(sameBits(peaks, peaks0)) << "rotated peaks";
  }
}

}  // namespace
