// RotD spectra: the histories of both components, their rotated peaks and
// the percentiles over the angles, pair by pair.
#include "rotd_spectra.h"

#include "exact.h"
#include "exact_lanes.h"
#include "rotd.h"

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
namespace {

#if defined(KAVRIMO_ROTD_SSE2)

// Samples per block of the extremes' search: each extreme is looked for
// from the start of the first block that reaches it.
constexpr std::int32_t kExtremesBlock = 256;

// The running extremes of one trajectory, its point v = (x, y) in one
// vector: the largest and smallest of v (x and y), of v + swap(v) (x + y in
// both lanes, the sum being commutative) and the largest of swap(v) - v
// (y - x, and x - y = -(y - x) exactly, whose largest is minus the smallest
// of y - x).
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

// Takes the running extremes into t, noting the block start where one grew.
void noteBlock(const RunningExtremes& e, std::int32_t start, TrajectoryExtremes& t, bool first) {
  double hi[2], lo[2], hiSum[2], loSum[2], hiDifference[2];
  _mm_storeu_pd(hi, e.hi);
  _mm_storeu_pd(lo, e.lo);
  _mm_storeu_pd(hiSum, e.hiSum);
  _mm_storeu_pd(loSum, e.loSum);
  _mm_storeu_pd(hiDifference, e.hiDifference);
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

// exactHistoryPair's recurrences (period > 0, n >= 1) packed in one vector,
// component 1 in the low lane: the same operations, so the same bits; the
// extremes of both trajectories found on the way, while the data are at
// hand. (The loop is bound by its operations' throughput: running two
// oscillators in it gains nothing.)
void historiesWithExtremes(const double a[], const double b[], std::int32_t n, double h,
                           double period, double zeta, double pseudoA[], double absA[],
                           double pseudoB[], double absB[], TrajectoryExtremes& pseudoExtremes,
                           TrajectoryExtremes& absExtremes) {
  detail::ExactLaneConstants lane;
  detail::historyConstants(h, period, zeta, lane);
  const __m128d p11 = _mm_set1_pd(lane.p11[0]), p12 = _mm_set1_pd(lane.p12[0]);
  const __m128d p21 = _mm_set1_pd(lane.p21[0]), p22 = _mm_set1_pd(lane.p22[0]);
  const __m128d qa1 = _mm_set1_pd(lane.qa1[0]), qa2 = _mm_set1_pd(lane.qa2[0]);
  const __m128d qb1 = _mm_set1_pd(lane.qb1[0]), qb2 = _mm_set1_pd(lane.qb2[0]);
  const __m128d twoZeta = _mm_set1_pd(lane.twoZeta[0]);
  const __m128d negativeZero = _mm_set1_pd(-0.0);
  __m128d y1 = _mm_setzero_pd(), y2 = _mm_setzero_pd(), pPrev = _mm_setzero_pd();
  for (std::int32_t start = 0; start < n; start += kExtremesBlock) {
    const std::int32_t end = std::min(n, start + kExtremesBlock);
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
      _mm_storel_pd(pseudoA + i, y1);
      _mm_storeh_pd(pseudoB + i, y1);
      _mm_storel_pd(absA + i, acceleration);
      _mm_storeh_pd(absB + i, acceleration);
      include(pseudo, y1);
      include(absolute, acceleration);
      pPrev = p;
    }
    noteBlock(pseudo, start, pseudoExtremes, start == 0);
    noteBlock(absolute, start, absExtremes, start == 0);
  }
}

#endif

// The percentiles of one trajectory pair's rotated peaks into out[stride k].
void storePercentiles(const double peaks[], const double percentiles[], std::int32_t nP,
                      double values[], double out[], std::size_t stride) {
  rotdPercentiles(peaks, percentiles, nP, values);
  for (std::size_t k = 0; k < static_cast<std::size_t>(nP); ++k) out[stride * k] = values[k];
}

}  // namespace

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
  double* const survivors = absB + samples;        // 2n
  double* const values = survivors + 2 * samples;  // nP
  const std::size_t stride = static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ);
  double peaks[kRotationAngles];
  for (std::int32_t j = 0; j < nZ; ++j) {
    for (std::int32_t i = 0; i < nT; ++i) {
      const std::size_t at =
          static_cast<std::size_t>(i) + static_cast<std::size_t>(nT) * static_cast<std::size_t>(j);
#if defined(KAVRIMO_ROTD_SSE2)
      if (n > 0 && periods[i] > 0.0) {
        TrajectoryExtremes pseudoExtremes, absExtremes;
        historiesWithExtremes(a, b, n, h, periods[i], zetas[j], pseudoA, absA, pseudoB, absB,
                              pseudoExtremes, absExtremes);
        rotatedPeaksGivenExtremes(pseudoA, pseudoB, n, pseudoExtremes, peaks, survivors);
        storePercentiles(peaks, percentiles, nP, values, psa + at, stride);
        rotatedPeaksGivenExtremes(absA, absB, n, absExtremes, peaks, survivors);
        storePercentiles(peaks, percentiles, nP, values, sa + at, stride);
        continue;
      }
#endif
      exactHistoryPair(a, b, n, h, periods[i], zetas[j], pseudoA, absA, pseudoB, absB);
      rotatedPeaks(pseudoA, pseudoB, n, peaks, survivors);
      storePercentiles(peaks, percentiles, nP, values, psa + at, stride);
      rotatedPeaks(absA, absB, n, peaks, survivors);
      storePercentiles(peaks, percentiles, nP, values, sa + at, stride);
    }
  }
}

}  // namespace kavrimo
