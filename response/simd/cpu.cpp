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

SimdLevel cpuLevel() {
#if KAVRIMO_LANES
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  const auto maxLeaf = static_cast<unsigned>(__get_cpuid_max(0u, nullptr));
  if (maxLeaf < 1) return SimdLevel::scalar;
  __cpuid(1, eax, ebx, ecx, edx);
  if ((edx & bit_SSE2) == 0) return SimdLevel::scalar;
  const bool fma = (ecx & bit_FMA) != 0;
  if (maxLeaf < 7 || (ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0 || !osSavesAvxState()) return SimdLevel::sse2;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  if ((ebx & bit_AVX2) == 0) return SimdLevel::sse2;
  return fma ? SimdLevel::avx2fma : SimdLevel::avx2;
#else
  return SimdLevel::scalar;
#endif
}

bool cpuRunsLevel(SimdLevel level) { return level <= cpuLevel(); }

SimdLevel callLevel(double steps, SimdLevel top) {
  if (!(steps >= kStepsWorthAsking)) return SimdLevel::scalar;
  const SimdLevel level = cpuLevel();
  return level < top ? level : top;
}

}  // namespace kavrimo::detail
