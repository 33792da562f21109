// The AVX-512 vector operations over which every engine's loops are written:
// eight lanes per vector, AVX-512F with DQ (the floating-point logic and the
// 128-bit extracts and broadcasts), no FMA. Not a self-contained header: each
// AVX-512 file includes it inside its own anonymous namespace, after
// <immintrin.h>, so that each gets its own copy compiled with its own flags.
//
// The operations mean what the contract in scalar_ops-inl.h says.
// Comparisons give mask registers (bit j: lane j) rather than all-ones
// lanes, so Mask has its own and, or and tests.

struct Avx512Ops {
  using V = __m512d;
  using Mask = __mmask8;  // bit j set where lane j is true
  static constexpr int kWidth = 8;
  static V load(const double* p) { return _mm512_loadu_pd(p); }
  static void store(double* p, V x) { _mm512_storeu_pd(p, x); }
  // The first count lanes (0 ... 8) from p and into p; the other lanes load
  // +0 and are stored nowhere, and no memory past p + count is touched.
  static V loadFirst(const double* p, int count) { return _mm512_maskz_loadu_pd(firstLanes(count), p); }
  static void storeFirst(double* p, int count, V x) { _mm512_mask_storeu_pd(p, firstLanes(count), x); }
  static V broadcast(const double* p) { return _mm512_set1_pd(*p); }
  static V set1(double x) { return _mm512_set1_pd(x); }
  static V add(V a, V b) { return _mm512_add_pd(a, b); }
  static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V div(V a, V b) { return _mm512_div_pd(a, b); }
  static V sqrt(V a) { return _mm512_sqrt_pd(a); }
  static V bitAndNot(V a, V b) { return _mm512_andnot_pd(a, b); }
  static V bitAnd(V a, V b) { return _mm512_and_pd(a, b); }
  static V abs(V a) { return _mm512_andnot_pd(_mm512_set1_pd(-0.0), a); }
  static V copySign(V a, V b) {
    const V sign = _mm512_set1_pd(-0.0);
    return _mm512_or_pd(_mm512_andnot_pd(sign, a), _mm512_and_pd(sign, b));
  }
  // vmaxpd and vminpd return the second operand where either is NaN or both
  // are zeros, as their SSE2 and AVX forms do.
  static V maxFirst(V a, V b) { return _mm512_max_pd(a, b); }
  static V minFirst(V a, V b) { return _mm512_min_pd(a, b); }
  static Mask greater(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
  static Mask equal(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
  static Mask either(Mask a, Mask b) { return static_cast<Mask>(a | b); }
  static Mask bitAnd(Mask a, Mask b) { return static_cast<Mask>(a & b); }
  static bool any(Mask m) { return m != 0; }
  static bool allSet(Mask m) { return m == 0xFF; }
  static int maskBits(Mask m) { return m; }  // bit j: lane j
  static V select(Mask m, V a) { return _mm512_maskz_mov_pd(m, a); }
  // (x, y) in each pair of lanes, x in the lower; and each pair's two lanes swapped.
  static V pairs(double x, double y) { return _mm512_set_pd(y, x, y, x, y, x, y, x); }
  static V swapPairs(V a) { return _mm512_permute_pd(a, 0x55); }
  // Pair k's two lanes (lanes 2k and 2k + 1) into p[0] and p[1].
  template <int k>
  static void storePair(double* p, V a) {
    static_assert(k >= 0 && k < 4);
    if constexpr (k == 0) {
      _mm_storeu_pd(p, _mm512_castpd512_pd128(a));
    } else {
      _mm_storeu_pd(p, _mm512_extractf64x2_pd(a, k));
    }
  }
  // The lanes of v where keep is set, moved to the front in order, and the
  // whole vector stored at p (lanes past those kept hold whatever the
  // compress left): how many lanes were kept.
  static int storeCompressed(double* p, Mask keep, V v) {
    _mm512_storeu_pd(p, _mm512_maskz_compress_pd(keep, v));
    return __builtin_popcount(keep);
  }
  // The lanes of each lane pair both set where either was set in m.
  static Mask pairsOf(Mask m) {
    const unsigned pairs = (m | (m >> 1)) & 0x55u;
    return static_cast<Mask>(pairs | (pairs << 1));
  }
  // The lower and the upper lanes of the pairs of a and b: with points (x, y)
  // in the pairs, the x and the y of the points of a and b (a's pair k in
  // lane 2k, b's in lane 2k + 1).
  static V lowerOfPairs(V a, V b) { return _mm512_unpacklo_pd(a, b); }
  static V upperOfPairs(V a, V b) { return _mm512_unpackhi_pd(a, b); }
  // A pair loaded into every pair of lanes.
  static V broadcastPair(const double* p) { return _mm512_broadcast_f64x2(_mm_loadu_pd(p)); }

 private:
  static Mask firstLanes(int count) { return static_cast<Mask>((1u << count) - 1u); }
};
