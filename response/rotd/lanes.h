// Internal to RotD: the histories of one oscillator under both components
// with their trajectories' extremes, the octagon filter's plain parts, and
// each instruction set's kernels over them.
//
// Declarations and plain data only: this header is included by the files
// compiled for each instruction set, and an inline function here would be
// emitted by each of them, leaving the linker free to pick any copy.
#pragma once

#include <cstdint>

#include "common/history.h"
#include "rotd.h"

namespace kavrimo::detail {

// The four histories of one oscillator under the two components, and the
// extremes of its two trajectories.
struct RotdHistories {
  double* pseudoA;  // n values each
  double* pseudoB;
  double* absA;
  double* absB;
  TrajectoryExtremes pseudoExtremes, absExtremes;
};

// A block's running extremes of one trajectory, as the loops keep them with
// the point v = (x, y) in two lanes: the largest and smallest of v, of
// v + swap(v) (x + y in both lanes) and the largest of swap(v) - v (y - x,
// and x - y, whose largest is minus the smallest of y - x). Takes them into
// t (all of them for the first block), noting start where an extreme grew.
void noteBlockExtremes(const double hi[2], const double lo[2], const double hiSum[2],
                       const double loSum[2], const double hiDifference[2], std::int32_t start,
                       bool first, TrajectoryExtremes& t);

// Samples per block of the extremes' search: each extreme is looked for
// from the start of the first block that reaches it (its largest and
// smallest projections first, with no index to track).
inline constexpr std::int32_t kExtremesBlock = 256;

// The filter tests the box on blocks of this many samples first.
inline constexpr std::int32_t kFilterBlock = 16;

inline constexpr std::int32_t kVertices = 8;

// A point (x, y) is strictly inside edge k, and by more than the shrink, when
// ex[k] * y - ey[k] * x > h[k]. Unused edges hold 0, 0, -1: always inside.
// Every point strictly inside the box [x0, x1] x [y0, y1] (empty where the
// octagon holds none) passes all eight tests, by a margin: most points of a
// response are decided by these four comparisons.
struct Octagon {
  double ex[kVertices], ey[kVertices], h[kVertices];
  double x0, x1, y0, y1;
};

// Indices of the first point with the largest and with the smallest of each
// projection (n >= 1), and those extreme values.
struct Extremes {
  std::int32_t hi[4], lo[4];
  double hiV[4], loV[4];
};

// What the filter can do with a trajectory.
enum class Filter {
  octagon,      // drop the points inside the octagon
  everySample,  // keep every sample: the octagon would drop nothing, or its bound does not hold
  zero,         // every sample is (0, 0): every peak is 0
};

// The index of each extreme's first point (n >= 1), looking from the index
// given with it.
Extremes locate(const double a[], const double b[], std::int32_t n, const TrajectoryExtremes& t);

// The octagon of the extreme points (n >= 1) and its box.
Filter buildOctagon(const double a[], const double b[], const Extremes& e, Octagon& o);

// The kernels of one level. histories runs oscillators of them (lane pairs
// of a vector) from rest under both components (n >= 1), run constants in
// oscillators[k], each one's histories and extremes into out[k]: the same
// bits as exactHistoryPair. extremes is rotatedPeaks' first pass (n >= 1);
// filter is rotatedPeaksGivenExtremes.
using HistoriesKernel = void (*)(const double a[], const double b[], std::int32_t n,
                                 const StepConstants oscillators[], RotdHistories out[]);
using ExtremesKernel = TrajectoryExtremes (*)(const double a[], const double b[], std::int32_t n);
using FilterKernel = std::int32_t (*)(const double a[], const double b[], std::int32_t n,
                                      const TrajectoryExtremes& extremes, double peaks[], double scratch[]);

namespace rotd_scalar {
TrajectoryExtremes extremes(const double a[], const double b[], std::int32_t n);
std::int32_t filter(const double a[], const double b[], std::int32_t n, const TrajectoryExtremes& extremes,
                    double peaks[], double scratch[]);
}  // namespace rotd_scalar
namespace rotd_sse2 {
inline constexpr std::int32_t kOscillators = 1;
void histories(const double a[], const double b[], std::int32_t n, const StepConstants oscillators[],
               RotdHistories out[]);
TrajectoryExtremes extremes(const double a[], const double b[], std::int32_t n);
std::int32_t filter(const double a[], const double b[], std::int32_t n, const TrajectoryExtremes& extremes,
                    double peaks[], double scratch[]);
}  // namespace rotd_sse2
namespace rotd_avx2 {
inline constexpr std::int32_t kOscillators = 2;
void histories(const double a[], const double b[], std::int32_t n, const StepConstants oscillators[],
               RotdHistories out[]);
TrajectoryExtremes extremes(const double a[], const double b[], std::int32_t n);
std::int32_t filter(const double a[], const double b[], std::int32_t n, const TrajectoryExtremes& extremes,
                    double peaks[], double scratch[]);
}  // namespace rotd_avx2

}  // namespace kavrimo::detail
