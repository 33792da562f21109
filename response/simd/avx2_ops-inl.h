// The AVX2 vector operations over which every engine's loops are written
// (without FMA: avx2fma_ops-inl.h adds the fused ones). Not a self-contained
// header: each AVX2 file includes it inside its own anonymous namespace,
// after <immintrin.h>, so that each gets its own copy compiled with its own
// flags.

struct Avx2Ops {
  using V = __m256d;
  using Mask = __m256d;  // all-ones lanes where true
  static constexpr int kWidth = 4;
  static V load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, V x) { _mm256_storeu_pd(p, x); }
  static V broadcast(const double* p) { return _mm256_broadcast_sd(p); }
  static V set1(double x) { return _mm256_set1_pd(x); }
  static V add(V a, V b) { return _mm256_add_pd(a, b); }
  static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V div(V a, V b) { return _mm256_div_pd(a, b); }
  static V sqrt(V a) { return _mm256_sqrt_pd(a); }
  static V bitAndNot(V a, V b) { return _mm256_andnot_pd(a, b); }
  static V bitAnd(V a, V b) { return _mm256_and_pd(a, b); }
  static V abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
  static V copySign(V a, V b) {
    const V sign = _mm256_set1_pd(-0.0);
    return _mm256_or_pd(_mm256_andnot_pd(sign, a), _mm256_and_pd(sign, b));
  }
  static V maxFirst(V a, V b) { return _mm256_max_pd(a, b); }
  static V minFirst(V a, V b) { return _mm256_min_pd(a, b); }
  static Mask greater(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  static Mask equal(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
  static Mask either(Mask a, Mask b) { return _mm256_or_pd(a, b); }
  static bool any(Mask m) { return _mm256_movemask_pd(m) != 0; }
  static bool allSet(Mask m) { return _mm256_movemask_pd(m) == 0xF; }
  static int maskBits(Mask m) { return _mm256_movemask_pd(m); }  // bit j: lane j
  static V select(Mask m, V a) { return _mm256_and_pd(m, a); }
  // (x, y) in each pair of lanes, x in the lower; and each pair's two lanes swapped.
  static V pairs(double x, double y) { return _mm256_set_pd(y, x, y, x); }
  static V swapPairs(V a) { return _mm256_permute_pd(a, 0x5); }
  // Pair k's two lanes (lanes 2k and 2k + 1) into p[0] and p[1]; and pair k
  // of p[0 ... 3] loaded, lane pairs 2 at a time.
  template <int k>
  static void storePair(double* p, V a) {
    static_assert(k == 0 || k == 1);
    if constexpr (k == 0) {
      _mm_storeu_pd(p, _mm256_castpd256_pd128(a));
    } else {
      _mm_storeu_pd(p, _mm256_extractf128_pd(a, 1));
    }
  }
  // The lower and the upper lanes of the pairs of a and b: with points (x, y)
  // in the pairs, the x and the y of the points of a and b (a's pair k in
  // lane 2k, b's in lane 2k + 1).
  static V lowerOfPairs(V a, V b) { return _mm256_unpacklo_pd(a, b); }
  static V upperOfPairs(V a, V b) { return _mm256_unpackhi_pd(a, b); }
  static V broadcastPair(const double* p) { return _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p)); }
};
