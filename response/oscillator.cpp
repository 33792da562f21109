// One oscillator run: the record's peak for a rigid oscillator, Newmark's
// linear-acceleration recurrence otherwise.
#include "response.h"

#include <cmath>

#include "newmark.h"

namespace kavrimo {

using detail::magnitude;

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
  return k <= 12.0 * (invDt * invDt);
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
