// The vector operations on one lane, plain double arithmetic: the scalar
// instantiation of the engines' loops. Not a self-contained header: included
// inside an anonymous namespace after <bit>, <cmath> and <cstdint>.
//
// The Ops contract. Every instruction set's operations (simd/*_ops-inl.h)
// are a struct of static functions over a vector type V of kWidth doubles
// and a mask type Mask; each lane computes exactly the scalar operation, one
// rounded IEEE operation, so any level gives the scalar path's bits:
//   load(p), store(p, v)    kWidth doubles, unaligned
//   broadcast(p), set1(x)   every lane *p, or x
//   add, sub, mul, div, sqrt  a + b, a - b, a * b, a / b, sqrt(a), rounded once
//   bitAndNot(a, b), bitAnd(a, b)  ~a & b and a & b, bit by bit (bitAnd also
//                           of masks)
//   abs(a)                  the sign bit cleared
//   copySign(a, b)          a's magnitude with b's sign bit
//   maxFirst(a, b)          a > b ? a : b (b when either is NaN or both zero)
//   minFirst(a, b)          a < b ? a : b (b when either is NaN)
//   greater(a, b), equal(a, b)  a > b, a == b per lane (false with a NaN)
//   either(m1, m2)          m1 or m2 per lane
//   any(m), allSet(m)       some lane set, every lane set
//   maskBits(m)             bit j for lane j (the SIMD levels)
//   select(m, a)            m ? a : +0 per lane
// RotD's history loop (rotd/histories-inl.h), which has no scalar
// instantiation, also takes from the SIMD levels the lane pairs (x, y), x in
// the lower lane: pairs(x, y), swapPairs(v), storePair<k>(p, v),
// lowerOfPairs(a, b), upperOfPairs(a, b) and broadcastPair(p). The sweep's
// guarded lanes, which divide without the divider, take from
// avx2fma_ops-inl.h: fmsub(a, b, c) = a b - c and fnmadd(a, b, c) = c - a b,
// each rounded once; bitsMinusOne(a), each lane's bits less one as an
// integer; notLess(a, b) = a >= b as a mask (false with a NaN). RotD's
// loops take from avx512_ops-inl.h, where kWidth does not divide what they
// cover or the points they keep go to one place: loadFirst(p, count) and
// storeFirst(p, count, v), the first count lanes only (the others load +0
// and store nothing); storeCompressed(p, m, v), the lanes set in m moved to
// the front in order and the whole vector stored at p, returning how many;
// pairsOf(m), both lanes of each lane pair set where either was.
// Each loop names the operations it uses; their meaning is here alone.

struct ScalarOps {
  using V = double;
  using Mask = bool;
  static constexpr int kWidth = 1;
  static V load(const double* p) { return *p; }
  static void store(double* p, V x) { *p = x; }
  static V broadcast(const double* p) { return *p; }
  static V set1(double x) { return x; }
  static V add(V a, V b) { return a + b; }
  static V sub(V a, V b) { return a - b; }
  static V mul(V a, V b) { return a * b; }
  static V div(V a, V b) { return a / b; }
  static V sqrt(V a) { return std::sqrt(a); }
  static V bitAndNot(V a, V b) {
    return std::bit_cast<double>(~std::bit_cast<std::uint64_t>(a) & std::bit_cast<std::uint64_t>(b));
  }
  static V abs(V a) { return std::fabs(a); }
  static V copySign(V a, V b) { return std::copysign(a, b); }
  static V maxFirst(V a, V b) { return a > b ? a : b; }
  static V minFirst(V a, V b) { return a < b ? a : b; }
  static Mask greater(V a, V b) { return a > b; }
  static Mask either(Mask a, Mask b) { return a || b; }
  static Mask bitAnd(Mask a, Mask b) { return a && b; }
  static bool any(Mask m) { return m; }
  static bool allSet(Mask m) { return m; }
  static V select(Mask m, V a) { return m ? a : 0.0; }
};
