// Peak response of a damped unit-mass oscillator to a ground-acceleration
// record, and the acceleration response spectrum swept over a list of periods.
//
// The oscillator u'' + c u' + k u = -x(t), k = (2 pi / T)^2, c = 2 zeta sqrt(k),
// starts from rest and is advanced by Newmark's linear-acceleration method
// (beta = 1/6, gamma = 1/2) in incremental form, one step per sample. Sample
// x[i] is the ground acceleration at time (i + 1) dt. Every operation is one
// IEEE double operation in a fixed order and grouping, so results are
// reproducible to the bit; the translation units must be compiled without
// floating-point contraction (-ffp-contract=off).
//
// The routines keep no state, allocate nothing and check no argument:
// validation belongs to the caller. NaN and infinity propagate as IEEE
// arithmetic makes them.
#pragma once

#include <cstdint>


namespace kavrimo {

// The three peaks of one oscillator run, each 0 at the start of the run.
struct PeakResponse {
  double peakDisplacement;     // largest |u|, relative displacement: record unit x time^2
  double peakVelocity;         // largest |v|, relative velocity: record unit x time
  double peakAbsAcceleration;  // largest |u'' + x|, absolute acceleration: record unit
};

// recordPeak(record, n), the largest magnitude among the samples: record_peak.h.

// True when one step of the record's own length is stable for this period:
// omega dt <= 2 sqrt(3) (dt / T <= sqrt(3) / pi), the linear-acceleration
// method's limit whatever the damping, tested as k <= 12 / dt^2; where both
// sides overflow or both underflow, on T / dt instead. False for a NaN
// period or time step.
bool recordStepIsStable(double invDt,    // in: 1 / dt
                        double period);  // in: natural period T

// One run of the oscillator from rest over the whole record.
// A zero period (+0 or -0) is a rigid oscillator: peakAbsAcceleration is the
// record's peak (0 for an empty record), the other peaks are 0. A NaN period
// yields NaN in all three peaks. For n <= 0 no sample is read.
// Where recordStepIsStable holds, one linear-acceleration step per sample.
// Shorter periods take m = min(ceil(20 dt / T), 128) exact sub-steps per
// sample under the linearly interpolated record, peaks at every sub-step:
// all three within about 1 % of the continuous peaks where a sub-step is at
// most T / 20 (T >= dt / 6.4). Below that, absolute acceleration and
// displacement stay within about 2 % with damping (their free vibration is a
// small share; undamped, on broadband records, within about 3 %), while the
// velocity is sampled too coarsely to catch its overshoot after slope
// changes. Where the oscillator is so stiff that the peak absolute
// acceleration is the record's peak to within 1e-4, the rigid limit: the
// record's peak, peak / k, and the steepest slope / k. At these short
// periods the signs of period and time step do not matter.
PeakResponse oscillatorPeakResponse(const double record[],  // in: n samples
                                    std::int32_t n,         // in: number of samples
                                    double invDt,           // in: 1 / dt
                                    double period,          // in: natural period T, dt's unit
                                    double zeta);           // in: damping ratio

// Peaks for every period of the list, each period a separate run from rest:
// sa[i] (and sv[i], sd[i] where asked for) belong to periods[i], in the
// order of every engine's outputs: displacement, velocity, acceleration. Writes
// nothing when nT <= 0.
void responseSpectra(const double record[],   // in: n samples
                     std::int32_t n,          // in: number of samples
                     double dt,               // in: time step
                     const double periods[],  // in: nT natural periods, dt's unit
                     std::int32_t nT,         // in: number of periods
                     double zeta,             // in: damping ratio
                     double sd[],             // out: nT peak relative displacements, or null
                     double sv[],             // out: nT peak relative velocities, or null
                     double sa[]);            // out: nT peak absolute accelerations

// The acceleration response spectrum: responseSpectra without sv and sd.
void responseSpectrum(const double record[],   // in: n samples
                      std::int32_t n,          // in: number of samples
                      double dt,               // in: time step
                      const double periods[],  // in: nT natural periods, dt's unit
                      std::int32_t nT,         // in: number of periods
                      double zeta,             // in: damping ratio
                      double spectrum[]);      // out: nT values, one per period

}  // namespace kavrimo
