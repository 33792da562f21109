// Internal to the inelastic engine: the trial strengths of one oscillator
// that advance together, and each instruction set's kernel over them.
//
// Declarations and plain data only: this header is included by the files
// compiled for each instruction set, and an inline function here would be
// emitted by each of them, leaving the linker free to pick any copy.
#pragma once

#include <cstdint>

#include "inelastic/bilinear.h"

namespace kavrimo::detail {

// Largest number of trial strengths that one pass over the record advances together.
inline constexpr std::int32_t kMaxTrialLanes = 16;

// One block of trials, lane j holding trial j: its oscillator, its state
// (as BilinearState, the branch as dir: 0 elastic, 1 yielding up, -1 down),
// its branch's map, its strength, its peak of |d| so far and the peak above
// which it stops (live 1 while it runs, 0 once stopped). The lanes'
// oscillators may differ (several periods in one block) but share their
// substeps a sample (m). Lanes past the block's count up to a whole vector
// hold copies of a real lane, stopped.
struct TrialLanes {
  const BilinearOscillator* osc[kMaxTrialLanes];
  double w[kMaxTrialLanes], y2[kMaxTrialLanes], shift[kMaxTrialLanes], fc[kMaxTrialLanes];
  double wHi[kMaxTrialLanes], wLo[kMaxTrialLanes], dir[kMaxTrialLanes];
  double p11[kMaxTrialLanes], p12[kMaxTrialLanes], p21[kMaxTrialLanes], p22[kMaxTrialLanes];
  double qa1[kMaxTrialLanes], qa2[kMaxTrialLanes], qb1[kMaxTrialLanes], qb2[kMaxTrialLanes];
  double fy[kMaxTrialLanes], peak[kMaxTrialLanes], stopPeak[kMaxTrialLanes], live[kMaxTrialLanes];
  double result[kMaxTrialLanes];  // out: the peak where the lane stopped, or at the record's end
  // The final runs' energy integrals: the branch map's iw and Q, and the
  // lane's EnergySums (input, damping, work).
  double kappa[kMaxTrialLanes];
  double iw[4][kMaxTrialLanes];
  double q[4][4][kMaxTrialLanes];
  double input[kMaxTrialLanes], damping[kMaxTrialLanes], work[kMaxTrialLanes];
  // Stopping below: where `supply` is set, every kBoundCheck samples a lane
  // stops once the bound on its peak over the rest of the record (see
  // peakBound) leaves its mu on the same side of every one of the nBounds
  // values of mu in `bounds` as its mu now; partial is then 1 and result its
  // peak so far, on the same side of each of them as its peak at the end.
  const double* supply = nullptr;  // n values: the rest of the record's integral of x^2 after each sample
  const double* bounds = nullptr;
  std::int32_t nBounds = 0;
  double partial[kMaxTrialLanes];
  // Without bounds, a lane stops once its mu is settled inside
  // [bandLo, bandHi] (where bandLo > 0).
  double bandLo[kMaxTrialLanes], bandHi[kMaxTrialLanes];
  // Where recW is set, each lane k's state and peak after sample i into
  // recW, recY2 and recPeak at i recStride + k, for the elastic runs that
  // later trials start from (recStride at least the lanes rounded up to
  // whole vectors).
  // With shrink, the kernel returns early once its live lanes fit in fewer
  // vectors, every lane's state saved, next the first sample it has not run
  // (n once it ran to the end or every lane stopped), so that the caller can
  // pack the live lanes and go on with fewer vectors.
  bool shrink = false;
  std::int32_t next = 0;
  double* recW = nullptr;
  double* recY2 = nullptr;
  double* recPeak = nullptr;
  std::int32_t recStride = 0;
};

// Samples between two looks at the bound on the rest of a trial's peak.
inline constexpr std::int32_t kBoundCheck = 128;

// The most values of mu a stop below is checked against.
inline constexpr std::int32_t kMaxBounds = 3 * kMaxTrialLanes;

// Runs every lane of a block from sample `from` to the end of the record or
// until every lane has stopped, and stores each lane's result, for lanes
// 0 ... count rounded up to whole vectors.
using TrialLaneKernel = void (*)(const double record[],  // in: n samples
                                 std::int32_t n,         // in: number of samples
                                 std::int32_t from,      // in: samples already run
                                 std::int32_t count,     // in: lanes in use
                                 TrialLanes& lanes);     // in, out: the lanes

// The same from rest at sample 0 with the energies accumulated (input,
// damping, work), for the final runs: no lane stops.
using FinalLaneKernel = void (*)(const double record[],  // in: n samples
                                 std::int32_t n,         // in: number of samples
                                 std::int32_t count,     // in: lanes in use
                                 TrialLanes& lanes);     // in, out: the lanes

// Each level advances up to kGroups vectors of kWidth lanes per pass.
namespace inelastic_sse2 {
inline constexpr std::int32_t kWidth = 2, kGroups = 4, kBlockLanes = kWidth * kGroups;
void runTrials(const double record[], std::int32_t n, std::int32_t from, std::int32_t count, TrialLanes& lanes);
void runFinals(const double record[], std::int32_t n, std::int32_t count, TrialLanes& lanes);
}  // namespace inelastic_sse2
namespace inelastic_avx2 {
inline constexpr std::int32_t kWidth = 4, kGroups = 2, kBlockLanes = kWidth * kGroups;
void runTrials(const double record[], std::int32_t n, std::int32_t from, std::int32_t count, TrialLanes& lanes);
void runFinals(const double record[], std::int32_t n, std::int32_t count, TrialLanes& lanes);
}  // namespace inelastic_avx2
namespace inelastic_avx512 {
inline constexpr std::int32_t kWidth = 8, kGroups = 2, kBlockLanes = kWidth * kGroups;
void runTrials(const double record[], std::int32_t n, std::int32_t from, std::int32_t count, TrialLanes& lanes);
void runFinals(const double record[], std::int32_t n, std::int32_t count, TrialLanes& lanes);
}  // namespace inelastic_avx512

}  // namespace kavrimo::detail
