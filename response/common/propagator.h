// Internal to the core: the exact map of the unit-mass oscillator over one
// step under a load that varies linearly across it, shared by the sweep's
// short-period runs, the exact kernels and RotD's histories so that all of
// them compute the same bits.
//
// The state is scaled, y1 = k u and y2 = omega v (both in the load's unit), and
// time is tau = omega t, so the oscillator reads
//   y1' = y2,   y2' = -y1 - 2 zeta y2 + p(tau),
// and a step of H = omega h under a load going linearly from pa to pb is
//   y(H) = P y(0) + qa pa + qb pb.
//
// P, qa and qb come from + - * / alone: a Taylor series on a step short
// enough for it to converge fast, then doubled back to the whole step. exp,
// sin and cos would give them in closed form, but the platforms' maths
// libraries round those differently, and every platform must compute the
// same bits.
#pragma once

namespace kavrimo::detail {

inline constexpr double kTwoPi = 6.283185307179586;

// The map over one step: y <- P y + qa pa + qb pb.
struct StepMap {
  double p11, p12, p21, p22;  // P, the free motion over the step
  double qa1, qa2;            // response to a unit load at the start falling to 0 at the end
  double qb1, qb2;            // response to a load rising from 0 at the start to 1 at the end
};

// The map for a step of H = omega h >= 0 and damping ratio zeta; every entry
// is NaN when H (1 + 2 |zeta|) is not finite. Each doubling doubles the
// rounding error so far, so the entries' error grows in proportion to H:
// about H (1 + 2 |zeta|) units in the last place where that exceeds 1/2.
StepMap exactStepMap(double H, double zeta);

// The map of one step of the exact kernels and histories: exactStepMap, or,
// for H beyond 2^30 (a period below 6e-9 h; an infinite H included), the
// particular motion under the linear load p(tau) with slope
// r = (p - pPrev) / H alone, y = (p - 2 zeta r, r), without the free motion,
// which has decayed to exp(-zeta H) of itself (0 in double for zeta above
// 1e-6) and, undamped, stays within 4 peak / H for every slope change.
// Doubling the propagator that often would multiply its rounding by H.
StepMap stepMapFor(double H, double zeta);

}  // namespace kavrimo::detail
