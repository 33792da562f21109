// The SSE2 vector operations over which every engine's loops are written.
// Not a self-contained header: each SSE2 file includes it inside its own
// anonymous namespace, after <emmintrin.h>, so that each gets its own copy
// compiled with its own flags.

struct Sse2Ops {
  using V = __m128d;
  using Mask = __m128d;  // all-ones lanes where true
  static constexpr int kWidth = 2;
  static V load(const double* p) { return _mm_loadu_pd(p); }
  static void store(double* p, V x) { _mm_storeu_pd(p, x); }
  static V broadcast(const double* p) { return _mm_load1_pd(p); }
  static V set1(double x) { return _mm_set1_pd(x); }
  static V add(V a, V b) { return _mm_add_pd(a, b); }
  static V sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V div(V a, V b) { return _mm_div_pd(a, b); }
  static V sqrt(V a) { return _mm_sqrt_pd(a); }
  static V bitAndNot(V a, V b) { return _mm_andnot_pd(a, b); }
  static V bitAnd(V a, V b) { return _mm_and_pd(a, b); }
  static V abs(V a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
  static V copySign(V a, V b) {
    const V sign = _mm_set1_pd(-0.0);
    return _mm_or_pd(_mm_andnot_pd(sign, a), _mm_and_pd(sign, b));
  }
  static V maxFirst(V a, V b) { return _mm_max_pd(a, b); }
  static V minFirst(V a, V b) { return _mm_min_pd(a, b); }
  static Mask greater(V a, V b) { return _mm_cmpgt_pd(a, b); }
  static Mask equal(V a, V b) { return _mm_cmpeq_pd(a, b); }
  static Mask either(Mask a, Mask b) { return _mm_or_pd(a, b); }
  static bool any(Mask m) { return _mm_movemask_pd(m) != 0; }
  static bool allSet(Mask m) { return _mm_movemask_pd(m) == 0x3; }
  static int maskBits(Mask m) { return _mm_movemask_pd(m); }  // bit j: lane j
  static V select(Mask m, V a) { return _mm_and_pd(m, a); }
  // (x, y) in each pair of lanes, x in the lower; and each pair's two lanes swapped.
  static V pairs(double x, double y) { return _mm_set_pd(y, x); }
  static V swapPairs(V a) { return _mm_shuffle_pd(a, a, 1); }
  // Pair k's two lanes (the vector's only pair) into p[0] and p[1]; and a
  // pair loaded into every pair of lanes.
  template <int k>
  static void storePair(double* p, V a) {
    static_assert(k == 0);
    _mm_storeu_pd(p, a);
  }
  // The lower and the upper lanes of the pairs of a and b: with points (x, y)
  // in the pairs, the x and the y of the points of a and b (a's pair k in
  // lane 2k, b's in lane 2k + 1).
  static V lowerOfPairs(V a, V b) { return _mm_unpacklo_pd(a, b); }
  static V upperOfPairs(V a, V b) { return _mm_unpackhi_pd(a, b); }
  static V broadcastPair(const double* p) { return _mm_loadu_pd(p); }
};
