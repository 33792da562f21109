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
};

// Peaks of every (period, damping ratio) pair, each a separate run from rest.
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

// The response history of one oscillator at the record's samples, for
// quantities that combine several records' responses (rotated components):
// pseudoAcceleration[i] = omega^2 u and absAcceleration[i] = the absolute
// acceleration at time (i + 1) h, from the same recurrence as exactSpectra.
// A zero period gives pseudoAcceleration 0 and absAcceleration = x[i].
void exactHistory(const double record[],       // in: n samples
                  std::int32_t n,              // in: number of samples
                  double h,                    // in: time step of the record
                  double period,               // in: natural period, h's unit, >= 0
                  double zeta,                 // in: damping ratio, 0 <= zeta < 1
                  double pseudoAcceleration[],  // out: n values of omega^2 u
                  double absAcceleration[]);    // out: n values of the absolute acceleration

}  // namespace kavrimo
