// RotD spectra: the histories of both components, their rotated peaks and
// the percentiles over the angles, pair by pair.
#include "rotd_spectra.h"

#include "exact.h"
#include "rotd.h"

#include <cstddef>
#include <cstdint>

namespace kavrimo {

void rotdSpectra(const double a[], const double b[], std::int32_t n, double h,
                 const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                 const double percentiles[], std::int32_t nP, double psa[], double sa[],
                 double scratch[]) {
  if (nT <= 0 || nZ <= 0 || nP <= 0) return;
  const std::size_t samples = n < 0 ? 0 : static_cast<std::size_t>(n);
  double* const pseudoA = scratch;
  double* const pseudoB = pseudoA + samples;
  double* const absA = pseudoB + samples;
  double* const absB = absA + samples;
  double* const survivors = absB + samples;  // 2n
  double* const values = survivors + 2 * samples;  // nP
  const std::size_t stride = static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ);
  double peaks[kRotationAngles];
  for (std::int32_t j = 0; j < nZ; ++j) {
    for (std::int32_t i = 0; i < nT; ++i) {
      exactHistoryPair(a, b, n, h, periods[i], zetas[j], pseudoA, absA, pseudoB, absB);
      const std::size_t at =
          static_cast<std::size_t>(i) + static_cast<std::size_t>(nT) * static_cast<std::size_t>(j);
      rotatedPeaks(pseudoA, pseudoB, n, peaks, survivors);
      rotdPercentiles(peaks, percentiles, nP, values);
      for (std::size_t k = 0; k < static_cast<std::size_t>(nP); ++k) psa[at + stride * k] = values[k];
      rotatedPeaks(absA, absB, n, peaks, survivors);
      rotdPercentiles(peaks, percentiles, nP, values);
      for (std::size_t k = 0; k < static_cast<std::size_t>(nP); ++k) sa[at + stride * k] = values[k];
    }
  }
}

}  // namespace kavrimo
