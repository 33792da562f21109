// RotD's history loop and octagon filter on AVX-512: four oscillators per
// vector, and the filter eight samples or edges at a time. Compiled with
// -mavx512f -mavx512dq (no FMA contraction: -ffp-contract=off) and called
// only when the CPU runs AVX-512.
#include "rotd/lanes.h"

#if KAVRIMO_LANES
#include "simd/avx512_intrinsics.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kavrimo::detail {
namespace {

#include "simd/avx512_ops-inl.h"
#include "common/exact_step-inl.h"
#include "rotd/filter-inl.h"
#include "rotd/histories-inl.h"

static_assert(Avx512Ops::kWidth == 2 * rotd_avx512::kOscillators);

}  // namespace

void rotd_avx512::histories(const double loads[], std::int32_t n, const StepConstants oscillators[],
                          Candidates out[]) {
  historiesWithCandidates<Avx512Ops>(loads, n, oscillators, out);
}

void rotd_avx512::candidatePeaks(Candidates& c, double peaks[]) { detail::candidatePeaks<Avx512Ops>(c, peaks); }

TrajectoryExtremes rotd_avx512::extremes(const double a[], const double b[], std::int32_t n) {
  return findExtremes<Avx512Ops>(a, b, n);
}

std::int32_t rotd_avx512::filter(const double a[], const double b[], std::int32_t n,
                               const TrajectoryExtremes& extremes, double peaks[], double scratch[]) {
  return filterGivenExtremes<Avx512Ops>(a, b, n, extremes, peaks, scratch);
}

}  // namespace kavrimo::detail
#endif
