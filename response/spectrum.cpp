// The public sweep: the best instruction set level the CPU runs, asked on
// every call that can gain from it.
#include "response.h"

#include <cstdint>

#include "sweep.h"

namespace kavrimo {
namespace {

// Asking the CPU for its level takes a few cpuid instructions, which on a
// virtual machine trap to the hypervisor (about 1 us each). Lanes save about
// 10 ns for every sample of every period beyond the first, so a sweep with
// fewer such step-periods than this runs at the scalar level without asking.
constexpr std::int64_t kStepsWorthAsking = 1024;

bool worthAsking(std::int32_t n, std::int32_t nT) {
  return nT >= 2 && std::int64_t{n} * (nT - 1) >= kStepsWorthAsking;
}

}  // namespace

void responseSpectra(const double record[], std::int32_t n, double dt, const double periods[],
                     std::int32_t nT, double zeta, double sa[], double sv[], double sd[]) {
  if (worthAsking(n, nT)) {
    detail::sweepAtLevel(detail::bestLevel(), record, n, dt, periods, nT, zeta, sa, sv, sd);
  } else {
    detail::sweepScalar(record, n, dt, periods, nT, zeta, sa, sv, sd);
  }
}

void responseSpectrum(const double record[], std::int32_t n, double dt, const double periods[],
                      std::int32_t nT, double zeta, double spectrum[]) {
  responseSpectra(record, n, dt, periods, nT, zeta, spectrum, nullptr, nullptr);
}

}  // namespace kavrimo
