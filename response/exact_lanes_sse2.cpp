// The exact kernels' lanes on SSE2: two (period, damping ratio) pairs per
// vector. Compiled with -msse2 and called only when the CPU runs SSE2.
#include "exact_lanes.h"

#if KAVRIMO_LANES
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace kavrimo::detail {
namespace {

// Provides the 128-bit operations and the exact_sse2::runLanes entry point for the sample loop in
// exact_loop-inl.h, which reaches the hardware through this struct alone. runLanes passes the
// block on, and the loop loads constants, steps the state and stores peaks two lanes at a time.
struct Sse2Ops {
  using V = __m128d;
  using Mask = __m128d;
  static constexpr int kWidth = exact_sse2::kWidth;
  static V load(const double* p) { return _mm_loadu_pd(p); }
  static void store(double* p, V x) { _mm_storeu_pd(p, x); }
  static V broadcast(const double* p) { return _mm_load1_pd(p); }
  static V set1(double x) { return _mm_set1_pd(x); }
  static V add(V a, V b) { return _mm_add_pd(a, b); }
  static V sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V div(V a, V b) { return _mm_div_pd(a, b); }
  static V sqrt(V a) { return _mm_sqrt_pd(a); }
  static V abs(V a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
  static V copySign(V a, V b) {
    const V sign = _mm_set1_pd(-0.0);
    return _mm_or_pd(_mm_andnot_pd(sign, a), _mm_and_pd(sign, b));
  }
  // Operand order matters: b is returned when either is NaN, so a NaN sample leaves the peak
  // standing and the clamp takes a NaN root to 0.
  static V maxFirst(V a, V b) { return _mm_max_pd(a, b); }
  static V minFirst(V a, V b) { return _mm_min_pd(a, b); }
  static Mask greater(V a, V b) { return _mm_cmpgt_pd(a, b); }
  static Mask anyOf(Mask a, Mask b, Mask c) { return _mm_or_pd(_mm_or_pd(a, b), c); }
  static bool any(Mask m) { return _mm_movemask_pd(m) != 0; }
  // A false lane becomes +0, which can never raise a peak.
  static V select(Mask m, V a) { return _mm_and_pd(m, a); }
};

#include "exact_loop-inl.h"

}  // namespace

void exact_sse2::runLanes(const double record[], std::int32_t n, PeakSampling sampling,
                          const ExactLaneConstants& lanes, std::int32_t count, ExactLanePeaks& peaks) {
  // The count is rounded up to whole vectors: 5 gives (5 + 1) / 2 = 3, so lanes 0 to 5 are loaded
  // and stored.
  exactBlock<Sse2Ops, exact_sse2::kGroups, exact_sse2::kBetweenGroups>(record, n, sampling, lanes, count, peaks);
}

}  // namespace kavrimo::detail
#endif
