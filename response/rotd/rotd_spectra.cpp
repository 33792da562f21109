// RotD spectra pair by pair: the histories of both components, their rotated
// peaks and the percentiles over the angles, at any level of rotd/rotd.cpp's
// table.
#include "rotd_spectra.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/history.h"
#include "rotd.h"
#include "rotd/lanes.h"
#include "rotd/levels.h"

namespace kavrimo {
namespace detail {

namespace {

// The scratch holds the candidates of every trajectory of a pass (2n each),
// the loads (2n) and the percentiles.
static_assert(rotdSpectraScratch(1, 0) == 4 * kRotdMaxOscillators + 2);

// The percentiles of one trajectory pair's rotated peaks into out[stride k].
void storePercentiles(const double peaks[], const double percentiles[], std::int32_t nP,
                      double values[], double out[], std::size_t stride) {
  rotdPercentiles(peaks, percentiles, nP, values);
  for (std::size_t k = 0; k < static_cast<std::size_t>(nP); ++k) out[stride * k] = values[k];
}

}  // namespace

void rotdSpectraAtLevel(SimdLevel level, const double a[], const double b[], std::int32_t n, double h,
                        const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                        const double percentiles[], std::int32_t nP, double psa[], double sa[],
                        double angle[], double scratch[]) {
  rotdSpectraAtLevel(level, a, b, n, h, periods, nT, zetas, nZ, percentiles, nP, psa, sa, angle, nullptr,
                     scratch);
}

void rotdSpectraAtLevel(SimdLevel level, const double a[], const double b[], std::int32_t n, double h,
                        const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                        const double percentiles[], std::int32_t nP, double psa[], double sa[],
                        double angle[], double anglePeaks[], double scratch[]) {
  if (nT <= 0 || nZ <= 0 || nP <= 0) return;
  const RotdLevel& lv = rotdLevel(level);
  const std::size_t samples = n < 0 ? 0 : static_cast<std::size_t>(n);
  // The candidates of each of up to four oscillators' two trajectories (2n
  // each), or one oscillator's four histories and the filter's 2n survivors;
  // the loads of the history loops (2n); the percentiles' values.
  Candidates run[2 * kRotdMaxOscillators];
  for (std::size_t t = 0; t < 2 * kRotdMaxOscillators; ++t) run[t].points = scratch + 2 * t * samples;
  double* const loads = scratch + 4 * kRotdMaxOscillators * samples;
  double* const pseudoA = scratch;
  double* const pseudoB = scratch + samples;
  double* const absA = scratch + 2 * samples;
  double* const absB = scratch + 3 * samples;
  double* const survivors = scratch + 4 * samples;                 // 2n
  double* const values = loads + 2 * samples;  // nP
  const std::size_t stride = static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ);
  double peaks[kRotationAngles];
  // Pair (i, j)'s percentiles and direction from the peaks of its two
  // trajectories (its pseudo acceleration's in peaks, then its absolute
  // acceleration's, by absPeaks into peaks).
  const auto finish = [&](std::int32_t i, std::int32_t j, const auto& absPeaks) {
    const std::size_t at =
        static_cast<std::size_t>(i) + static_cast<std::size_t>(nT) * static_cast<std::size_t>(j);
    storePercentiles(peaks, percentiles, nP, values, psa + at, stride);
    const auto storePeaks = [&] {
      if (anglePeaks != nullptr)
        for (std::size_t d = 0; d < static_cast<std::size_t>(kRotationAngles); ++d)
          anglePeaks[at + stride * d] = peaks[d];
    };
    const bool rigid = !(periods[i] > 0.0);
    if (!rigid) {
      if (angle != nullptr) angle[at] = rotdMaximumAngle(peaks);
      storePeaks();
    }
    absPeaks();
    storePercentiles(peaks, percentiles, nP, values, sa + at, stride);
    // A zero period's psa is 0 at every angle: its direction and its peaks
    // at every angle are the ground's.
    if (rigid) {
      if (angle != nullptr) angle[at] = rotdMaximumAngle(peaks);
      storePeaks();
    }
  };
  if (lv.histories != nullptr) {
    for (std::size_t i = 0; i < samples; ++i) {
      loads[2 * i] = -0.0 - a[i];
      loads[2 * i + 1] = -0.0 - b[i];
    }
  }
  for (std::int32_t j = 0; j < nZ; ++j) {
    for (std::int32_t i = 0; i < nT; ++i) {
      if (n > 0 && periods[i] > 0.0 && lv.histories != nullptr) {
        // Up to lv.oscillators nonzero periods in a row per pass; a pass
        // short of them runs copies of its last, whose candidates are not used.
        StepConstants oscillators[kRotdMaxOscillators];
        std::int32_t count = 0;
        while (count < lv.oscillators && i + count < nT && periods[i + count] > 0.0) {
          oscillators[count] = stepConstants(h, periods[i + count], zetas[j]);
          ++count;
        }
        for (std::int32_t k = count; k < lv.oscillators; ++k) oscillators[k] = oscillators[count - 1];
        lv.histories(loads, n, oscillators, run);
        for (std::int32_t k = 0; k < count; ++k) {
          lv.candidatePeaks(run[2 * k], peaks);
          finish(i + k, j, [&] { lv.candidatePeaks(run[2 * k + 1], peaks); });
        }
        i += count - 1;
        continue;
      }
      historyPair(a, b, n, h, periods[i], zetas[j], pseudoA, absA, pseudoB, absB);
      rotatedPeaksAtLevel(level, pseudoA, pseudoB, n, peaks, survivors);
      finish(i, j, [&] { rotatedPeaksAtLevel(level, absA, absB, n, peaks, survivors); });
    }
  }
}

}  // namespace detail

void rotdSpectra(const double a[], const double b[], std::int32_t n, double h,
                 const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                 const double percentiles[], std::int32_t nP, double psa[], double sa[],
                 double angle[], double scratch[]) {
  // In double: the product of three counts can exceed any integer type.
  const double steps = static_cast<double>(n) * nT * nZ;
  detail::rotdSpectraAtLevel(detail::callLevel(steps, detail::kRotdTopLevel), a, b, n, h, periods, nT, zetas, nZ,
                             percentiles, nP, psa, sa, angle, nullptr, scratch);
}

void rotdSpectra(const double a[], const double b[], std::int32_t n, double h, const double periods[],
                 std::int32_t nT, const double zetas[], std::int32_t nZ, const double percentiles[],
                 std::int32_t nP, double psa[], double sa[], double angle[], double anglePeaks[],
                 double scratch[]) {
  const double steps = static_cast<double>(n) * nT * nZ;
  detail::rotdSpectraAtLevel(detail::callLevel(steps, detail::kRotdTopLevel), a, b, n, h, periods, nT, zetas, nZ,
                             percentiles, nP, psa, sa, angle, anglePeaks, scratch);
}

}  // namespace kavrimo
