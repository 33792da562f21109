// Internal to the sweep: the run constants of the linear-acceleration step,
// shared by the scalar run and the lanes so that both compute the same bits.
#pragma once

#include <cmath>

#include "sweep/lanes.h"

namespace kavrimo::detail {

// (2 pi)^2: k = omega^2 = (2 pi)^2 / T^2 for the unit mass.
inline constexpr double kTwoPiSquared = 39.47841760435743;

// Newmark's incremental coefficients for beta = 1/6, gamma = 1/2, unit mass:
// kHat = k + 3c/dt + 6/dt^2, A = 6/dt + 3c, B = 3 + c dt/2; a3 = 3/dt, a2 = 2/dt.
// omega is sqrt(k), not 2 pi / T.
struct NewmarkConstants {
  double k, c, kHat, A, B, a3, a2;
};

inline NewmarkConstants newmarkConstants(double invDt, double period, double zeta) {
  const double a = invDt;
  NewmarkConstants r;
  r.k = kTwoPiSquared / (period * period);
  r.c = std::sqrt(r.k) * (zeta * 2.0);
  r.kHat = ((a * 6.0) * a + (r.c * 3.0) * a) + r.k;
  r.A = a * 6.0 + r.c * 3.0;
  r.B = r.c / (a * 2.0) + 3.0;
  r.a3 = a * 3.0;
  r.a2 = a * 2.0;
  return r;
}

// Lane j of a block runs with these constants.
inline void setLane(LaneConstants& lanes, std::int32_t j, const NewmarkConstants& nc) {
  lanes.k[j] = nc.k;
  lanes.c[j] = nc.c;
  lanes.kHat[j] = nc.kHat;
  lanes.A[j] = nc.A;
  lanes.B[j] = nc.B;
  lanes.a3[j] = nc.a3;
  lanes.a2[j] = nc.a2;
}

}  // namespace kavrimo::detail
