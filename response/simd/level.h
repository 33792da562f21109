// Internal to the core: the instruction set levels, what this build holds and
// what the CPU runs, and the one rule for the level a public call runs at.
// Declarations and plain data only: every instruction-set file includes it.
#pragma once

#include <cstdint>

namespace kavrimo::detail {

// Instruction set levels, in increasing order of capability; each engine's
// table of kernels is indexed by them.
// avx2fma is AVX2 with FMA, which computes quotients without the divider;
// avx512 is AVX-512F with DQ, eight lanes per vector (every CPU that has it
// has FMA as well, so it stands above avx2fma).
enum class SimdLevel : std::int32_t { scalar = 0, sse2 = 1, avx2 = 2, avx2fma = 3, avx512 = 4 };
inline constexpr std::int32_t kSimdLevelCount = 5;

// True when this build holds SIMD code for the level (scalar always): false
// for every other level without KAVRIMO_LANES, where the engines run scalar.
bool levelIsCompiled(SimdLevel level);

// What the probe reads of the CPU: the feature words of CPUID leaves 1 and
// 7 and the register state that the operating system saves (XCR0, read only
// where leaf 1 says OSXSAVE).
struct CpuFeatures {
  std::uint32_t maxLeaf;   // CPUID leaf 0's EAX: the highest leaf
  std::uint32_t leaf1Ecx;  // leaf 1's ECX: FMA (12), OSXSAVE (27), AVX (28)
  std::uint32_t leaf1Edx;  // leaf 1's EDX: SSE2 (26)
  std::uint32_t leaf7Ebx;  // leaf 7's EBX: AVX2 (5), AVX-512F (16), AVX-512DQ (17)
  std::uint32_t xcr0;      // XMM (1), YMM (2), opmask (5), ZMM0-15 upper (6), ZMM16-31 (7)
};

// The highest level those features run, whatever this build holds: SSE2;
// AVX2 where the operating system also saves the YMM state; AVX2+FMA with
// FMA; AVX-512 with AVX-512F and DQ and the opmask and ZMM state saved too.
SimdLevel levelOfFeatures(const CpuFeatures& features);

// The highest level that this build holds and that the CPU (and the
// operating system, for the AVX and AVX-512 state) runs: one probe of the
// CPU. Each level runs wherever a higher one does.
SimdLevel cpuLevel();

// True when the level is at most cpuLevel().
bool cpuRunsLevel(SimdLevel level);

// The level a public call runs at, the CPU asked at most once: scalar for a
// call of fewer than kStepsWorthAsking oscillator steps, else cpuLevel() up
// to top (the engine's fastest level). Every level gives the same bits.
SimdLevel callLevel(double steps,      // in: samples x oscillators of the call
                    SimdLevel top);    // in: the highest level the engine dispatches to

// Asking the CPU takes a few cpuid instructions, which on a virtual machine
// trap to the hypervisor (about 1 us each), while lanes save some 10 ns per
// oscillator step: calls below this many steps run scalar without asking.
inline constexpr double kStepsWorthAsking = 4096.0;

}  // namespace kavrimo::detail
