// Internal to the core: the step constants of one oscillator under the exact
// recurrence, and its response histories at the record's samples, shared by
// the exact kernels (exactHistory, exactHistoryPair) and RotD's scalar path,
// so that both see the very states the exact spectra see.
#pragma once

#include <cstdint>

namespace kavrimo::detail {

// One oscillator's step map (stepMapFor at H = omega h) and 2 zeta.
struct StepConstants {
  double p11, p12, p21, p22, qa1, qa2, qb1, qb2, twoZeta;
};

// The constants of the oscillator of the given period (> 0) at time step h:
// omega = 2 pi / T, H = omega h, as the exact kernels compute them.
StepConstants stepConstants(double h, double period, double zeta);

// exactHistory (exact.h): omega^2 u and the absolute acceleration at each
// sample, one period; a zero period gives 0 and the record itself.
void history(const double record[],         // in: n samples
             std::int32_t n,                // in: number of samples
             double h,                      // in: time step
             double period,                 // in: natural period, >= 0
             double zeta,                   // in: damping ratio
             double pseudoAcceleration[],   // out: n values of omega^2 u
             double absAcceleration[]);     // out: n absolute accelerations

// history of two records under one oscillator, the two recurrences overlapped.
void historyPair(const double recordA[], const double recordB[],  // in: n samples each
                 std::int32_t n, double h, double period, double zeta,
                 double pseudoA[], double absA[],                 // out: n values each, record A's
                 double pseudoB[], double absB[]);                // out: n values each, record B's

}  // namespace kavrimo::detail
