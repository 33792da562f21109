// The lanes of the sweep on AVX2: four periods per vector. Compiled with
// -mavx2 (never FMA) and called only when the CPU runs AVX2.
#include "sweep.h"

#if KAVRIMO_LANES
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace kavrimo::detail {
namespace {

struct Avx2Ops {
  using V = __m256d;
  static constexpr int kWidth = avx2::kWidth;
  static V load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, V x) { _mm256_storeu_pd(p, x); }
  static V broadcast(const double* p) { return _mm256_broadcast_sd(p); }
  static V set1(double x) { return _mm256_set1_pd(x); }
  static V add(V a, V b) { return _mm256_add_pd(a, b); }
  static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V div(V a, V b) { return _mm256_div_pd(a, b); }
  static V bitAndNot(V a, V b) { return _mm256_andnot_pd(a, b); }
  static V maxFirst(V a, V b) { return _mm256_max_pd(a, b); }
};

#include "lane_loop.h"

}  // namespace

void avx2::runLanes(const double record[], std::int32_t n, const LaneConstants& lanes,
                    std::int32_t count, LanePeaks& peaks) {
  runBlock<Avx2Ops, avx2::kGroups>(record, n, lanes, count, peaks);
}

}  // namespace kavrimo::detail
#endif
