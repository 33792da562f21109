// RotD spectra of two horizontal components: for every (period, damping
// ratio) pair, percentiles over the angles 0 ... 179 degrees of the peak
// pseudo-spectral and absolute accelerations of the oscillator driven by the
// pair rotated to each angle, taken at the record's samples.
//
// Per pair: the histories of both components (exactHistoryPair's, the very
// states exactSpectra sees with PeakSampling::atSamples; in SSE2 the two
// components in one vector, on AVX2 two oscillators, on AVX-512 four), the
// peaks at every angle of the two pseudo-acceleration histories (omega^2 u)
// and of the two absolute-acceleration histories, as rotatedPeaks gives them, and
// rotdPercentiles on each. With SIMD lanes the history loop keeps, as it
// makes them, only the points outside a box inside the hull of the points
// before them (the octagon filter of rotd.h, run on the way), and the
// octagon of all of them then filters those few.
// The oscillator is linear, so the rotated record's response is the same
// rotation of the two responses; the rotation is applied to the histories,
// with rotationTable's cos and sin.
// Peaks are those at the samples only: between samples the rotated motion can
// rise further (see exact.h on betweenSamples for how much).
//
// A zero period gives psa 0 and sa the percentiles of the records' own
// rotated peaks (the rotated peak ground acceleration).
//
// angle, when asked for, is each pair's maximum direction of psa: the angle
// in degrees (0 ... 179, rotdMaximumAngle) at which the rotated peak is
// RotD100; for a zero period the maximum direction of the records' own
// rotated peaks.
//
// anglePeaks, when asked for, is each pair's peak psa at every angle, the
// very peaks whose percentiles psa holds: the geometric mean of the two
// components rotated to theta and theta + 90 degrees (GMRotD and GMRotI,
// Boore, Watson-Lamprey and Abrahamson 2006) is sqrt of the product of the
// peaks at d and d + 90. For a zero period they are the records' own
// rotated peaks, as angle is their direction.
//
// Keeps no state, allocates nothing and checks no argument (as exact.h and
// rotd.h): the caller gives scratch of rotdSpectraScratch(n, nP) doubles.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavrimo {

// Doubles of scratch that rotdSpectra needs: room for every sample of both
// trajectories of each of four oscillators (run together on AVX-512) as
// candidates, 2n doubles each, the two components' samples side by side
// (2n) and nP percentiles.
constexpr std::size_t rotdSpectraScratch(std::int32_t n, std::int32_t nP) {
  return 18 * static_cast<std::size_t>(n < 0 ? 0 : n) + static_cast<std::size_t>(nP < 0 ? 0 : nP);
}

// Pair (i, j) and percentile k are element i + nT * (j + nZ * k) of psa and
// of sa (periods vary fastest, then damping ratios, then percentiles), pair
// (i, j) element i + nT * j of angle. For n <= 0 no sample is read and every
// value is 0. Writes nothing when nT, nZ or nP is <= 0.
void rotdSpectra(const double a[],            // in: n samples of component 1
                 const double b[],            // in: n samples of component 2, the same instants
                 std::int32_t n,              // in: number of samples
                 double h,                    // in: time step of the records
                 const double periods[],      // in: nT natural periods, h's unit, >= 0
                 std::int32_t nT,             // in: number of periods
                 const double zetas[],        // in: nZ damping ratios, 0 <= zeta < 1
                 std::int32_t nZ,             // in: number of damping ratios
                 const double percentiles[],  // in: nP percentiles, each in [0, 100]
                 std::int32_t nP,             // in: number of percentiles
                 double psa[],                // out: nT x nZ x nP RotD pseudo-spectral accelerations
                 double sa[],                 // out: nT x nZ x nP RotD absolute accelerations
                 double angle[],              // out: nT x nZ maximum directions of psa, degrees;
                                              //      null: not asked for
                 double scratch[]);           // work: rotdSpectraScratch(n, nP) doubles

// The same, also writing the peaks at every angle: pair (i, j) and angle d
// (degrees) are element i + nT * (j + nZ * d) of anglePeaks.
void rotdSpectra(const double a[], const double b[], std::int32_t n, double h, const double periods[],
                 std::int32_t nT, const double zetas[], std::int32_t nZ, const double percentiles[],
                 std::int32_t nP, double psa[], double sa[], double angle[],
                 double anglePeaks[],  // out: nT x nZ x kRotationAngles peak psa at each angle;
                                       //      null: not asked for
                 double scratch[]);    // work: rotdSpectraScratch(n, nP) doubles

}  // namespace kavrimo
