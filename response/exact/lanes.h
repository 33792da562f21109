// Internal to the exact kernels: the lanes of (period, damping ratio) pairs
// that advance together, and each instruction set's kernel over them.
//
// Declarations and plain data only: this header is included by the files
// compiled for each instruction set, and an inline function here would be
// emitted by each of them, leaving the linker free to pick any copy.
#pragma once

#include <cstdint>

#include "exact.h"

namespace kavrimo::detail {

// Largest number of pairs that one pass over the record advances together.
inline constexpr std::int32_t kMaxExactLanes = 24;

// The run constants of one block of pairs, lane j holding pair j's: the step
// map y <- P y + qa pPrev + qb p of the scaled state (y1 = omega^2 u,
// y2 = omega v), 2 zeta, and for betweenSamples the step of the cubic
// interpolants, cubicStep = H = omega h, slopeBound = H / 3, which bounds how
// far they leave their end values, and cubicShare = 1 (see
// exact/exact_loop-inl.h); all three 0 where the step is too long to interpolate.
// Lanes past the block's count up to a whole vector hold copies of a real lane.
struct ExactLaneConstants {
  double p11[kMaxExactLanes], p12[kMaxExactLanes], p21[kMaxExactLanes], p22[kMaxExactLanes];
  double qa1[kMaxExactLanes], qa2[kMaxExactLanes], qb1[kMaxExactLanes], qb2[kMaxExactLanes];
  double twoZeta[kMaxExactLanes], cubicStep[kMaxExactLanes], cubicShare[kMaxExactLanes],
      slopeBound[kMaxExactLanes];
};

// Each lane's peaks of the scaled state: |y1| = omega^2 |u|, |y2| = omega |v|
// and |y1 + 2 zeta y2|, the absolute acceleration.
struct ExactLanePeaks {
  double y1[kMaxExactLanes], y2[kMaxExactLanes], absAcc[kMaxExactLanes];
};

// Where the lanes read the record: its samples in order (record), or, with
// record null, held in pairs by the real and imaginary parts of a transform
// (even, odd), sample i being odd[i / 2] for even i and even[(i + 1) / 2] for
// odd i, as unpackSamples lays them out.
struct ExactSamples {
  const double* record;
  const double* even;
  const double* odd;
};

// Runs every lane of a block from rest over the record (no sample is read for
// n <= 0) and stores each lane's peaks, for lanes 0 ... count rounded up to
// whole vectors.
using ExactLaneKernel = void (*)(const ExactSamples& samples,       // in: n samples
                                 std::int32_t n,                    // in: number of samples
                                 PeakSampling sampling,             // in: where the peaks are taken
                                 const ExactLaneConstants& lanes,   // in: run constants per lane
                                 std::int32_t count,                // in: lanes in use, 1 ... block lanes
                                 ExactLanePeaks& peaks);            // out: peaks per lane

// Each level advances up to kGroups vectors of kWidth lanes per pass over the
// record, kBetweenGroups for betweenSamples, tuned by measurement.
namespace exact_sse2 {
inline constexpr std::int32_t kWidth = 2, kGroups = 4, kBetweenGroups = 1, kBlockLanes = kWidth * kGroups;
void runLanes(const ExactSamples& samples, std::int32_t n, PeakSampling sampling, const ExactLaneConstants& lanes,
              std::int32_t count, ExactLanePeaks& peaks);
}  // namespace exact_sse2
namespace exact_avx2 {
inline constexpr std::int32_t kWidth = 4, kGroups = 3, kBetweenGroups = 3, kBlockLanes = kWidth * kGroups;
void runLanes(const ExactSamples& samples, std::int32_t n, PeakSampling sampling, const ExactLaneConstants& lanes,
              std::int32_t count, ExactLanePeaks& peaks);
}  // namespace exact_avx2
namespace exact_avx512 {
inline constexpr std::int32_t kWidth = 8, kGroups = 3, kBetweenGroups = 3, kBlockLanes = kWidth * kGroups;
void runLanes(const ExactSamples& samples, std::int32_t n, PeakSampling sampling, const ExactLaneConstants& lanes,
              std::int32_t count, ExactLanePeaks& peaks);
}  // namespace exact_avx512

}  // namespace kavrimo::detail
