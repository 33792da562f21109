// The histories of one oscillator under the exact recurrence, one lane.
#include "common/history.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "common/propagator.h"

namespace kavrimo::detail {
namespace {

#include "simd/scalar_ops-inl.h"
#include "common/exact_step-inl.h"

using Ops = ScalarOps;

}  // namespace

StepConstants stepConstants(double h, double period, double zeta) {
  // Dividing before multiplying follows the exact kernels' order, so H rounds to the same bits;
  // period 0.5 and h 0.01 give H of about 0.1257.
  const double H = (kTwoPi / period) * h;
  const StepMap s = stepMapFor(H, zeta);
  // Filled by position, so the order must follow the fields of StepConstants.
  return {s.p11, s.p12, s.p21, s.p22, s.qa1, s.qa2, s.qb1, s.qb2, zeta * 2.0};
}

void history(const double record[], std::int32_t n, double h, double period, double zeta,
             double pseudoAcceleration[], double absAcceleration[]) {
  // Without this branch H would be infinite and the map would reduce to y1 = p, making the
  // pseudo-acceleration the negated record instead of 0.
  if (period == 0.0) {
    for (std::int32_t i = 0; i < n; ++i) {
      pseudoAcceleration[i] = 0.0;
      absAcceleration[i] = record[i];
    }
    return;
  }
  const StepConstants constants = stepConstants(h, period, zeta);
  const StepVector<Ops> c = stepVector<Ops>(&constants, 1);
  // At rest under zero load, so the first step's load rises from 0.
  double y1 = 0.0, y2 = 0.0, pPrev = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    // Subtracting from -0.0 flips the sign of zeros too: +0 gives -0, where 0.0 - 0.0 would give
    // +0.
    const double p = -0.0 - record[i];
    exactStep<Ops>(c, pPrev, p, y1, y2);
    pseudoAcceleration[i] = y1;
    absAcceleration[i] = -negAbsAcceleration<Ops>(c, y1, y2);
    // Must come after exactStep, which needs the loads at both ends of the step.
    pPrev = p;
  }
}

void historyPair(const double recordA[], const double recordB[], std::int32_t n, double h, double period,
                 double zeta, double pseudoA[], double absA[], double pseudoB[], double absB[]) {
  if (period == 0.0) {
    history(recordA, n, h, period, zeta, pseudoA, absA);
    history(recordB, n, h, period, zeta, pseudoB, absB);
    return;
  }
  const StepConstants constants = stepConstants(h, period, zeta);
  const StepVector<Ops> c = stepVector<Ops>(&constants, 1);
  // Two independent recurrences in one loop: each step waits on its own
  // previous one only, so the two overlap.
  double y1A = 0.0, y2A = 0.0, pPrevA = 0.0, y1B = 0.0, y2B = 0.0, pPrevB = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double pA = -0.0 - recordA[i], pB = -0.0 - recordB[i];
    // Only c is shared; each record keeps its own state and previous load.
    exactStep<Ops>(c, pPrevA, pA, y1A, y2A);
    exactStep<Ops>(c, pPrevB, pB, y1B, y2B);
    pseudoA[i] = y1A;
    absA[i] = -negAbsAcceleration<Ops>(c, y1A, y2A);
    pseudoB[i] = y1B;
    absB[i] = -negAbsAcceleration<Ops>(c, y1B, y2B);
    pPrevA = pA;
    pPrevB = pB;
  }
}

}  // namespace kavrimo::detail
