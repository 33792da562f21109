// One oscillator run: the record's peak for a rigid oscillator, Newmark's
// linear-acceleration recurrence where the record's own step is stable, and
// sub-steps of an exact propagator where it is not.
//
// Short periods (recordStepIsStable false, dt / T above sqrt(3) / pi): the
// recurrence with the record's step diverges, so the run takes m equal
// sub-steps of dt / m per sample, with m = ceil(20 dt / T) capped at
// kMaxSubSteps (12 <= m <= 128, so a sub-step is at most T / 20 wherever
// dt / T <= 6.4), the load interpolated linearly between samples (the
// first interval rising from 0 at time 0), and takes the three peaks at the
// end of every sub-step. Each sub-step is advanced with the exact solution
// for a linearly varying load (detail::exactStepMap, computed once per run
// from + - * / alone so that every platform gets the same bits), so the cost
// of a run is at most that of m cheap steps per sample whatever the period.
// A sample whose motion provably stays within the peaks so far (the
// particular motion under the linear load plus a free motion whose norm
// cannot grow: see PassOverTest) is advanced by the m sub-steps composed into
// one map, without visiting them: past the first few strong samples most of
// the record is, so a run usually costs about one ordinary run.
//
// Where the oscillator is so stiff that its peak absolute acceleration is
// the record's peak to within kStiffTolerance (stiffRelativeBound), the run
// is not integrated at all: it returns the rigid limit (see stiffLimit).
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "common/peaks.h"
#include "record_peak.h"
#include "common/propagator.h"
#include "newmark.h"
#include "sweep/lanes.h"
#include "sweep/constants.h"

namespace kavrimo::detail {
namespace {

// The plain recurrence on one lane: the lanes' own loop.
#include "simd/scalar_ops-inl.h"
#include "sweep/lane_loop-inl.h"

}  // namespace
}  // namespace kavrimo::detail

namespace kavrimo {

using detail::kTwoPi;
using detail::magnitude;

namespace {

// pi / sqrt(3): the smallest T / dt at which the record's own step is stable.
constexpr double kPiOverSqrt3 = 1.8137993642342178;

// At most this many sub-steps per sample: a run costs a bounded number of
// ordinary runs (a sub-step costs about a third of an ordinary step) however
// short the period.
constexpr int kMaxSubSteps = 128;

// Sub-steps wanted per natural period: m = ceil(kSubStepsPerPeriod dt / T).
constexpr double kSubStepsPerPeriod = 20.0;

// Relative error allowed for the rigid limit of a stiff oscillator.
constexpr double kStiffTolerance = 1e-4;

// A sample whose sub-steps' bound, widened by this factor, stays within the
// peaks so far is advanced in one map without visiting its sub-steps: the
// widening is far above the rounding of the bound and of the sub-steps, so
// passing over never lowers a peak by more than about 1e-12 of itself.
constexpr double kBoundWidening = 1.0 + 1e-12;

// Bound on |peak absolute acceleration / record peak - 1| for the exact
// response to the linearly interpolated record, and on the same error of
// k peakDisplacement, when the oscillator is underdamped (0 <= zeta < 1).
//
// On each interval of slope s the particular solution u = (p - c s / k) / k
// has absolute acceleration exactly x(t), so the absolute acceleration is
// x(t) + f(t) with f the free response left by the slope changes ds at the
// corners (t = 0 and every sample). Each corner adds a free vibration with
// f = 0, f' = -ds, so |f| <= |ds| / omega_d exp(-zeta omega (t - t_j)); with
// |ds| <= 4 peak / dt and n corners,
//   |f| <= peak 4 / (omega_d dt) min(n, 1 / (1 - exp(-zeta omega dt)))
//       <= peak 4 / (omega_d dt) min(n, 1 + 1 / (zeta omega dt)),
// and |x(t)| peaks at the record's peak. The free part of k u obeys the same
// bound, and the damper term c s / k adds at most 4 zeta / (omega dt) <= zeta
// times it; hence the factor 1 + zeta covers both peaks.
double stiffRelativeBound(double omegaDt, double zeta, std::int32_t n) {
  const double omegaDDt = omegaDt * std::sqrt(1.0 - zeta * zeta);
  const double corners = static_cast<double>(n);
  double memory = corners;
  if (zeta > 0.0) {
    const double decay = 1.0 + 1.0 / (zeta * omegaDt);
    if (decay < memory) memory = decay;
  }
  return ((4.0 / omegaDDt) * memory) * (1.0 + zeta);
}

// True where the rigid limit is within kStiffTolerance of the exact peaks:
// an underdamped oscillator within the bound, or any finite damping once
// omega dt is infinite (a vanishing period or an endless step).
bool isStiffLimit(double omegaDt, double zeta, std::int32_t n) {
  if (omegaDt == std::numeric_limits<double>::infinity()) {
    return zeta >= 0.0 && zeta < std::numeric_limits<double>::infinity();
  }
  return zeta >= 0.0 && zeta < 1.0 && stiffRelativeBound(omegaDt, zeta, n) <= kStiffTolerance;
}

// The rigid limit, with invOmega = 1 / omega = T / (2 pi): peakAbsAcceleration
// is the record's peak; peakDisplacement is its quasi-static deflection
// peak / k; peakVelocity is the quasi-static velocity, the record's steepest
// slope (the first from 0 at time 0) over k. The velocity also overshoots
// that by a free vibration at every slope change, which lasts a few periods
// T and is not resolved here, as on a sub-step grid coarser than T.
PeakResponse stiffLimit(const double record[], std::int32_t n, double invDt, double invOmega) {
  const double peak = recordPeak(record, n);
  double steepest = 0.0;
  double previous = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double rise = magnitude(record[i] - previous);
    if (rise > steepest) steepest = rise;
    previous = record[i];
  }
  PeakResponse peaks;
  peaks.peakAbsAcceleration = peak;
  peaks.peakDisplacement = (peak * invOmega) * invOmega;
  peaks.peakVelocity = ((steepest * invDt) * invOmega) * invOmega;
  return peaks;
}

// The sub-steps of one sample: the load of sub-step j is qs pPrev + g[j] dp,
// dp = p - pPrev, where qs = qa + qb and g[j] = qa (j / m) + qb ((j + 1) / m).
struct SubSteps {
  int m;
  detail::StepMap s;
  double qs1, qs2;
  double g1[kMaxSubSteps], g2[kMaxSubSteps];
};

SubSteps subSteps(double omegaDt, double zeta, int m) {
  SubSteps r;
  r.m = m;
  r.s = detail::exactStepMap(omegaDt / static_cast<double>(m), zeta);
  r.qs1 = r.s.qa1 + r.s.qb1;
  r.qs2 = r.s.qa2 + r.s.qb2;
  const double dm = static_cast<double>(m);
  for (int j = 0; j < m; ++j) {
    const double from = static_cast<double>(j) / dm;
    const double to = static_cast<double>(j + 1) / dm;
    r.g1[j] = r.s.qa1 * from + r.s.qb1 * to;
    r.g2[j] = r.s.qa2 * from + r.s.qb2 * to;
  }
  return r;
}

// The m sub-steps of one sample composed: y <- W y + wp pPrev + wd dp, W = P^m.
struct SampleMap {
  double p11, p12, p21, p22;
  double wp1, wp2, wd1, wd2;
};

// Runs the sub-steps of one sample on each unit input: the state (1, 0) and
// (0, 1) with no load give W's columns, pPrev = 1 and dp = 1 from rest give wp
// and wd.
SampleMap sampleMap(const SubSteps& sub) {
  const detail::StepMap& s = sub.s;
  double y[4][2] = {{1.0, 0.0}, {0.0, 1.0}, {0.0, 0.0}, {0.0, 0.0}};
  for (int j = 0; j < sub.m; ++j) {
    for (int unit = 0; unit < 4; ++unit) {
      const double l1 = unit == 2 ? sub.qs1 : (unit == 3 ? sub.g1[j] : 0.0);
      const double l2 = unit == 2 ? sub.qs2 : (unit == 3 ? sub.g2[j] : 0.0);
      const double n1 = (s.p11 * y[unit][0] + s.p12 * y[unit][1]) + l1;
      const double n2 = (s.p21 * y[unit][0] + s.p22 * y[unit][1]) + l2;
      y[unit][0] = n1;
      y[unit][1] = n2;
    }
  }
  SampleMap w;
  w = {y[0][0], y[1][0], y[0][1], y[1][1], y[2][0], y[2][1], y[3][0], y[3][1]};
  return w;
}

// Peaks of the scaled state: |y1| = k |u|, |y2| = omega |v| and the absolute
// acceleration |y1 + 2 zeta y2|.
struct ScaledPeaks {
  double y1 = 0.0, y2 = 0.0, absAcc = 0.0;
};

// The test that lets a sample be advanced without visiting its sub-steps.
//
// Over the sample, in tau = omega t, the load is linear with slope
// r = dp / (omega dt), and the motion is the particular one, linear in time,
//   y = (load - 2 zeta r, r),
// plus a free motion f, f' = A f with no load. Two facts bound the sample's
// peaks by its two ends:
// - |f| cannot grow when zeta >= 0: d|f|^2 / dtau = 2 f . A f = -4 zeta f2^2 <= 0.
// - The free motion's share of the absolute acceleration is f1 + 2 zeta f2, and
//   |f1 + 2 zeta f2| <= sqrt(1 + 4 zeta^2) |f| (Cauchy-Schwarz).
// The particular motion is linear, so its magnitudes peak at an end, and its
// absolute acceleration is the load itself.
struct PassOverTest {
  double twoZeta;
  double accShare;    // sqrt(1 + 4 zeta^2)
  double invOmegaDt;  // 1 / (omega dt)

  PassOverTest(double omegaDt, double zeta)
      : twoZeta(zeta * 2.0), accShare(std::sqrt(1.0 + twoZeta * twoZeta)), invOmegaDt(1.0 / omegaDt) {}

  // True when no point of the sample, from the state y and the load pPrev at
  // its start to the load p at its end, can take a peak beyond peaks.
  bool cannotRaise(const ScaledPeaks& peaks, double y1, double y2, double pPrev, double p, double dp) const {
    const double r = dp * invOmegaDt;
    const double f1 = y1 - (pPrev - twoZeta * r);
    const double f2 = y2 - r;
    const double freeNorm = std::sqrt(f1 * f1 + f2 * f2);
    const double startY1 = std::fabs(pPrev - twoZeta * r), endY1 = std::fabs(p - twoZeta * r);
    const double startAbs = std::fabs(pPrev), endAbs = std::fabs(p);
    const double bound1 = ((startY1 > endY1 ? startY1 : endY1) + freeNorm) * kBoundWidening;
    const double bound2 = (std::fabs(r) + freeNorm) * kBoundWidening;
    const double boundAbs = ((startAbs > endAbs ? startAbs : endAbs) + accShare * freeNorm) * kBoundWidening;
    return bound1 <= peaks.y1 && bound2 <= peaks.y2 && boundAbs <= peaks.absAcc;
  }
};

// The m sub-steps of one sample, keeping the peaks at the end of each.
void visitSubSteps(const SubSteps& sub, double twoZeta, double pPrev, double dp, double& y1, double& y2,
                   ScaledPeaks& peaks) {
  const detail::StepMap& s = sub.s;
  const double l1 = sub.qs1 * pPrev, l2 = sub.qs2 * pPrev;
  for (int j = 0; j < sub.m; ++j) {
    const double n1 = (s.p11 * y1 + s.p12 * y2) + (l1 + sub.g1[j] * dp);
    const double n2 = (s.p21 * y1 + s.p22 * y2) + (l2 + sub.g2[j] * dp);
    y1 = n1;
    y2 = n2;
    // Absolute acceleration = -(c v + k u) = -(y1 + 2 zeta y2). The peaks
    // start at +0, so std::fabs keeps them as magnitude() would.
    const double absAcc = std::fabs(y1 + twoZeta * y2);
    peaks.y1 = std::fabs(y1) > peaks.y1 ? std::fabs(y1) : peaks.y1;
    peaks.y2 = std::fabs(y2) > peaks.y2 ? std::fabs(y2) : peaks.y2;
    peaks.absAcc = absAcc > peaks.absAcc ? absAcc : peaks.absAcc;
  }
}

// A run at a period for which the record's step is unstable: see the file's
// head. The period and the time step count by their magnitudes.
PeakResponse shortPeriodPeakResponse(const double record[], std::int32_t n, double invDt,
                                     double period, double zeta) {
  PeakResponse result{0.0, 0.0, 0.0};
  if (n <= 0) return result;
  const double invOmega = magnitude(period) / kTwoPi;
  const double dtOverT = 1.0 / (magnitude(invDt) * magnitude(period));
  const double omegaDt = kTwoPi * dtOverT;
  if (isStiffLimit(omegaDt, zeta, n)) return stiffLimit(record, n, magnitude(invDt), invOmega);

  const double wanted = kSubStepsPerPeriod * dtOverT;
  const int m = wanted < kMaxSubSteps ? static_cast<int>(std::ceil(wanted)) : kMaxSubSteps;
  const SubSteps sub = subSteps(omegaDt, zeta, m);
  const SampleMap w = sampleMap(sub);
  // The free motion's norm can grow only under negative damping.
  const bool mayPassOver = zeta >= 0.0;
  const PassOverTest passOver(omegaDt, zeta);

  double y1 = 0.0, y2 = 0.0;  // k u and omega v
  ScaledPeaks peaks;
  double pPrev = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double p = -0.0 - record[i];
    const double dp = p - pPrev;
    if (mayPassOver && passOver.cannotRaise(peaks, y1, y2, pPrev, p, dp)) {
      const double n1 = (w.p11 * y1 + w.p12 * y2) + (w.wp1 * pPrev + w.wd1 * dp);
      const double n2 = (w.p21 * y1 + w.p22 * y2) + (w.wp2 * pPrev + w.wd2 * dp);
      y1 = n1;
      y2 = n2;
    } else {
      visitSubSteps(sub, passOver.twoZeta, pPrev, dp, y1, y2, peaks);
    }
    pPrev = p;
  }
  result.peakAbsAcceleration = peaks.absAcc;
  result.peakDisplacement = (peaks.y1 * invOmega) * invOmega;
  result.peakVelocity = peaks.y2 * invOmega;
  return result;
}

}  // namespace

bool recordStepIsStable(double invDt, double period) {
  const double k = detail::kTwoPiSquared / (period * period);
  const double limit = 12.0 * (invDt * invDt);
  if (!(k <= limit)) return false;
  // Both sides overflowed (a tiny period and a tiny step) or both underflowed
  // (huge ones): the comparison says nothing, the ratio T / dt decides,
  // T / dt >= pi / sqrt(3).
  const double inf = std::numeric_limits<double>::infinity();
  if ((k == inf && limit == inf) || (k == 0.0 && limit == 0.0)) {
    return magnitude(period * invDt) >= kPiOverSqrt3;
  }
  return true;
}

PeakResponse oscillatorPeakResponse(const double record[], std::int32_t n, double invDt,
                                    double period, double zeta) {
  PeakResponse peaks{0.0, 0.0, 0.0};
  if (std::isnan(period)) {
    // No oscillator has this period; zeros would pass for a result.
    peaks = {period, period, period};
    return peaks;
  }
  if (period == 0.0) {
    if (n >= 1) peaks.peakAbsAcceleration = recordPeak(record, n);
    return peaks;
  }
  if (!recordStepIsStable(invDt, period) && !std::isnan(invDt)) {
    return shortPeriodPeakResponse(record, n, invDt, period, zeta);
  }

  detail::LaneConstants lane;
  detail::setLane(lane, 0, detail::newmarkConstants(invDt, period, zeta));
  detail::LanePeaks lanePeaks;
  detail::laneLoop<detail::ScalarOps, 1>(record, n, lane, lanePeaks);
  peaks = {lanePeaks.displacement[0], lanePeaks.velocity[0], lanePeaks.absAcceleration[0]};
  return peaks;
}

}  // namespace kavrimo
