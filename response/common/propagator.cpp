// The exact step map of the scaled oscillator: a Taylor series on 2^-j of the
// step, then j doublings.
#include "common/propagator.h"

#include <limits>

#include "common/peaks.h"

namespace kavrimo::detail {
namespace {

// The series is summed on a step short enough that the system matrix
// A = [0 1; -1 -2 zeta] times it has a norm of at most kSeriesStepNorm.
constexpr double kSeriesStepNorm = 0.5;

// Terms of the series: with ||A tau|| <= 1/2 the first left out is at most
// 2^-20 / 20! < 1e-24, far below the last place of any entry.
constexpr int kTaylorTerms = 20;

// Halving the step more often than this cannot be needed for a finite step
// (2^1100 exceeds the largest double).
constexpr int kMaxHalvings = 1100;

// Beyond this step H = omega h, stepMapFor gives the particular motion alone.
constexpr double kLargestPropagatedStep = 1073741824.0;  // 2^30

}  // namespace

StepMap exactStepMap(double H, double zeta) {
  const double twoZeta = zeta * 2.0;
  // The largest absolute row sum of A, which bounds the norm of A.
  const double normA = 1.0 + magnitude(twoZeta);
  double tau = H;  // the step of the series: H / 2^halvings
  int halvings = 0;
  while (!(tau * normA <= kSeriesStepNorm) && halvings < kMaxHalvings) {
    tau = tau * 0.5;
    ++halvings;
  }
  StepMap s;
  if (!(tau * normA <= kSeriesStepNorm)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    s = {nan, nan, nan, nan, nan, nan, nan, nan};
    return s;
  }

  // With the term E_i = (A tau)^i / i!, and since the load enters through
  // the second column of the identity (y2' = ... + p):
  //   P = sum E_i,
  //   qa + qb = sum (second column of E_i) tau / (i + 1)     (a unit constant load),
  //   qb      = sum (second column of E_i) tau / ((i + 1)(i + 2))  (a unit ramp).
  double e11 = 1.0, e12 = 0.0, e21 = 0.0, e22 = 1.0;
  double p11 = 0.0, p12 = 0.0, p21 = 0.0, p22 = 0.0;
  double constant1 = 0.0, constant2 = 0.0;  // qa + qb
  double qb1 = 0.0, qb2 = 0.0;
  for (int i = 0; i < kTaylorTerms; ++i) {
    const double di = static_cast<double>(i);
    p11 = p11 + e11;
    p12 = p12 + e12;
    p21 = p21 + e21;
    p22 = p22 + e22;
    const double f = tau / (di + 1.0);
    const double g = f / (di + 2.0);
    constant1 = constant1 + e12 * f;
    constant2 = constant2 + e22 * f;
    qb1 = qb1 + e12 * g;
    qb2 = qb2 + e22 * g;
    // E <- E A tau / (i + 1).
    const double n11 = -e12 * f;
    const double n12 = (e11 - twoZeta * e12) * f;
    const double n21 = -e22 * f;
    const double n22 = (e21 - twoZeta * e22) * f;
    e11 = n11;
    e12 = n12;
    e21 = n21;
    e22 = n22;
  }
  double qa1 = constant1 - qb1, qa2 = constant2 - qb2;

  // Two halves make the whole: with the load at the middle (pa + pb) / 2,
  //   P' = P P,  qa' = P qa + (P qb + qa) / 2,  qb' = (P qb + qa) / 2 + qb.
  for (int k = 0; k < halvings; ++k) {
    const double pqb1 = p11 * qb1 + p12 * qb2;
    const double pqb2 = p21 * qb1 + p22 * qb2;
    const double middle1 = (pqb1 + qa1) * 0.5;
    const double middle2 = (pqb2 + qa2) * 0.5;
    const double nqa1 = (p11 * qa1 + p12 * qa2) + middle1;
    const double nqa2 = (p21 * qa1 + p22 * qa2) + middle2;
    qb1 = middle1 + qb1;
    qb2 = middle2 + qb2;
    qa1 = nqa1;
    qa2 = nqa2;
    const double n11 = p11 * p11 + p12 * p21;
    const double n12 = p11 * p12 + p12 * p22;
    const double n21 = p21 * p11 + p22 * p21;
    const double n22 = p21 * p12 + p22 * p22;
    p11 = n11;
    p12 = n12;
    p21 = n21;
    p22 = n22;
  }
  s = {p11, p12, p21, p22, qa1, qa2, qb1, qb2};
  return s;
}

StepMap stepMapFor(double H, double zeta) {
  if (H <= kLargestPropagatedStep) return exactStepMap(H, zeta);
  const double invH = 1.0 / H;
  const double twoZetaOverH = (zeta * 2.0) * invH;
  StepMap s;
  s = {0.0, 0.0, 0.0, 0.0, twoZetaOverH, -invH, 1.0 - twoZetaOverH, invH};
  return s;
}

}  // namespace kavrimo::detail
