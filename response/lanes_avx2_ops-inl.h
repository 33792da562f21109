// The AVX2 vector operations of the lane loop (lane_loop-inl.h), shared by the
// AVX2 lanes and the AVX2+FMA lanes. Not a self-contained header: each of
// them includes it inside its own anonymous namespace, after <immintrin.h>
// and sweep.h, so that each gets its own copy compiled with its own flags.

struct Avx2Ops {
  using V = __m256d;
  static constexpr int kWidth = 4;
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
