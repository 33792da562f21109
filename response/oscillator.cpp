// One oscillator run: the record's peak for a rigid oscillator, Newmark's
// linear-acceleration recurrence otherwise.
#include "response.h"

#include <cmath>

namespace kavrimo {
namespace {

// Magnitude that keeps -0 and passes NaN through unchanged (std::fabs would
// clear the sign bit of both).
inline double magnitude(double s) { return s < 0.0 ? -s : s; }

// (2 pi)^2: k = omega^2 = (2 pi)^2 / T^2 for the unit mass.
constexpr double kTwoPiSquared = 39.47841760435743;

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
  const double k = kTwoPiSquared / (period * period);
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

  // Run constants: Newmark's incremental coefficients for unit mass,
  // kHat = k + 3c/dt + 6/dt^2, A = 6/dt + 3c, B = 3 + c dt/2.
  const double a = invDt;
  const double k = kTwoPiSquared / (period * period);
  const double c = std::sqrt(k) * (zeta * 2.0);
  const double kHat = ((a * 6.0) * a + (c * 3.0) * a) + k;
  const double A = a * 6.0 + c * 3.0;
  const double B = c / (a * 2.0) + 3.0;
  const double a3 = a * 3.0;
  const double a2 = a * 2.0;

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
