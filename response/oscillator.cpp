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
// for a linearly varying load, computed once per run from + - * / alone
// (a Taylor series on 2^-j of the sub-step, doubled j times), so the cost
// of a run is at most that of m cheap steps per sample whatever the period.
// A sample whose motion provably stays within the peaks so far (the
// particular motion under the linear load plus a free motion whose norm
// cannot grow) is advanced by the m sub-steps composed into one map, without
// visiting them: past the first few strong samples most of the record is, so
// a run usually costs about one ordinary run.
//
// Where the oscillator is so stiff that its peak absolute acceleration is
// the record's peak to within kStiffTolerance (stiffRelativeBound), the run
// is not integrated at all: it returns the rigid limit (see stiffLimit).
#include "response.h"

#include <cmath>
#include <limits>

#include "newmark.h"

namespace kavrimo {

using detail::magnitude;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// At most this many sub-steps per sample: a run costs a bounded number of
// ordinary runs (a sub-step costs about a third of an ordinary step) however
// short the period.
constexpr int kMaxSubSteps = 128;

// Relative error allowed for the rigid limit of a stiff oscillator.
constexpr double kStiffTolerance = 1e-4;

// A sample whose sub-steps' bound, widened by this factor, stays within the
// peaks so far is advanced in one map without visiting its sub-steps: the
// widening is far above the rounding of the bound and of the sub-steps, so
// passing over never lowers a peak by more than about 1e-12 of itself.
constexpr double kBoundWidening = 1.0 + 1e-12;

// Halving the sub-step more often than this cannot be needed for a finite
// sub-step (2^1100 exceeds the largest double).
constexpr int kMaxHalvings = 1100;

// The exact map over one sub-step of the scaled state y1 = k u, y2 = omega v
// (both in the record's unit), in the time tau = omega t, under a load that
// goes linearly from pa to pb:
//   y(H) = P y(0) + qa pa + qb pb,   y' = [0 1; -1 -2 zeta] y + [0; p].
struct SubStepMap {
  double p11, p12, p21, p22;
  double qa1, qa2, qb1, qb2;
};

// The map for a sub-step of H = omega h; NaN entries when H (1 + 2 zeta) is
// not finite.
SubStepMap subStepMap(double H, double zeta) {
  const double twoZeta = zeta * 2.0;
  const double size = 1.0 + magnitude(twoZeta);  // bounds the norm of the system matrix
  double h = H;
  int halvings = 0;
  while (!(h * size <= 0.5) && halvings < kMaxHalvings) {
    h = h * 0.5;
    ++halvings;
  }
  SubStepMap s;
  if (!(h * size <= 0.5)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    s = {nan, nan, nan, nan, nan, nan, nan, nan};
    return s;
  }

  // Taylor series on the short step h, with E = A^i h^i / i!:
  //   P = sum E,  qa + qb = sum E b h / (i + 1),  qb = sum E b h / ((i + 1)(i + 2)),
  // b = [0; 1]. With |A h| <= 1/2, 20 terms leave less than 1e-25.
  double e11 = 1.0, e12 = 0.0, e21 = 0.0, e22 = 1.0;
  double p11 = 0.0, p12 = 0.0, p21 = 0.0, p22 = 0.0;
  double t1 = 0.0, t2 = 0.0, b1 = 0.0, b2 = 0.0;
  for (int i = 0; i < 20; ++i) {
    const double di = static_cast<double>(i);
    p11 = p11 + e11;
    p12 = p12 + e12;
    p21 = p21 + e21;
    p22 = p22 + e22;
    const double f = h / (di + 1.0);
    const double g = f / (di + 2.0);
    t1 = t1 + e12 * f;
    t2 = t2 + e22 * f;
    b1 = b1 + e12 * g;
    b2 = b2 + e22 * g;
    // E <- E A h / (i + 1), A = [0 1; -1 -2 zeta].
    const double n11 = -e12 * f;
    const double n12 = (e11 - twoZeta * e12) * f;
    const double n21 = -e22 * f;
    const double n22 = (e21 - twoZeta * e22) * f;
    e11 = n11;
    e12 = n12;
    e21 = n21;
    e22 = n22;
  }
  double a1 = t1 - b1, a2 = t2 - b2;

  // Two halves make the whole: with the load at the middle (pa + pb) / 2,
  //   P' = P P,  qa' = P qa + (P qb + qa) / 2,  qb' = (P qb + qa) / 2 + qb.
  for (int k = 0; k < halvings; ++k) {
    const double pqb1 = p11 * b1 + p12 * b2;
    const double pqb2 = p21 * b1 + p22 * b2;
    const double m1 = (pqb1 + a1) * 0.5;
    const double m2 = (pqb2 + a2) * 0.5;
    const double na1 = (p11 * a1 + p12 * a2) + m1;
    const double na2 = (p21 * a1 + p22 * a2) + m2;
    b1 = m1 + b1;
    b2 = m2 + b2;
    a1 = na1;
    a2 = na2;
    const double n11 = p11 * p11 + p12 * p21;
    const double n12 = p11 * p12 + p12 * p22;
    const double n21 = p21 * p11 + p22 * p21;
    const double n22 = p21 * p12 + p22 * p22;
    p11 = n11;
    p12 = n12;
    p21 = n21;
    p22 = n22;
  }
  s = {p11, p12, p21, p22, a1, a2, b1, b2};
  return s;
}

// The m sub-steps of one sample composed: y <- W y + wp pPrev + wd dp, W = P^m.
struct SampleMap {
  double p11, p12, p21, p22;
  double wp1, wp2, wd1, wd2;
};

// Runs the sub-steps of one sample on each unit input: the state (1, 0) and
// (0, 1) with no load give W's columns, pPrev = 1 and dp = 1 from rest give wp
// and wd.
SampleMap sampleMap(const SubStepMap& s, double qs1, double qs2, const double g1[],
                    const double g2[], int m) {
  double y[4][2] = {{1.0, 0.0}, {0.0, 1.0}, {0.0, 0.0}, {0.0, 0.0}};
  for (int j = 0; j < m; ++j) {
    for (int b = 0; b < 4; ++b) {
      const double l1 = b == 2 ? qs1 : (b == 3 ? g1[j] : 0.0);
      const double l2 = b == 2 ? qs2 : (b == 3 ? g2[j] : 0.0);
      const double n1 = (s.p11 * y[b][0] + s.p12 * y[b][1]) + l1;
      const double n2 = (s.p21 * y[b][0] + s.p22 * y[b][1]) + l2;
      y[b][0] = n1;
      y[b][1] = n2;
    }
  }
  SampleMap w;
  w = {y[0][0], y[1][0], y[0][1], y[1][1], y[2][0], y[2][1], y[3][0], y[3][1]};
  return w;
}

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

// A run at a period for which the record's step is unstable: see the file's
// head. The period and the time step count by their magnitudes.
PeakResponse shortPeriodPeakResponse(const double record[], std::int32_t n, double invDt,
                                     double period, double zeta) {
  PeakResponse peaks{0.0, 0.0, 0.0};
  if (n <= 0) return peaks;
  const double invOmega = magnitude(period) / kTwoPi;
  const double dtOverT = 1.0 / (magnitude(invDt) * magnitude(period));
  const double omegaDt = kTwoPi * dtOverT;
  if (isStiffLimit(omegaDt, zeta, n)) return stiffLimit(record, n, magnitude(invDt), invOmega);

  const double wanted = 20.0 * dtOverT;
  const int m = wanted < kMaxSubSteps ? static_cast<int>(std::ceil(wanted)) : kMaxSubSteps;
  const SubStepMap s = subStepMap(omegaDt / static_cast<double>(m), zeta);
  const double twoZeta = zeta * 2.0;

  // Load of sub-step j of a sample: qs pPrev + g[j] dp, dp = p - pPrev, where
  // qs = qa + qb and g[j] = qa (j / m) + qb ((j + 1) / m).
  const double qs1 = s.qa1 + s.qb1, qs2 = s.qa2 + s.qb2;
  double g1[kMaxSubSteps], g2[kMaxSubSteps];
  const double dm = static_cast<double>(m);
  for (int j = 0; j < m; ++j) {
    const double from = static_cast<double>(j) / dm;
    const double to = static_cast<double>(j + 1) / dm;
    g1[j] = s.qa1 * from + s.qb1 * to;
    g2[j] = s.qa2 * from + s.qb2 * to;
  }

  // The m sub-steps of one sample composed into one map, y <- W y + wp pPrev
  // + wd dp, for samples whose sub-steps cannot raise a peak.
  const SampleMap w = sampleMap(s, qs1, qs2, g1, g2, m);
  // Samples are passed over only where the free motion cannot grow (no
  // negative damping); sqrt(1 + 4 zeta^2) bounds its share of the absolute
  // acceleration, and kBoundWidening covers the rounding of the bound and of
  // the sub-steps.
  const bool mayPassOver = zeta >= 0.0;
  const double accShare = std::sqrt(1.0 + twoZeta * twoZeta);
  const double invOmegaDt = 1.0 / omegaDt;

  double y1 = 0.0, y2 = 0.0;  // k u and omega v
  double peak1 = 0.0, peak2 = 0.0, peakAbs = 0.0;
  double pPrev = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double p = -0.0 - record[i];
    const double dp = p - pPrev;
    if (mayPassOver) {
      // Over the sample the motion is the particular one, linear in time,
      // y = (load - 2 zeta r, r) with r = dp / (omega dt), plus a free motion
      // whose norm never grows; neither can take a peak beyond these bounds.
      const double r = dp * invOmegaDt;
      const double f1 = y1 - (pPrev - twoZeta * r);
      const double f2 = y2 - r;
      const double freeNorm = std::sqrt(f1 * f1 + f2 * f2);
      const double startY1 = std::fabs(pPrev - twoZeta * r), endY1 = std::fabs(p - twoZeta * r);
      const double startAbs = std::fabs(pPrev), endAbs = std::fabs(p);
      const double bound1 = ((startY1 > endY1 ? startY1 : endY1) + freeNorm) * kBoundWidening;
      const double bound2 = (std::fabs(r) + freeNorm) * kBoundWidening;
      const double boundAbs =
          ((startAbs > endAbs ? startAbs : endAbs) + accShare * freeNorm) * kBoundWidening;
      if (bound1 <= peak1 && bound2 <= peak2 && boundAbs <= peakAbs) {
        const double n1 = (w.p11 * y1 + w.p12 * y2) + (w.wp1 * pPrev + w.wd1 * dp);
        const double n2 = (w.p21 * y1 + w.p22 * y2) + (w.wp2 * pPrev + w.wd2 * dp);
        y1 = n1;
        y2 = n2;
        pPrev = p;
        continue;
      }
    }
    const double l1 = qs1 * pPrev, l2 = qs2 * pPrev;
    for (int j = 0; j < m; ++j) {
      const double n1 = (s.p11 * y1 + s.p12 * y2) + (l1 + g1[j] * dp);
      const double n2 = (s.p21 * y1 + s.p22 * y2) + (l2 + g2[j] * dp);
      y1 = n1;
      y2 = n2;
      // Absolute acceleration = -(c v + k u) = -(y1 + 2 zeta y2). The peaks
      // start at +0, so std::fabs keeps them as magnitude() would.
      const double absAcc = std::fabs(y1 + twoZeta * y2);
      peak1 = std::fabs(y1) > peak1 ? std::fabs(y1) : peak1;
      peak2 = std::fabs(y2) > peak2 ? std::fabs(y2) : peak2;
      peakAbs = absAcc > peakAbs ? absAcc : peakAbs;
    }
    pPrev = p;
  }
  peaks.peakAbsAcceleration = peakAbs;
  peaks.peakDisplacement = (peak1 * invOmega) * invOmega;
  peaks.peakVelocity = peak2 * invOmega;
  return peaks;
}

}  // namespace

double recordPeak(const double record[], std::int32_t n) {
  double peak = magnitude(record[0]);
  for (std::int32_t i = 0; i < n; ++i) {
    const double m = magnitude(record[i]);
    if (m > peak) peak = m;
  }
  return peak;
}

bool recordStepIsStable(double invDt, double period) {
  const double k = detail::kTwoPiSquared / (period * period);
  const double limit = 12.0 * (invDt * invDt);
  if (!(k <= limit)) return false;
  // Both sides overflowed (a tiny period and a tiny step) or both underflowed
  // (huge ones): the comparison says nothing, the ratio T / dt decides,
  // T / dt >= pi / sqrt(3).
  const double inf = std::numeric_limits<double>::infinity();
  if ((k == inf && limit == inf) || (k == 0.0 && limit == 0.0)) {
    return magnitude(period * invDt) >= 1.8137993642342178;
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

  const detail::NewmarkConstants nc = detail::newmarkConstants(invDt, period, zeta);
  const double k = nc.k, c = nc.c, kHat = nc.kHat, A = nc.A, B = nc.B, a3 = nc.a3, a2 = nc.a2;

  double u = 0.0;
  double v = 0.0;
  double acc = 0.0;
  double pPrev = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double p = -0.0 - record[i];
    const double du = ((A * v + (p - pPrev)) + B * acc) / kHat;
    u = u + du;
    const double vNew = (a3 * du - v * 2.0) - acc / a2;
    const double accNew = (p - c * vNew) - k * u;
    const double absAcc = accNew - p;
    if (magnitude(u) > peaks.peakDisplacement) peaks.peakDisplacement = magnitude(u);
    if (magnitude(vNew) > peaks.peakVelocity) peaks.peakVelocity = magnitude(vNew);
    if (magnitude(absAcc) > peaks.peakAbsAcceleration) peaks.peakAbsAcceleration = magnitude(absAcc);
    v = vNew;
    acc = accNew;
    pPrev = p;
  }
  return peaks;
}

}  // namespace kavrimo
