// The AVX2 vector operations with the fused ones that divide without the
// divider (the sweep's guarded lanes). Not a self-contained header: included
// inside an anonymous namespace after avx2_ops-inl.h, in a file compiled with
// -mavx2 -mfma.

struct Avx2FmaOps : Avx2Ops {
  static V fmsub(V a, V b, V c) { return _mm256_fmsub_pd(a, b, c); }
  static V fnmadd(V a, V b, V c) { return _mm256_fnmadd_pd(a, b, c); }
  static V bitsMinusOne(V a) {
    return _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_castpd_si256(a), _mm256_set1_epi64x(1)));
  }
  static V notLess(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
};
