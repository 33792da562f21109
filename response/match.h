// Spectral matching in the time domain (Abrahamson 1992; Hancock et al.
// 2006): the wavelets added to a record, placed at the samples where the
// oscillators peak, and each oscillator's response at its peak to each of
// them.
//
// A wavelet is given as a template over the samples around the one where it
// is placed: its shape, and two shapes that the placing takes multiples of
// to make it free of drift (kavrimo_match.m gives the tapered cosine, its
// envelope and tau times the envelope). Placed at sample a, the template's
// value k falls on sample a + offset + k; the values outside the record are
// dropped, and the multiples c1 and c2 of the two shapes are taken from the
// rest that make the placed wavelet's final velocity and displacement (the
// trapezoidal integrals from rest at the record's last sample) zero.
//
// The exact recurrence (exact.h) is linear in the record: the oscillator's
// scaled state after sample K is a sum over the samples m <= K of x[m] times
// a weight that depends on the distance K - m alone, made of the step map's
// powers (P^d qb and P^(d-1) qa). The weights are found once per oscillator
// by running the transposed map back from sample K, r <- r P, and each
// wavelet's response is then the dot product of its values with them: the
// value that exactHistory of the wavelet would give at sample K (to rounding
// and to the weights left out, below), for K steps per oscillator and one
// product per sample of each wavelet instead of a run of the record per
// pair.
//
// The routines keep no state, allocate nothing and check no argument:
// validation belongs to the caller (periods finite and > 0, 0 <= zeta < 1,
// h positive and finite, samples inside the record, templates finite).
#pragma once

#include <cstdint>

namespace kavrimo {

// What an oscillator is read as.
enum class ResponseQuantity : std::int32_t {
  pseudoAcceleration = 0,    // omega^2 u, whose peak is the PSA
  absoluteAcceleration = 1,  // u'' + x, whose peak is the SA
};

// The templates of nW wavelets: template j's length[j] values start at
// element start[j] of each of the three arrays (sum of the lengths before
// it), value k at sample offset[j] + k from the sample it is placed at.
struct WaveletTemplates {
  const double* shape;         // the wavelets' values
  const double* envelope;      // the first shape taken away against drift
  const double* tauEnvelope;   // the second
  const std::int32_t* offset;  // nW offsets (samples) of the first values
  const std::int32_t* length;  // nW lengths
  const std::int64_t* start;   // nW starts
};

// The part of a placed wavelet inside a record of n samples: its first
// sample (0-based) and count (0 where none falls inside).
struct PlacedSpan {
  std::int32_t first, count;
};

// Where wavelet `which` placed at sample `at` falls in a record of n samples.
PlacedSpan placedSpan(const WaveletTemplates& templates, std::int32_t which, std::int32_t at, std::int32_t n);

// Wavelet `which` placed at sample `at` (0-based) in a record of n samples,
// made free of drift: span.count values into values[], for the samples from
// span.first on (span = placedSpan(...)). Where the two shapes cannot be
// told apart on the span (a span of one sample), the shape is left as it is.
void placeWavelet(const WaveletTemplates& templates,  // in: the templates
                  std::int32_t which,                 // in: the template, 0-based
                  std::int32_t at,                    // in: the sample it is placed at, 0-based
                  std::int32_t n,                     // in: samples of the record
                  double values[]);                   // out: placedSpan(...).count values

// responses[i + nO * j] = the response (quantity, in the wavelets' unit) of
// oscillator i (periods[i], zeta), from rest, at its sample oscillatorAt[i],
// to wavelet which[j] placed at waveletAt[j] alone, in a record of n samples
// (sample k at time (k + 1) h, as in exact.h): the sum of the wavelet's
// values times the weights of their samples, up to the oscillator's. The
// weights decay as exp(-zeta omega t); those beyond the distance at which
// the map's powers have fallen below 2^-50 of their start are left out (the
// oscillator has forgotten those samples to that part). The sums are taken
// in a fixed order, so every platform gives the same bits.
void waveletResponses(std::int32_t n,                      // in: samples of the record
                      double h,                            // in: time step
                      const double periods[],              // in: nO natural periods, > 0
                      const std::int32_t oscillatorAt[],   // in: nO samples, 0-based, at which each is read
                      std::int32_t nO,                     // in: number of oscillators
                      double zeta,                         // in: damping ratio, 0 <= zeta < 1
                      ResponseQuantity quantity,           // in: what is read
                      const WaveletTemplates& templates,   // in: the wavelets' templates
                      const std::int32_t which[],          // in: nW templates, 0-based
                      const std::int32_t waveletAt[],      // in: nW samples they are placed at, 0-based
                      std::int32_t nW,                     // in: number of wavelets
                      double scratch[],                    // scratch: n + the lengths of the nW templates
                      double responses[]);                 // out: nO x nW responses

// record[k] += the sum over j of amplitudes[j] times wavelet which[j] placed
// at waveletAt[j], in order of j.
void addWavelets(double record[],                    // in/out: n samples
                 std::int32_t n,                     // in: number of samples
                 const WaveletTemplates& templates,  // in: the wavelets' templates
                 const std::int32_t which[],         // in: nW templates, 0-based
                 const std::int32_t waveletAt[],     // in: nW samples, 0-based
                 const double amplitudes[],          // in: nW amplitudes
                 std::int32_t nW,                    // in: number of wavelets
                 double scratch[]);                  // scratch: the longest template's length

// The least-squares step b of C b = d damped by mu (Levenberg-Marquardt):
// (C^T C + mu m I) b = C^T d, m the largest diagonal element of C^T C, by
// Cholesky's factorisation. C is close to singular where neighbouring
// periods peak close together; the damping keeps the step from adding huge
// wavelets that cancel. Returns false, b untouched, where the damped matrix
// is not positive definite in double (C of zeros, mu too small to help).
bool dampedStep(const double C[],  // in: n x n, column by column
                std::int32_t n,    // in: its order
                const double d[],  // in: n right-hand sides
                double mu,         // in: the damping, > 0
                double scratch[],  // scratch: n (n + 1) doubles
                double b[]);       // out: n amplitudes

}  // namespace kavrimo
