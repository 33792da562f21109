// The instruction set levels as test parameters: every test that runs a
// kernel at each level skips a level only when this CPU lacks it, and says so.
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
  }
  return "unknown";
}

inline std::string levelParamName(const ::testing::TestParamInfo<SimdLevel>& param) {
  switch (param.param) {
    case SimdLevel::scalar: return "scalar";
    case SimdLevel::sse2: return "sse2";
    case SimdLevel::avx2: return "avx2";
    case SimdLevel::avx2fma: return "avx2fma";
  }
  return "unknown";
}

inline const auto kEveryLevel =
    ::testing::Values(SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx2fma);

// A test run at each level, skipped where the CPU lacks the level.
class AtEveryLevel : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (!detail::cpuRunsLevel(GetParam())) GTEST_SKIP() << "CPU lacks " << levelName(GetParam());
  }
};

}  // namespace kavrimo::testing
