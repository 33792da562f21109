// The instruction set levels as test parameters: every test that runs a
// kernel at each level skips a level only when this CPU lacks it, and says so;
// a level at or below the one the build declares this machine to run
// (KAVRIMO_TEST_CPU_LEVEL, set by scripts/test.sh from /proc/cpuinfo) fails
// instead, since then the probe or the build is wrong.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "simd/level.h"

namespace kavrimo::detail {
// Names the level in test output.
inline void PrintTo(SimdLevel level, std::ostream* os) { *os << "level " << static_cast<int>(level); }
}  // namespace kavrimo::detail

namespace kavrimo::testing {

using detail::SimdLevel;

inline const char* levelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::scalar: return "scalar";
    case SimdLevel::sse2: return "SSE2";
    case SimdLevel::avx2: return "AVX2";
    case SimdLevel::avx2fma: return "AVX2 with FMA";
    case SimdLevel::avx512: return "AVX-512";
  }
  return "unknown";
}

inline std::string levelParamName(const ::testing::TestParamInfo<SimdLevel>& param) {
  switch (param.param) {
    case SimdLevel::scalar: return "scalar";
    case SimdLevel::sse2: return "sse2";
    case SimdLevel::avx2: return "avx2";
    case SimdLevel::avx2fma: return "avx2fma";
    case SimdLevel::avx512: return "avx512";
  }
  return "unknown";
}

inline const auto kEveryLevel = ::testing::Values(SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx2,
                                                   SimdLevel::avx2fma, SimdLevel::avx512);

// The level this machine is declared to run (-1: none declared).
#ifndef KAVRIMO_TEST_CPU_LEVEL
#define KAVRIMO_TEST_CPU_LEVEL -1
#endif
inline constexpr int kDeclaredLevel = KAVRIMO_TEST_CPU_LEVEL;

// Whether a test of the level runs here: it must where the level is at or
// below the declared one, and fails if this build or the CPU probe says it
// cannot; otherwise it skips where the CPU lacks the level.
inline ::testing::AssertionResult levelRunsHere(SimdLevel level) {
  if (static_cast<int>(level) <= kDeclaredLevel) {
    if (!detail::levelIsCompiled(level)) return ::testing::AssertionFailure() << "build lacks " << levelName(level);
    if (!detail::cpuRunsLevel(level))
      return ::testing::AssertionFailure() << "the CPU probe denies " << levelName(level)
                                           << ", which this machine is declared to run";
  }
  return ::testing::AssertionSuccess();
}

// A test run at each level, skipped where the CPU lacks the level and it is
// not declared; failed where it is declared and the probe denies it.
class AtEveryLevel : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(levelRunsHere(GetParam()));
    if (!detail::cpuRunsLevel(GetParam())) GTEST_SKIP() << "CPU lacks " << levelName(GetParam());
  }
};

}  // namespace kavrimo::testing
