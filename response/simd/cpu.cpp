// The CPU probe: which instruction set levels this CPU and this build run.
#include "simd/level.h"

#if KAVRIMO_LANES
#include <cpuid.h>
#endif

namespace kavrimo::detail {
namespace {

#if KAVRIMO_LANES
// The AVX registers' state must be enabled by the operating system as well.
bool osSavesAvxState() {
  std::uint32_t lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0u));
  return (lo & 0x6u) == 0x6u;  // XMM and YMM state
}
#endif

}  // namespace

bool levelIsCompiled(SimdLevel level) {
#if KAVRIMO_LANES
  return level >= SimdLevel::scalar && level <= SimdLevel::avx2fma;
#else
  return level == SimdLevel::scalar;
#endif
}

bool cpuRunsLevel(SimdLevel level) {
  if (level == SimdLevel::scalar) return true;
#if KAVRIMO_LANES
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  const auto maxLeaf = static_cast<unsigned>(__get_cpuid_max(0u, nullptr));
  if (maxLeaf < 1) return false;
  __cpuid(1, eax, ebx, ecx, edx);
  if (level == SimdLevel::sse2) return (edx & bit_SSE2) != 0;
  if (maxLeaf < 7 || (ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0 || !osSavesAvxState()) return false;
  if (level == SimdLevel::avx2fma && (ecx & bit_FMA) == 0) return false;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ebx & bit_AVX2) != 0;
#else
  return false;
#endif
}

SimdLevel callLevel(double steps, SimdLevel top) {
  if (!(steps >= kStepsWorthAsking)) return SimdLevel::scalar;
  for (auto l = static_cast<std::int32_t>(top); l > 0; --l) {
    const auto level = static_cast<SimdLevel>(l);
    if (levelIsCompiled(level) && cpuRunsLevel(level)) return level;
  }
  return SimdLevel::scalar;
}

}  // namespace kavrimo::detail
