// The closed-form exact recurrence for a load linear over each step, written
// for the tests from exp, sin and cos, independently of the core's propagator.
#pragma once

#include <cmath>

namespace kavrimo::testing {

// The closed-form recurrence of Nigam and Jennings for
// u'' + 2 zeta w u' + w^2 u = -x(t), exact over a step of length d on which x
// is linear, for 0 <= zeta < 1:
//   [u; v](t + d) = Aexp [u; v](t) + Bx [x(t); x(t + d)].
// At long periods relative to d, Bx comes from large terms that cancel
// (about 1 / (w^3 d) against d^2): Real = long double keeps it accurate there.
template <class Real = double>
struct NigamJennings {
  Real a11, a12, a21, a22, b11, b12, b21, b22;

  NigamJennings(Real w, Real zeta, Real d) {
    const Real root = std::sqrt(1 - zeta * zeta);
    const Real wd = w * root;
    const Real e = std::exp(-zeta * w * d);
    const Real s = std::sin(wd * d);
    const Real c = std::cos(wd * d);
    a11 = e * (zeta / root * s + c);
    a12 = e * s / wd;
    a21 = -w / root * e * s;
    a22 = e * (c - zeta / root * s);
    const Real w2 = w * w, w3 = w2 * w;
    const Real r = (2 * zeta * zeta - 1) / (w2 * d);
    const Real q = 2 * zeta / (w3 * d);
    b11 = e * ((r + zeta / w) * s / wd + (q + 1 / w2) * c) - q;
    b12 = -e * (r * s / wd + q * c) - 1 / w2 + q;
    b21 = e * ((r + zeta / w) * (c - zeta / root * s) - (q + 1 / w2) * (wd * s + zeta * w * c)) +
          1 / (w2 * d);
    b22 = -e * (r * (c - zeta / root * s) - q * (wd * s + zeta * w * c)) - 1 / (w2 * d);
  }
};

}  // namespace kavrimo::testing
