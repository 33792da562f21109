// The CPU probe: which instruction set levels this CPU and this build run.
#include "simd/level.h"

#if KAVRIMO_LANES
#include <cpuid.h>
#endif

namespace kavrimo::detail {
namespace {

// The feature bits that levelOfFeatures reads (CpuFeatures says where).
constexpr std::uint32_t kSse2 = 1u << 26;                        // leaf 1 EDX
constexpr std::uint32_t kFma = 1u << 12, kOsxsave = 1u << 27, kAvx = 1u << 28;  // leaf 1 ECX
constexpr std::uint32_t kAvx2 = 1u << 5, kAvx512F = 1u << 16, kAvx512Dq = 1u << 17;  // leaf 7 EBX
constexpr std::uint32_t kAvxState = 0x6u;      // XMM (bit 1) and YMM (bit 2)
constexpr std::uint32_t kAvx512State = 0xE0u;  // opmask (5), ZMM0-15 upper halves (6), ZMM16-31 (7)

bool allOf(std::uint32_t word, std::uint32_t bits) { return (word & bits) == bits; }

#if KAVRIMO_LANES
// CPUID's leaves 0, 1 and 7 and, where the operating system says it keeps
// it, XCR0.
CpuFeatures probe() {
  CpuFeatures f{};
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  f.maxLeaf = static_cast<std::uint32_t>(__get_cpuid_max(0u, nullptr));
  if (f.maxLeaf < 1) return f;
  __cpuid(1, eax, ebx, ecx, edx);
  f.leaf1Ecx = ecx;
  f.leaf1Edx = edx;
  if ((ecx & kOsxsave) != 0) {
    std::uint32_t lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0u));
    f.xcr0 = lo;
  }
  if (f.maxLeaf >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    f.leaf7Ebx = ebx;
  }
  return f;
}
#endif

}  // namespace

SimdLevel levelOfFeatures(const CpuFeatures& f) {
  if (f.maxLeaf < 1 || !allOf(f.leaf1Edx, kSse2)) return SimdLevel::scalar;
  if (f.maxLeaf < 7 || !allOf(f.leaf1Ecx, kOsxsave | kAvx) || !allOf(f.xcr0, kAvxState) ||
      !allOf(f.leaf7Ebx, kAvx2))
    return SimdLevel::sse2;
  if (!allOf(f.leaf1Ecx, kFma)) return SimdLevel::avx2;
  if (!allOf(f.leaf7Ebx, kAvx512F | kAvx512Dq) || !allOf(f.xcr0, kAvx512State)) return SimdLevel::avx2fma;
  return SimdLevel::avx512;
}

bool levelIsCompiled(SimdLevel level) {
#if KAVRIMO_LANES
  return level >= SimdLevel::scalar && level <= SimdLevel::avx512;
#else
  return level == SimdLevel::scalar;
#endif
}

SimdLevel cpuLevel() {
#if KAVRIMO_LANES
  return levelOfFeatures(probe());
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
