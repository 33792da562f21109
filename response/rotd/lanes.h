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
#include "simd/level.h"

namespace kavrimo::detail {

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

// One trajectory of rotdSpectra's oscillators as its history loop leaves it:
// only the candidates, the points that might set some angle's peak. A point
// strictly inside (by the filter's margins) the octagon of earlier points
// lies inside their hull, so at no angle can it exceed all of them: the loop
// tests each point against the box of the octagon of the candidates so far
// (rebuilt every kCandidatesBlock samples where their extremes grew), drops
// it if it is inside and keeps it otherwise. Every point that reaches the
// largest value at some angle is kept, so the peaks over the candidates are
// those over every sample, to the bit.
struct Candidates {
  double* points;      // 2n doubles: candidate c is (points[2c], points[2c + 1])
  std::int32_t count;  // candidates kept
  std::int32_t scanned;  // candidates whose projections are in hi and lo
  // The largest and smallest of the projections x, x + y, y and y - x over
  // the scanned candidates (-inf and +inf before any), and a candidate
  // reaching each: (hiX[j], hiY[j]) and (loX[j], loY[j]) (NaN before any).
  double hi[4], lo[4];
  double hiX[4], hiY[4], loX[4], loY[4];
  // The octagon of those points, where filter is Filter::octagon.
  Filter filter;
  Octagon octagon;
};

// Samples between the history loop's rebuilds of its octagons.
inline constexpr std::int32_t kCandidatesBlock = 1024;

// The index of each extreme's first point (n >= 1), looking from the index
// given with it.
Extremes locate(const double a[], const double b[], std::int32_t n, const TrajectoryExtremes& t);

// The octagon of the extreme points (n >= 1) and its box.
Filter buildOctagon(const double a[], const double b[], const Extremes& e, Octagon& o);

// The octagon of eight trajectory points, the extreme points of the
// directions 0, 45, ..., 315 degrees in that order (of the projections x,
// x + y, y, y - x largest, then smallest), whose coordinates span
// [xMin, xMax] x [yMin, yMax], and its box.
Filter buildOctagon(const double px[kVertices], const double py[kVertices], double xMin, double xMax,
                    double yMin, double yMax, Octagon& o);

// The kernels of one level. histories runs oscillators of them (lane pairs
// of a vector) from rest under both components (n >= 1), given as their
// loads p = -x, loads[2i] = -0.0 - a[i] and loads[2i + 1] = -0.0 - b[i] (as
// exactHistoryPair's recurrence negates them), run constants in
// oscillators[k], leaving oscillator k's candidates in out[2k] (its
// pseudo-acceleration trajectory) and out[2k + 1] (its absolute
// acceleration's, negated: the same peaks at every angle, since
// |(-x) c + (-y) s| is |x c + y s| to the bit), each with 2n doubles at
// points: the states of exactHistoryPair, to the bit. candidatePeaks takes
// one trajectory's candidates to its peaks at every angle, as rotatedPeaks
// gives them over all its samples. extremes is rotatedPeaks' first pass
// (n >= 1); filter is rotatedPeaksGivenExtremes.
using HistoriesKernel = void (*)(const double loads[], std::int32_t n, const StepConstants oscillators[],
                                 Candidates out[]);
using CandidatePeaksKernel = void (*)(Candidates& c, double peaks[]);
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
void histories(const double loads[], std::int32_t n, const StepConstants oscillators[], Candidates out[]);
void candidatePeaks(Candidates& c, double peaks[]);
TrajectoryExtremes extremes(const double a[], const double b[], std::int32_t n);
std::int32_t filter(const double a[], const double b[], std::int32_t n, const TrajectoryExtremes& extremes,
                    double peaks[], double scratch[]);
}  // namespace rotd_sse2
namespace rotd_avx2 {
inline constexpr std::int32_t kOscillators = 2;
void histories(const double loads[], std::int32_t n, const StepConstants oscillators[], Candidates out[]);
void candidatePeaks(Candidates& c, double peaks[]);
TrajectoryExtremes extremes(const double a[], const double b[], std::int32_t n);
std::int32_t filter(const double a[], const double b[], std::int32_t n, const TrajectoryExtremes& extremes,
                    double peaks[], double scratch[]);
}  // namespace rotd_avx2
namespace rotd_avx512 {
inline constexpr std::int32_t kOscillators = 4;
void histories(const double loads[], std::int32_t n, const StepConstants oscillators[], Candidates out[]);
void candidatePeaks(Candidates& c, double peaks[]);
TrajectoryExtremes extremes(const double a[], const double b[], std::int32_t n);
std::int32_t filter(const double a[], const double b[], std::int32_t n, const TrajectoryExtremes& extremes,
                    double peaks[], double scratch[]);
}  // namespace rotd_avx512

// What RotD runs at one level: the histories of `oscillators` oscillators
// per pass, leaving their candidates (null: exactHistoryPair's, all their
// samples), the candidates' peaks, and the octagon filter with its first pass.
struct RotdLevel {
  HistoriesKernel histories;
  std::int32_t oscillators;
  CandidatePeaksKernel candidatePeaks;
  ExtremesKernel extremes;
  FilterKernel filter;
};

// Most oscillators that one pass of any level's histories runs (AVX-512's
// four): rotdSpectraScratch has room for their candidates.
inline constexpr std::int32_t kRotdMaxOscillators = 4;

// The kernels of a level (rotd/rotd.cpp's table): scalar's where this build
// holds no lanes for it; AVX2+FMA runs AVX2's.
const RotdLevel& rotdLevel(SimdLevel level);

}  // namespace kavrimo::detail
