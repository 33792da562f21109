// RotD spectra: the histories of both components, their rotated peaks and
// the percentiles over the angles, pair by pair.
#include "rotd_spectra.h"

#include "exact.h"
#include "exact_lanes.h"
#include "rotd.h"
#include "rotd_lanes.h"
#include "sweep.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

// SSE2 is part of every x86-64 CPU (GCC and Clang say so with __SSE2__,
// MSVC with _M_X64).
#if defined(__SSE2__) || defined(_M_X64)
#define KAVRIMO_ROTD_SSE2 1
#include <emmintrin.h>
#endif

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

}  // namespace detail

namespace {

using detail::RotdHistories;

#if defined(KAVRIMO_ROTD_SSE2)

// A block's running extremes of one trajectory (see noteBlockExtremes).
struct RunningExtremes {
  __m128d hi, lo, hiSum, loSum, hiDifference;
};

RunningExtremes startExtremes() {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const __m128d inf = _mm_set1_pd(kInfinity), minusInf = _mm_set1_pd(-kInfinity);
  return {minusInf, inf, minusInf, inf, minusInf};
}

inline void include(RunningExtremes& e, __m128d v) {
  const __m128d swapped = _mm_shuffle_pd(v, v, 1);
  const __m128d sum = _mm_add_pd(v, swapped);
  const __m128d difference = _mm_sub_pd(swapped, v);
  e.hi = _mm_max_pd(v, e.hi);
  e.lo = _mm_min_pd(v, e.lo);
  e.hiSum = _mm_max_pd(sum, e.hiSum);
  e.loSum = _mm_min_pd(sum, e.loSum);
  e.hiDifference = _mm_max_pd(difference, e.hiDifference);
}

void note(const RunningExtremes& e, std::int32_t start, TrajectoryExtremes& t) {
  double hi[2], lo[2], hiSum[2], loSum[2], hiDifference[2];
  _mm_storeu_pd(hi, e.hi);
  _mm_storeu_pd(lo, e.lo);
  _mm_storeu_pd(hiSum, e.hiSum);
  _mm_storeu_pd(loSum, e.loSum);
  _mm_storeu_pd(hiDifference, e.hiDifference);
  detail::noteBlockExtremes(hi, lo, hiSum, loSum, hiDifference, start, start == 0, t);
}

// exactHistoryPair's recurrences (n >= 1; run constants from
// historyConstants) with both components in one vector, component 1 in the
// low lane: the same operations, so the same bits; the extremes of both
// trajectories found on the way, while the data are at hand.
void historiesWithExtremes(const double a[], const double b[], std::int32_t n,
                           const detail::ExactLaneConstants& lane, RotdHistories& out) {
  const __m128d p11 = _mm_set1_pd(lane.p11[0]), p12 = _mm_set1_pd(lane.p12[0]);
  const __m128d p21 = _mm_set1_pd(lane.p21[0]), p22 = _mm_set1_pd(lane.p22[0]);
  const __m128d qa1 = _mm_set1_pd(lane.qa1[0]), qa2 = _mm_set1_pd(lane.qa2[0]);
  const __m128d qb1 = _mm_set1_pd(lane.qb1[0]), qb2 = _mm_set1_pd(lane.qb2[0]);
  const __m128d twoZeta = _mm_set1_pd(lane.twoZeta[0]);
  const __m128d negativeZero = _mm_set1_pd(-0.0);
  __m128d y1 = _mm_setzero_pd(), y2 = _mm_setzero_pd(), pPrev = _mm_setzero_pd();
  for (std::int32_t start = 0; start < n; start += detail::kRotdExtremesBlock) {
    const std::int32_t end = std::min(n, start + detail::kRotdExtremesBlock);
    RunningExtremes pseudo = startExtremes(), absolute = startExtremes();
    for (std::int32_t i = start; i < end; ++i) {
      const __m128d p = _mm_sub_pd(negativeZero, _mm_set_pd(b[i], a[i]));
      const __m128d n1 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(p11, y1), _mm_mul_pd(p12, y2)),
                                    _mm_add_pd(_mm_mul_pd(qa1, pPrev), _mm_mul_pd(qb1, p)));
      const __m128d n2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(p21, y1), _mm_mul_pd(p22, y2)),
                                    _mm_add_pd(_mm_mul_pd(qa2, pPrev), _mm_mul_pd(qb2, p)));
      y1 = n1;
      y2 = n2;
      // The absolute acceleration -(y1 + 2 zeta y2), negated by its sign bit.
      const __m128d acceleration = _mm_xor_pd(_mm_add_pd(y1, _mm_mul_pd(twoZeta, y2)), negativeZero);
      _mm_storel_pd(out.pseudoA + i, y1);
      _mm_storeh_pd(out.pseudoB + i, y1);
      _mm_storel_pd(out.absA + i, acceleration);
      _mm_storeh_pd(out.absB + i, acceleration);
      include(pseudo, y1);
      include(absolute, acceleration);
      pPrev = p;
    }
    note(pseudo, start, out.pseudoExtremes);
    note(absolute, start, out.absExtremes);
  }
}

#endif

// The percentiles of one trajectory pair's rotated peaks into out[stride k].
void storePercentiles(const double peaks[], const double percentiles[], std::int32_t nP,
                      double values[], double out[], std::size_t stride) {
  rotdPercentiles(peaks, percentiles, nP, values);
  for (std::size_t k = 0; k < static_cast<std::size_t>(nP); ++k) out[stride * k] = values[k];
}

// Runs below this many samples x pairs (some 0.2 ms of work) do not ask the
// CPU for its level (cpuid costs about 1 us on a virtual machine).
constexpr std::int64_t kWorkWorthAsking = 10000;

}  // namespace

void rotdSpectra(const double a[], const double b[], std::int32_t n, double h,
                 const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                 const double percentiles[], std::int32_t nP, double psa[], double sa[],
                 double scratch[]) {
  if (nT <= 0 || nZ <= 0 || nP <= 0) return;
  const std::size_t samples = n < 0 ? 0 : static_cast<std::size_t>(n);
  // Four histories for each of up to two oscillators, the survivors, the
  // percentiles' values.
  RotdHistories run[2];
  for (std::size_t k = 0; k < 2; ++k)
    run[k] = {scratch + (4 * k) * samples, scratch + (4 * k + 1) * samples,
              scratch + (4 * k + 2) * samples, scratch + (4 * k + 3) * samples, {}, {}};
  double* const survivors = scratch + 8 * samples;  // 2n
  double* const values = survivors + 2 * samples;   // nP
  const std::size_t stride = static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ);
  [[maybe_unused]] const bool avx2 = std::int64_t{n} * nT * nZ >= kWorkWorthAsking &&
                                     detail::bestLevel() >= detail::SimdLevel::avx2;
  double peaks[kRotationAngles];
  // The percentiles of period i's two trajectory pairs.
  const auto finish = [&](std::int32_t i, std::int32_t j, const RotdHistories& r, bool extremes) {
    const std::size_t at =
        static_cast<std::size_t>(i) + static_cast<std::size_t>(nT) * static_cast<std::size_t>(j);
    if (extremes)
      rotatedPeaksGivenExtremes(r.pseudoA, r.pseudoB, n, r.pseudoExtremes, peaks, survivors);
    else
      rotatedPeaks(r.pseudoA, r.pseudoB, n, peaks, survivors);
    storePercentiles(peaks, percentiles, nP, values, psa + at, stride);
    if (extremes)
      rotatedPeaksGivenExtremes(r.absA, r.absB, n, r.absExtremes, peaks, survivors);
    else
      rotatedPeaks(r.absA, r.absB, n, peaks, survivors);
    storePercentiles(peaks, percentiles, nP, values, sa + at, stride);
  };
  for (std::int32_t j = 0; j < nZ; ++j) {
    for (std::int32_t i = 0; i < nT; ++i) {
      if (n > 0 && periods[i] > 0.0) {
        detail::ExactLaneConstants constants[2];
        detail::historyConstants(h, periods[i], zetas[j], constants[0]);
#if KAVRIMO_LANES
        // Two oscillators per AVX2 vector where two periods in a row are nonzero.
        if (avx2 && i + 1 < nT && periods[i + 1] > 0.0) {
          detail::historyConstants(h, periods[i + 1], zetas[j], constants[1]);
          detail::rotd_avx2::historiesWithExtremes(a, b, n, constants[0], constants[1], run);
          finish(i, j, run[0], true);
          finish(i + 1, j, run[1], true);
          ++i;
          continue;
        }
#endif
#if defined(KAVRIMO_ROTD_SSE2)
        historiesWithExtremes(a, b, n, constants[0], run[0]);
        finish(i, j, run[0], true);
        continue;
#endif
      }
      exactHistoryPair(a, b, n, h, periods[i], zetas[j], run[0].pseudoA, run[0].absA,
                       run[0].pseudoB, run[0].absB);
      finish(i, j, run[0], false);
    }
  }
}

}  // namespace kavrimo
