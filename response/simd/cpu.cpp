// The CPU probe: which instruction set levels this CPU and this build run.
#include "simd/level.h"

#if KAVRIMO_LANES
#include <cpuid.h>
#endif

namespace kavrimo::detail {
namespace {

#if KAVRIMO_LANES
// The registers' state that the operating system saves on a context switch
// (XCR0): a level runs only where its registers' state is saved.
std::uint32_t savedState() {
  std::uint32_t lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0u));
  return lo;
}
constexpr std::uint32_t kAvxState = 0x6u;      // XMM (bit 1) and YMM (bit 2)
constexpr std::uint32_t kAvx512State = 0xE0u;  // opmask (5), ZMM0-15 upper halves (6), ZMM16-31 (7)
#endif

}  // namespace

bool levelIsCompiled(SimdLevel level) {
#if KAVRIMO_LANES
  return level >= SimdLevel::scalar && level <= SimdLevel::avx512;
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
  if (maxLeaf < 7 || (ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return SimdLevel::sse2;
  const std::uint32_t state = savedState();
  if ((state & kAvxState) != kAvxState) return SimdLevel::sse2;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  if ((ebx & bit_AVX2) == 0) return SimdLevel::sse2;
  if (!fma) return SimdLevel::avx2;
  const bool avx512 = (ebx & bit_AVX512F) != 0 && (ebx & bit_AVX512DQ) != 0 && (state & kAvx512State) == kAvx512State;
  return avx512 ? SimdLevel::avx512 : SimdLevel::avx2fma;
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
