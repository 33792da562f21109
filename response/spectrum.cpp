// The public sweep: the best instruction set level the CPU runs, asked on
// every call.
#include "response.h"

#include "sweep.h"

namespace kavrimo {

void responseSpectra(const double record[], std::int32_t n, double dt, const double periods[],
                     std::int32_t nT, double zeta, double sa[], double sv[], double sd[]) {
  detail::sweepAtLevel(detail::bestLevel(), record, n, dt, periods, nT, zeta, sa, sv, sd);
}

void responseSpectrum(const double record[], std::int32_t n, double dt, const double periods[],
                      std::int32_t nT, double zeta, double spectrum[]) {
  responseSpectra(record, n, dt, periods, nT, zeta, spectrum, nullptr, nullptr);
}

}  // namespace kavrimo
