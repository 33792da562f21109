// Internal to the sweep: the lanes of periods that advance together, one
// lane per period, and each instruction set's kernel over them.
//
// Declarations and plain data only: this header is included by the files
// compiled for each instruction set, and an inline function here would be
// emitted by each of them, leaving the linker free to pick any copy.
#pragma once

#include <cstdint>

namespace kavrimo::detail {

// Largest number of periods that one pass over the record advances together.
inline constexpr std::int32_t kMaxBlockLanes = 32;

// The run constants of one block of periods, lane j holding period j's.
// Lanes past the block's count up to a whole vector hold copies of a real
// lane, so that every lane computes something harmless.
struct LaneConstants {
  double k[kMaxBlockLanes], c[kMaxBlockLanes], kHat[kMaxBlockLanes], A[kMaxBlockLanes],
      B[kMaxBlockLanes], a3[kMaxBlockLanes], a2[kMaxBlockLanes];
};

// The three peaks of each lane's run, in the order of the outputs.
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
namespace sweep_sse2 {
inline constexpr std::int32_t kWidth = 2, kGroups = 8, kBlockLanes = kWidth * kGroups;
void runLanes(const double record[], std::int32_t n, const LaneConstants& lanes, std::int32_t count,
              LanePeaks& peaks);
}  // namespace sweep_sse2
namespace sweep_avx2 {
inline constexpr std::int32_t kWidth = 4, kGroups = 4, kBlockLanes = kWidth * kGroups;
void runLanes(const double record[], std::int32_t n, const LaneConstants& lanes, std::int32_t count,
              LanePeaks& peaks);
}  // namespace sweep_avx2
namespace sweep_avx2fma {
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
}  // namespace sweep_avx2fma
namespace sweep_avx512 {
inline constexpr std::int32_t kWidth = 8, kGroups = 4, kBlockLanes = kWidth * kGroups;
void runLanes(const double record[], std::int32_t n, const LaneConstants& lanes, std::int32_t count,
              LanePeaks& peaks);
}  // namespace sweep_avx512

}  // namespace kavrimo::detail
