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

// The highest level that this build holds and that the CPU (and the
// operating system, for the AVX and AVX-512 state) runs: one probe of the CPU. Each
// level runs wherever a higher one does.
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
