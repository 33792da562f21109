// The lanes of the sweep on SSE2: two periods per vector. Compiled with
// -msse2 and called only when the CPU runs SSE2.
#include "sweep.h"

#if KAVRIMO_LANES
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace kavrimo::detail {
namespace {

struct Sse2Ops {
  using V = __m128d;
  static constexpr int kWidth = sse2::kWidth;
  static V load(const double* p) { return _mm_loadu_pd(p); }
  static void store(double* p, V x) { _mm_storeu_pd(p, x); }
  static V broadcast(const double* p) { return _mm_load1_pd(p); }
  static V set1(double x) { return _mm_set1_pd(x); }
  static V add(V a, V b) { return _mm_add_pd(a, b); }
  static V sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V div(V a, V b) { return _mm_div_pd(a, b); }
  static V bitAndNot(V a, V b) { return _mm_andnot_pd(a, b); }
  static V maxFirst(V a, V b) { return _mm_max_pd(a, b); }
};

#include "lane_loop-inl.h"

}  // namespace

void sse2::runLanes(const double record[], std::int32_t n, const LaneConstants& lanes,
                    std::int32_t count, LanePeaks& peaks) {
  runBlock<Sse2Ops, sse2::kGroups>(record, n, lanes, count, peaks);
}

}  // namespace kavrimo::detail
#endif
