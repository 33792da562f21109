// Exact response spectra of a record that is linear between its samples,
// several damping ratios at once: the sample loops behind kavrimo_spectra.
//
// The oscillator u'' + 2 zeta omega u' + omega^2 u = -x(t), omega = 2 pi / T,
// starts from rest at t = 0 under zero load; sample x[i] is the ground
// acceleration at time (i + 1) h and the load is linear between samples (the
// first interval rising from 0). Each step applies the exact solution for
// that linear load: a 2x2 map of the state plus two load terms, with no
// division in the sample loop. The map's coefficients are built from
// + - * / and sqrt alone (a Taylor series with repeated doubling, not exp,
// sin and cos, whose bits differ between platforms' libraries), so every
// platform computes the same bits.
//
// The state is kept scaled, y1 = omega^2 u and y2 = omega v, so the step is
// y <- P y + qa pPrev + qb p with p = -x; the peaks of |y1|, |y2| and |y1 + 2 zeta y2| (the absolute acceleration,
// c v + k u in magnitude) are scaled back once at the end: sd = (peak of
// |y1| / omega) / omega and sv = (peak of |y2|) / omega, omega = 2 pi / T.
// Where omega h exceeds 2^30 (T below 6e-9 h) the step is the particular
// motion under the linear load alone; the free motion it leaves out has
// decayed to exp(-zeta omega h) of itself and, undamped, is at most
// 4 peak / (omega h) for each slope change.
//
// The routines keep no state, allocate nothing and check no argument:
// validation belongs to the caller (periods finite and >= 0, 0 <= zeta < 1,
// h positive and finite, samples finite).
#pragma once

#include <cstdint>

namespace kavrimo {

// Where the peaks are taken.
enum class PeakSampling : std::int32_t {
  atSamples = 0,       // at the record's samples only
  betweenSamples = 1,  // also between samples, from the state and the load at both ends of each step
  atSamplesWithTimes = 2,  // at the samples, with the sample and sign of each (exactPeakTimes only)
};

// betweenSamples: on each step, each quantity q (y1, y2 and y1 + 2 zeta y2)
// is taken as the cubic Hermite interpolant of its values and its
// derivatives at the step's two ends, known exactly from the state and the
// load (y1' = y2, y2' = p - y1 - 2 zeta y2 in tau = omega t), and its peak
// also takes the cubic's largest magnitude at its interior extremes (the
// roots of its derivative). These are computed only where the cubic could
// exceed the peak so far, that is where an end's reach |q| + (omega h / 3) |q'|
// does (the cubic is a mean of two values within the ends' reaches): on a few
// per cent of the steps, mostly while the peaks still grow. The interpolant
// is within (omega h)^4 / 384 max |q''''| of the response, so for the
// oscillator's own motion (2 pi h / T)^4 / 384 of its amplitude: 6e-5 at 16
// samples per period. Measured on white-noise records, the peaks are within
// 2e-4 of the continuous ones at 16 or more samples per period for
// zeta <= 0.2 and within 6e-4 up to zeta = 0.9 (the derivatives grow with
// 1 + 2 zeta); about 4e-3 at 8 to 16 samples per period and 3e-2 at 4 to 8.
// Below 4 samples per period (omega h > pi / 2) the cubic cannot follow the
// motion within a step, and the peaks are those at samples. The peaks are
// never below those at samples.

// Peaks of every (period, damping ratio) pair, each a separate run from rest,
// as the caller's CPU runs them best (SIMD lanes of pairs, the same bits as
// one pair at a time).
// Pair (i, j) is element i + nT * j of each output (periods vary fastest). A
// zero period is the rigid oscillator: sa is the record's largest magnitude
// (0 for n <= 0), sd and sv are 0. For n <= 0 no sample is read and every
// peak of a nonzero period is 0. Writes nothing when nT <= 0 or nZ <= 0.
void exactSpectra(const double record[],   // in: n samples
                  std::int32_t n,          // in: number of samples
                  double h,                // in: time step of the record
                  const double periods[],  // in: nT natural periods, h's unit, >= 0
                  std::int32_t nT,         // in: number of periods
                  const double zetas[],    // in: nZ damping ratios, 0 <= zeta < 1
                  std::int32_t nZ,         // in: number of damping ratios
                  PeakSampling sampling,   // in: where the peaks are taken
                  double sd[],             // out: nT x nZ peak relative displacements
                  double sv[],             // out: nT x nZ peak relative velocities
                  double sa[]);            // out: nT x nZ peak absolute accelerations

// exactSpectra at the samples (PeakSampling::atSamples, the same bits) with
// where each peak was reached, for adjusting a record at its oscillators'
// peaks: for quantity q (0: relative displacement, 1: relative velocity, 2:
// absolute acceleration) of pair (i, j), element i + nT * (j + nZ * q) of at
// is the first sample (0 ... n - 1) at which the quantity reached its peak
// magnitude and that of sign its sign there, +1 or -1; -1 and 0 where the
// peak is 0 (the quantity never left 0; n <= 0 included). A zero period's sa
// is the record's first sample of largest magnitude, with its sign; its sd
// and sv are 0. Writes nothing when nT <= 0 or nZ <= 0.
void exactPeakTimes(const double record[],   // in: n samples
                    std::int32_t n,          // in: number of samples
                    double h,                // in: time step of the record
                    const double periods[],  // in: nT natural periods, h's unit, >= 0
                    std::int32_t nT,         // in: number of periods
                    const double zetas[],    // in: nZ damping ratios, 0 <= zeta < 1
                    std::int32_t nZ,         // in: number of damping ratios
                    double sd[],             // out: nT x nZ peak relative displacements
                    double sv[],             // out: nT x nZ peak relative velocities
                    double sa[],             // out: nT x nZ peak absolute accelerations
                    std::int32_t at[],       // out: nT x nZ x 3 samples of the peaks of sd, sv, sa
                    double sign[]);          // out: nT x nZ x 3 signs of the quantities there

// exactSpectra of a record of n samples held in pairs by a complex sequence
// z (the transform that interpolates a record to a finer step gives its
// samples so), read where they are: z[j] = x(2j) + i x(2j + 1), x(k) the
// record at time k h and x(0) the rest point before the first sample, so
// that sample i of the record (time (i + 1) h, i = 0 ... n - 1) is odd[i / 2]
// for even i and even[(i + 1) / 2] for odd i; even and odd, the real and
// imaginary parts of z, must hold n / 2 + 1 and (n + 1) / 2 values. The same
// bits as exactSpectra of the samples copied out in order.
void exactSpectraOfPairs(const double even[],     // in: n / 2 + 1 real parts
                         const double odd[],      // in: (n + 1) / 2 imaginary parts
                         std::int32_t n,          // in: number of samples
                         double h,                // in: time step of the record
                         const double periods[],  // in: nT natural periods, h's unit, >= 0
                         std::int32_t nT,         // in: number of periods
                         const double zetas[],    // in: nZ damping ratios, 0 <= zeta < 1
                         std::int32_t nZ,         // in: number of damping ratios
                         PeakSampling sampling,   // in: where the peaks are taken
                         double sd[],             // out: nT x nZ peak relative displacements
                         double sv[],             // out: nT x nZ peak relative velocities
                         double sa[]);            // out: nT x nZ peak absolute accelerations

// The response history of one oscillator at the record's samples, for
// quantities that combine several records' responses (rotated components):
// pseudoAcceleration[i] = omega^2 u and absAcceleration[i] = the absolute
// acceleration -(y1 + 2 zeta y2) at time (i + 1) h: the very state that
// exactSpectra sees, so that the largest |absAcceleration| is its sa and the
// largest |pseudoAcceleration| divided twice by omega its sd, to the bit.
// A zero period gives pseudoAcceleration 0 and absAcceleration = x[i]. For
// n <= 0 nothing is read or written.
void exactHistory(const double record[],       // in: n samples
                  std::int32_t n,              // in: number of samples
                  double h,                    // in: time step of the record
                  double period,               // in: natural period, h's unit, >= 0
                  double zeta,                 // in: damping ratio, 0 <= zeta < 1
                  double pseudoAcceleration[],  // out: n values of omega^2 u
                  double absAcceleration[]);    // out: n values of the absolute acceleration

// exactHistory of two records at the same instants (two components of one
// ground motion) under one oscillator, the same bits as two calls, with the
// two recurrences overlapped.
void exactHistoryPair(const double recordA[],  // in: n samples of record A
                      const double recordB[],  // in: n samples of record B
                      std::int32_t n,          // in: number of samples of each
                      double h,                // in: time step of the records
                      double period,           // in: natural period, h's unit, >= 0
                      double zeta,             // in: damping ratio, 0 <= zeta < 1
                      double pseudoA[],        // out: n values of omega^2 u under A
                      double absA[],           // out: n absolute accelerations under A
                      double pseudoB[],        // out: n values of omega^2 u under B
                      double absB[]);          // out: n absolute accelerations under B

}  // namespace kavrimo
