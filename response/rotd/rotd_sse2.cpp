// RotD's history loop and octagon filter on SSE2: one oscillator per vector
// (its two components), and the filter two samples or edges at a time. Compiled with -msse2 and called only when the
// CPU runs SSE2.
#include "rotd/lanes.h"

#if KAVRIMO_LANES
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kavrimo::detail {
namespace {

#include "simd/sse2_ops-inl.h"
#include "common/exact_step-inl.h"
#include "rotd/filter-inl.h"
#include "rotd/histories-inl.h"

static_assert(Sse2Ops::kWidth == 2 * rotd_sse2::kOscillators);

}  // namespace

void rotd_sse2::histories(const double loads[], std::int32_t n, const StepConstants oscillators[],
                          Candidates out[]) {
  historiesWithCandidates<Sse2Ops>(loads, n, oscillators, out);
}

void rotd_sse2::candidatePeaks(Candidates& c, double peaks[]) { detail::candidatePeaks<Sse2Ops>(c, peaks); }

TrajectoryExtremes rotd_sse2::extremes(const double a[], const double b[], std::int32_t n) {
  return findExtremes<Sse2Ops>(a, b, n);
}

std::int32_t rotd_sse2::filter(const double a[], const double b[], std::int32_t n,
                               const TrajectoryExtremes& extremes, double peaks[], double scratch[]) {
  return filterGivenExtremes<Sse2Ops>(a, b, n, extremes, peaks, scratch);
}

}  // namespace kavrimo::detail
#endif
