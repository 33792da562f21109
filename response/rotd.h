// Orientation-independent peaks of two horizontal components: the peak of
// their combination rotated to each angle, and RotD00, RotD50 and RotD100 (the
// smallest, the median and the largest of those peaks over the angles).
//
// Rotated to theta, turning from component 1 towards component 2, a pair of
// histories a (component 1) and b (component 2) at the same instants is
// a cos theta + b sin theta. An oscillator is linear, so its response to the
// rotated record is the same combination of its responses to the two
// components: one history per component serves every angle. The peak at angle
// d degrees, d = 0 ... 179, is max over i of |a[i] c_d + b[i] s_d|, computed in
// exactly that form (a[i] * c_d, b[i] * s_d, their sum, its magnitude) with
// the table rotationTable, so d = 0 gives max |a[i]| and d = 90 max |b[i]|
// bit for bit.
//
// The plain method reads every sample 180 times. rotatedPeaks first drops the
// samples that cannot set any angle's peak: the extreme points (a[i], b[i]) in
// the directions 0, 45, 90 and 135 degrees, both ways, span an octagon inside
// the trajectory's convex hull, and a point strictly inside it lies strictly
// inside the hull, where no direction's projection is largest (Akl and
// Toussaint). The octagon is shrunk by 1e-12 of the largest coordinate,
// far more than the rounding of the test and of the projections, so a dropped
// point's |a c_d + b s_d| is below the peak even as rounded: the peaks over the
// survivors (typically 0.2 to 4 % of a real response's samples) are the plain
// method's bits. Most points are settled by four comparisons, against a box
// inside the octagon, before its eight edges. A trajectory with little area (one component zero, a
// polarised record) or a round one (a circular orbit) leaves many or all
// samples: the result is the same, only slower.
//
// The routines keep no state, allocate nothing and check no argument:
// validation belongs to the caller (samples finite, percentiles in [0, 100]).
#pragma once

#include <cstdint>

namespace kavrimo {

// The rotation angles: 0, 1, ..., 179 degrees.
inline constexpr std::int32_t kRotationAngles = 180;

// cos and sin of d degrees, each the double nearest to the exact value: the
// angles up to 45 degrees from a table, the rest by octant symmetry (swaps and
// negations, which are exact), so cos 90 is 0, sin 90 is 1 and cos 45 is
// sqrt(0.5). The same bits on every platform: no library cos or sin is called.
struct RotationTable {
  double cosine[kRotationAngles];
  double sine[kRotationAngles];
};
extern const RotationTable rotationTable;

// peaks[d] = max over i of |a[i] c_d + b[i] s_d| for d = 0 ... 179, and 0 for
// n <= 0 (no sample read). Returns the number m of survivors of the octagon
// filter, whose samples scratch holds on return (component 1 in scratch[0 ...
// m), component 2 in scratch[n ... n + m)). A zero pair (every sample 0),
// whose angles all tie, gives +0 at every angle and m = 0; every sample
// survives where the largest coordinate is outside [2^-400, 2^400], whose
// products the filter's bound does not cover.
std::int32_t rotatedPeaks(const double a[],  // in: n samples of component 1
                          const double b[],  // in: n samples of component 2
                          std::int32_t n,    // in: number of samples
                          double peaks[],    // out: kRotationAngles peaks, one per degree
                          double scratch[]);  // work: 2n doubles

// The extreme projections of a trajectory (a[i], b[i]) on the directions 0,
// 45, 90 and 135 degrees, each as rounded in the form x, x + y, y and y - x
// (j = 0 ... 3), and for each a sample index at or before its first point:
// rotatedPeaks' first pass, for a caller that finds them while it makes the
// trajectory.
struct TrajectoryExtremes {
  double hi[4], lo[4];                // largest and smallest of projection j
  std::int32_t hiFrom[4], loFrom[4];  // 0 <= index <= the first sample reaching it
};

// rotatedPeaks with that first pass done by the caller: the same peaks and
// survivors, given the exact extremes of the n >= 1 samples.
std::int32_t rotatedPeaksGivenExtremes(const double a[],                    // in: n samples of component 1
                                       const double b[],                    // in: n samples of component 2
                                       std::int32_t n,                      // in: number of samples
                                       const TrajectoryExtremes& extremes,  // in: their extremes
                                       double peaks[],    // out: kRotationAngles peaks
                                       double scratch[]);  // work: 2n doubles

// The same peaks by the plain method, every sample at every angle: the
// reference that rotatedPeaks reproduces bit for bit, and its last step (on
// the survivors).
void rotatedPeaksPlain(const double a[],  // in: n samples of component 1
                       const double b[],  // in: n samples of component 2
                       std::int32_t n,    // in: number of samples
                       double peaks[]);   // out: kRotationAngles peaks, one per degree

// Percentiles over the angles: with s_0 <= ... <= s_179 the sorted peaks,
// percentile p is at the 0-based rank x = (p * 179) / 100 (rank 1 + p / 100 x
// 179 counted from 1), k = floor(x), f = x - k (both exact):
//   out = s_179 if k = 179, else s_k + f * (s_(k+1) - s_k),
// each operation one rounded double operation in that order. So p = 0 gives
// the smallest peak, p = 100 the largest, p = 50 s_89 + 0.5 (s_90 - s_89), the
// mean of the 90th and 91st smallest, and equal neighbours give their value
// exactly. A zero pair, whose angles all tie at 0, gives 0 for every p.
void rotdPercentiles(const double peaks[],        // in: kRotationAngles peaks, none NaN
                     const double percentiles[],  // in: nP percentiles, each in [0, 100]
                     std::int32_t nP,             // in: number of percentiles
                     double out[]);               // out: nP values, out[j] for percentiles[j]

// The maximum direction: the angle d (0 ... 179 degrees) of the largest
// peak, the first such angle where several tie (a zero pair gives 0), so
// that peaks[d] is RotD100. A pair rotated by an angle phi towards
// component 2 has its maximum direction phi less (modulo 180).
std::int32_t rotdMaximumAngle(const double peaks[]);  // in: kRotationAngles peaks, none NaN

}  // namespace kavrimo
