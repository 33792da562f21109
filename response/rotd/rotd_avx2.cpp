// RotD's history loop and octagon filter on AVX2: two oscillators per
// vector, and the filter four samples or edges at a time. Compiled with -mavx2 (never FMA) and called only when the CPU runs
// AVX2.
#include "rotd/lanes.h"

#if KAVRIMO_LANES
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kavrimo::detail {
namespace {

#include "simd/avx2_ops-inl.h"
#include "common/exact_step-inl.h"
#include "rotd/filter-inl.h"
#include "rotd/histories-inl.h"

static_assert(Avx2Ops::kWidth == 2 * rotd_avx2::kOscillators);

}  // namespace

void rotd_avx2::histories(const double loads[], std::int32_t n, const StepConstants oscillators[],
                          Candidates out[]) {
  historiesWithCandidates<Avx2Ops>(loads, n, oscillators, out);
}

void rotd_avx2::candidatePeaks(Candidates& c, double peaks[]) { detail::candidatePeaks<Avx2Ops>(c, peaks); }

TrajectoryExtremes rotd_avx2::extremes(const double a[], const double b[], std::int32_t n) {
  return findExtremes<Avx2Ops>(a, b, n);
}

std::int32_t rotd_avx2::filter(const double a[], const double b[], std::int32_t n,
                               const TrajectoryExtremes& extremes, double peaks[], double scratch[]) {
  return filterGivenExtremes<Avx2Ops>(a, b, n, extremes, peaks, scratch);
}

}  // namespace kavrimo::detail
#endif
