// The sweep over the period list: one independent oscillator run per period.
#include "response.h"

namespace kavrimo {

void responseSpectra(const double record[], std::int32_t n, double dt, const double periods[],
                     std::int32_t nT, double zeta, double sa[], double sv[], double sd[]) {
  const double invDt = 1.0 / dt;
  for (std::int32_t i = 0; i < nT; ++i) {
    const PeakResponse peaks = oscillatorPeakResponse(record, n, invDt, periods[i], zeta);
    sa[i] = peaks.peakAbsAcceleration;
    if (sv != nullptr) sv[i] = peaks.peakVelocity;
    if (sd != nullptr) sd[i] = peaks.peakDisplacement;
  }
}

void responseSpectrum(const double record[], std::int32_t n, double dt, const double periods[],
                      std::int32_t nT, double zeta, double spectrum[]) {
  responseSpectra(record, n, dt, periods, nT, zeta, spectrum, nullptr, nullptr);
}

}  // namespace kavrimo
