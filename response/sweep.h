// Internal to the core: the sweep over a period list at a chosen instruction
// set level. Periods whose run is the plain recurrence advance together in
// SIMD lanes, one lane per period, each lane doing the scalar run's operations
// in its order; every other period runs through oscillatorPeakResponse.
//
// This header holds only declarations and plain data: it is included by the
// files compiled for each instruction set, and an inline function here would be
// emitted by each of them, leaving the linker free to pick any copy.
#pragma once

#include <cstdint>

namespace kavrimo::detail {

// Instruction set levels, in increasing order of capability.
// avx2fma is AVX2 with FMA, which computes the quotients without the divider.
enum class SimdLevel : std::int32_t { scalar = 0, sse2 = 1, avx2 = 2, avx2fma = 3 };
inline constexpr std::int32_t kSimdLevelCount = 4;

// Largest number of periods that one pass over the record advances together.
inline constexpr std::int32_t kMaxBlockLanes = 32;

// The run constants of one block of periods, lane j holding period j's.
// Lanes past the block's count up to a whole vector hold copies of a real
// lane, so that every lane computes something harmless.
struct LaneConstants {
  double k[kMaxBlockLanes], c[kMaxBlockLanes], kHat[kMaxBlockLanes], A[kMaxBlockLanes],
      B[kMaxBlockLanes], a3[kMaxBlockLanes], a2[kMaxBlockLanes];
};

// The three peaks of each lane's run.
struct LanePeaks {
  double displacement[kMaxBlockLanes], velocity[kMaxBlockLanes], absAcceleration[kMaxBlockLanes];
};

// Runs every lane of a block from rest over the record (no sample is read for
// n <= 0) and stores each lane's peaks, for lanes 0 ... count rounded up to
// whole vectors.
using LaneKernel = void (*)(const double record[],        // in: n samples
                            std::int32_t n,               // in: number of samples
                            const LaneConstants& lanes,   // in: run constants per lane
                            std::int32_t count,           // in: lanes in use, 1 ... blockLanes
                            LanePeaks& peaks);            // out: peaks per lane

// Each level advances up to kGroups vectors of kWidth lanes per pass, tuned by
// measurement: several independent chains in flight hide the latency of the
// step's division.
namespace sse2 {
inline constexpr std::int32_t kWidth = 2, kGroups = 8, kBlockLanes = kWidth * kGroups;
void runLanes(const double record[], std::int32_t n, const LaneConstants& lanes, std::int32_t count,
              LanePeaks& peaks);
}  // namespace sse2
namespace avx2 {
inline constexpr std::int32_t kWidth = 4, kGroups = 4, kBlockLanes = kWidth * kGroups;
void runLanes(const double record[], std::int32_t n, const LaneConstants& lanes, std::int32_t count,
              LanePeaks& peaks);
}  // namespace avx2
namespace avx2fma {
inline constexpr std::int32_t kWidth = 4, kGroups = 6, kBlockLanes = kWidth * kGroups;
void runLanes(const double record[], std::int32_t n, const LaneConstants& lanes, std::int32_t count,
              LanePeaks& peaks);

// The lanes' division on its own, for checking it against the divider: for
// each of count pairs, the quotient through the sequence that replaces the
// division, and whether the lanes' guard lets it stand (divisor and
// numerator in the range where the sequence is exact) rather than divide.
void emulatedQuotients(const double numerator[],  // in: count numerators
                       const double divisor[],    // in: count divisors
                       std::int32_t count,        // in: number of pairs
                       double quotient[],         // out: count quotients
                       bool accepted[]);          // out: count flags, true where the guard accepts
}  // namespace avx2fma

// True when this build holds code for the level (scalar always).
bool levelIsCompiled(SimdLevel level);

// True when the CPU (and the operating system, for the AVX state) runs the level.
bool cpuRunsLevel(SimdLevel level);

// True when bestLevel may choose the level; the others run only when asked
// for by level.
bool levelIsDispatched(SimdLevel level);

// The best dispatched level that is compiled and that the CPU runs, asked of
// the CPU on every call.
SimdLevel bestLevel();

// Lanes per vector and periods per pass over the record at the level.
std::int32_t laneWidth(SimdLevel level);
std::int32_t blockLanes(SimdLevel level);

// responseSpectra with one scalar run per period: the scalar level.
void sweepScalar(const double record[], std::int32_t n, double dt, const double periods[], std::int32_t nT,
                 double zeta, double sa[], double sv[], double sd[]);

// responseSpectra at the given level, which must be compiled and run by the
// CPU. Results are the same bits at every level.
void sweepAtLevel(SimdLevel level,          // in: instruction set level
                  const double record[],    // in: n samples
                  std::int32_t n,           // in: number of samples
                  double dt,                // in: time step
                  const double periods[],   // in: nT natural periods
                  std::int32_t nT,          // in: number of periods
                  double zeta,              // in: damping ratio
                  double sa[],              // out: nT peak absolute accelerations
                  double sv[],              // out: nT peak relative velocities, or null
                  double sd[]);             // out: nT peak relative displacements, or null

}  // namespace kavrimo::detail
