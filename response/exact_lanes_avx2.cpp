// The exact kernels' lanes on AVX2: four (period, damping ratio) pairs per
// vector. Compiled with -mavx2 (never FMA) and called only when the CPU runs
// AVX2.
#include "exact_lanes.h"

#if KAVRIMO_LANES
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace kavrimo::detail {
namespace {

// Supplies the 256-bit operations from which exact_loop-inl.h builds the sample loop, then
// instantiates that loop behind exact_avx2::runLanes. The struct has to precede the include, and
// both stay in the anonymous namespace so that this instantiation is private to the file. Multiply
// and add remain separate operations, so each rounds as on the other levels.
struct Avx2Ops {
  using V = __m256d;
  using Mask = __m256d;
  static constexpr int kWidth = exact_avx2::kWidth;
  static V load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, V x) { _mm256_storeu_pd(p, x); }
  static V broadcast(const double* p) { return _mm256_broadcast_sd(p); }
  static V set1(double x) { return _mm256_set1_pd(x); }
  static V add(V a, V b) { return _mm256_add_pd(a, b); }
  static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V div(V a, V b) { return _mm256_div_pd(a, b); }
  static V sqrt(V a) { return _mm256_sqrt_pd(a); }
  static V abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
  // Gives the square root b's sign, so adding it to b cannot cancel: magnitude 3 with b = -2 gives
  // -3, and the sum is -5.
  static V copySign(V a, V b) {
    const V sign = _mm256_set1_pd(-0.0);
    return _mm256_or_pd(_mm256_andnot_pd(sign, a), _mm256_and_pd(sign, b));
  }
  static V maxFirst(V a, V b) { return _mm256_max_pd(a, b); }
  static V minFirst(V a, V b) { return _mm256_min_pd(a, b); }
  static Mask greater(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  static Mask anyOf(Mask a, Mask b, Mask c) { return _mm256_or_pd(_mm256_or_pd(a, b), c); }
  // Reads only the lanes' sign bits, so m must be a comparison mask, whose true lanes are all
  // ones.
  static bool any(Mask m) { return _mm256_movemask_pd(m) != 0; }
  static V select(Mask m, V a) { return _mm256_and_pd(m, a); }
};

#include "exact_loop-inl.h"

}  // namespace

void exact_avx2::runLanes(const double record[], std::int32_t n, PeakSampling sampling,
                          const ExactLaneConstants& lanes, std::int32_t count, ExactLanePeaks& peaks) {
  exactBlock<Avx2Ops, exact_avx2::kGroups, exact_avx2::kBetweenGroups>(record, n, sampling, lanes, count, peaks);
}

}  // namespace kavrimo::detail
#endif
