// RotD: its table of levels, the spectra pair by pair (the histories of both
// components, their rotated peaks and the percentiles over the angles), and
// the public entries.
#include "rotd_spectra.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/history.h"
#include "rotd.h"
#include "rotd/lanes.h"
#include "rotd_lanes.h"

namespace kavrimo {
namespace detail {

void noteBlockExtremes(const double hi[2], const double lo[2], const double hiSum[2],
                       const double loSum[2], const double hiDifference[2], std::int32_t start,
                       bool first, TrajectoryExtremes& t) {
  // Projections x, x + y, y, y - x.
  const double hiNow[4] = {hi[0], hiSum[0], hi[1], hiDifference[0]};
  const double loNow[4] = {lo[0], loSum[0], lo[1], -hiDifference[1]};
  for (int j = 0; j < 4; ++j) {
    if (first || hiNow[j] > t.hi[j]) {
      t.hi[j] = hiNow[j];
      t.hiFrom[j] = start;
    }
    if (first || loNow[j] < t.lo[j]) {
      t.lo[j] = loNow[j];
      t.loFrom[j] = start;
    }
  }
}

namespace {

// What RotD runs at one level: the histories of `oscillators` oscillators
// per pass with their extremes (null: exactHistoryPair's, the extremes found
// afterwards), and the octagon filter.
struct RotdLevel {
  HistoriesKernel histories;
  std::int32_t oscillators;
  ExtremesKernel extremes;
  FilterKernel filter;
};

constexpr RotdLevel kScalar{nullptr, 1, rotd_scalar::extremes, rotd_scalar::filter};
#if KAVRIMO_LANES
constexpr RotdLevel kSse2{rotd_sse2::histories, rotd_sse2::kOscillators, rotd_sse2::extremes, rotd_sse2::filter};
constexpr RotdLevel kAvx2{rotd_avx2::histories, rotd_avx2::kOscillators, rotd_avx2::extremes, rotd_avx2::filter};
#else
constexpr RotdLevel kSse2 = kScalar;
constexpr RotdLevel kAvx2 = kScalar;
#endif

// AVX2+FMA runs AVX2's kernels: they have no division to gain from FMA.
constexpr RotdLevel kLevels[kSimdLevelCount] = {kScalar, kSse2, kAvx2, kAvx2};

const RotdLevel& levelOf(SimdLevel level) { return kLevels[static_cast<std::int32_t>(level)]; }

// Most oscillators that one pass of the histories runs.
constexpr std::int32_t kMaxOscillators = 2;
static_assert(kSse2.oscillators <= kMaxOscillators && kAvx2.oscillators <= kMaxOscillators);

// The percentiles of one trajectory pair's rotated peaks into out[stride k].
void storePercentiles(const double peaks[], const double percentiles[], std::int32_t nP,
                      double values[], double out[], std::size_t stride) {
  rotdPercentiles(peaks, percentiles, nP, values);
  for (std::size_t k = 0; k < static_cast<std::size_t>(nP); ++k) out[stride * k] = values[k];
}

}  // namespace

std::int32_t rotatedPeaksGivenExtremesAtLevel(SimdLevel level, const double a[], const double b[],
                                              std::int32_t n, const TrajectoryExtremes& extremes,
                                              double peaks[], double scratch[]) {
  return levelOf(level).filter(a, b, n, extremes, peaks, scratch);
}

std::int32_t rotatedPeaksAtLevel(SimdLevel level, const double a[], const double b[], std::int32_t n,
                                 double peaks[], double scratch[]) {
  if (n <= 0) {
    std::fill(peaks, peaks + kRotationAngles, 0.0);
    return 0;
  }
  const RotdLevel& lv = levelOf(level);
  return lv.filter(a, b, n, lv.extremes(a, b, n), peaks, scratch);
}

void rotdSpectraAtLevel(SimdLevel level, const double a[], const double b[], std::int32_t n, double h,
                        const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                        const double percentiles[], std::int32_t nP, double psa[], double sa[],
                        double angle[], double scratch[]) {
  if (nT <= 0 || nZ <= 0 || nP <= 0) return;
  const RotdLevel& lv = levelOf(level);
  const std::size_t samples = n < 0 ? 0 : static_cast<std::size_t>(n);
  // Four histories for each of up to two oscillators, the survivors, the
  // percentiles' values.
  RotdHistories run[kMaxOscillators];
  for (std::size_t k = 0; k < kMaxOscillators; ++k)
    run[k] = {scratch + (4 * k) * samples, scratch + (4 * k + 1) * samples,
              scratch + (4 * k + 2) * samples, scratch + (4 * k + 3) * samples, {}, {}};
  double* const survivors = scratch + 4 * kMaxOscillators * samples;  // 2n
  double* const values = survivors + 2 * samples;                     // nP
  const std::size_t stride = static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ);
  double peaks[kRotationAngles];
  // The percentiles of period i's two trajectory pairs, from the extremes
  // found with the histories or by the filter's first pass.
  const auto finish = [&](std::int32_t i, std::int32_t j, const RotdHistories& r, bool extremes) {
    const std::size_t at =
        static_cast<std::size_t>(i) + static_cast<std::size_t>(nT) * static_cast<std::size_t>(j);
    if (extremes)
      rotatedPeaksGivenExtremesAtLevel(level, r.pseudoA, r.pseudoB, n, r.pseudoExtremes, peaks, survivors);
    else
      rotatedPeaksAtLevel(level, r.pseudoA, r.pseudoB, n, peaks, survivors);
    storePercentiles(peaks, percentiles, nP, values, psa + at, stride);
    const bool rigid = !(periods[i] > 0.0);
    if (angle != nullptr && !rigid) angle[at] = rotdMaximumAngle(peaks);
    if (extremes)
      rotatedPeaksGivenExtremesAtLevel(level, r.absA, r.absB, n, r.absExtremes, peaks, survivors);
    else
      rotatedPeaksAtLevel(level, r.absA, r.absB, n, peaks, survivors);
    storePercentiles(peaks, percentiles, nP, values, sa + at, stride);
    // A zero period's psa is 0 at every angle: its direction is the ground's.
    if (angle != nullptr && rigid) angle[at] = rotdMaximumAngle(peaks);
  };
  for (std::int32_t j = 0; j < nZ; ++j) {
    for (std::int32_t i = 0; i < nT; ++i) {
      if (n > 0 && periods[i] > 0.0 && lv.histories != nullptr) {
        // Up to lv.oscillators nonzero periods in a row per pass; a pass
        // short of them runs copies of its last, whose histories are not used.
        StepConstants oscillators[kMaxOscillators];
        std::int32_t count = 0;
        while (count < lv.oscillators && i + count < nT && periods[i + count] > 0.0) {
          oscillators[count] = stepConstants(h, periods[i + count], zetas[j]);
          ++count;
        }
        for (std::int32_t k = count; k < lv.oscillators; ++k) oscillators[k] = oscillators[count - 1];
        lv.histories(a, b, n, oscillators, run);
        for (std::int32_t k = 0; k < count; ++k) finish(i + k, j, run[k], true);
        i += count - 1;
        continue;
      }
      historyPair(a, b, n, h, periods[i], zetas[j], run[0].pseudoA, run[0].absA, run[0].pseudoB, run[0].absB);
      finish(i, j, run[0], false);
    }
  }
}

}  // namespace detail

std::int32_t rotatedPeaks(const double a[], const double b[], std::int32_t n, double peaks[],
                          double scratch[]) {
  return detail::rotatedPeaksAtLevel(detail::callLevel(static_cast<double>(n), detail::kRotdTopLevel), a, b, n,
                                     peaks, scratch);
}

std::int32_t rotatedPeaksGivenExtremes(const double a[], const double b[], std::int32_t n,
                                       const TrajectoryExtremes& extremes, double peaks[],
                                       double scratch[]) {
  return detail::rotatedPeaksGivenExtremesAtLevel(detail::callLevel(static_cast<double>(n), detail::kRotdTopLevel),
                                                  a, b, n, extremes, peaks, scratch);
}

void rotdSpectra(const double a[], const double b[], std::int32_t n, double h,
                 const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                 const double percentiles[], std::int32_t nP, double psa[], double sa[],
                 double angle[], double scratch[]) {
  // In double: the product of three counts can exceed any integer type.
  const double steps = static_cast<double>(n) * nT * nZ;
  detail::rotdSpectraAtLevel(detail::callLevel(steps, detail::kRotdTopLevel), a, b, n, h, periods, nT, zetas, nZ,
                             percentiles, nP, psa, sa, angle, scratch);
}

}  // namespace kavrimo
