// The linear-acceleration recurrence written out a second time for the tests,
// as a step function over an explicit state, sharing no code with the core.
// It repeats the core's coefficients and order of operations one for one, so
// that for periods at which the record's step is stable both come to the same
// bits: a guard against changes to the core's arithmetic (a reordered sum, a
// fused multiply-add), not an independent check of its physics. That check is
// made by the tests against closed-form responses and separately derived
// solutions, with stated tolerances.
#pragma once

#include <cmath>

namespace kavrimo::testing {

struct LiteralRecurrence {
  double k, c, kHat, A, B, a3, a2;
  double u = 0, v = 0, acc = 0, pPrev = 0;
  double peaks[3] = {0, 0, 0};  // displacement, velocity, absolute acceleration

  LiteralRecurrence(double a, double T, double zeta) {
    k = 39.47841760435743 / (T * T);
    c = std::sqrt(k) * (zeta * 2.0);
    kHat = ((a * 6.0) * a + (c * 3.0) * a) + k;
    A = a * 6.0 + c * 3.0;
    B = c / (a * 2.0) + 3.0;
    a3 = a * 3.0;
    a2 = a * 2.0;
  }
  static void keep(double& peak, double x) {
    const double m = (x < 0.0) ? -x : x;
    if (m > peak) peak = m;
  }
  void step(double sample) {
    double p = -0.0 - sample;
    double du = ((A * v + (p - pPrev)) + B * acc) / kHat;
    u = u + du;
    double vn = (a3 * du - v * 2.0) - acc / a2;
    double an = (p - c * vn) - k * u;
    keep(peaks[0], u);
    keep(peaks[1], vn);
    keep(peaks[2], an - p);
    v = vn;
    acc = an;
    pPrev = p;
  }
};

}  // namespace kavrimo::testing
