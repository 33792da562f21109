// The exact kernels' sample loop, written once for the scalar path and every
// instruction set. Each file includes it inside its own anonymous namespace,
// after defining an Ops type, so that every instantiation has internal
// linkage and is compiled with that file's flags only. It expects <cstddef>,
// <cstdint> and exact_lanes.h to be included already.
//
// Ops provides: types V (kWidth lanes) and Mask; load/store (unaligned),
// broadcast(const double*), set1, add, sub, mul, div, sqrt; abs(a) (the sign
// bit cleared), copySign(a, b) (a's magnitude with b's sign bit);
// maxFirst(a, b) = (a > b ? a : b) and minFirst(a, b) = (a < b ? a : b), each
// b when either is NaN; greater(a, b) = (a > b) per lane; any(mask);
// select(mask, a) = (mask ? a : +0) per lane.
//
// Every lane computes the same operations in the same order and grouping on
// every level, so all levels give the same bits.

// The constants of one vector of lanes.
template <class Ops>
struct ExactVector {
  using V = typename Ops::V;
  V p11, p12, p21, p22, qa1, qa2, qb1, qb2, twoZeta, H, slopeBound;

  ExactVector(const ExactLaneConstants& c, std::size_t at)
      : p11(Ops::load(c.p11 + at)), p12(Ops::load(c.p12 + at)), p21(Ops::load(c.p21 + at)),
        p22(Ops::load(c.p22 + at)), qa1(Ops::load(c.qa1 + at)), qa2(Ops::load(c.qa2 + at)),
        qb1(Ops::load(c.qb1 + at)), qb2(Ops::load(c.qb2 + at)), twoZeta(Ops::load(c.twoZeta + at)),
        H(Ops::load(c.H + at)), slopeBound(Ops::load(c.slopeBound + at)) {}
};

// One step of the exact recurrence: y <- P y + qa pPrev + qb p.
template <class Ops>
inline void exactStep(const ExactVector<Ops>& c, typename Ops::V pPrev, typename Ops::V p, typename Ops::V& y1,
                      typename Ops::V& y2) {
  const auto n1 = Ops::add(Ops::add(Ops::mul(c.p11, y1), Ops::mul(c.p12, y2)),
                           Ops::add(Ops::mul(c.qa1, pPrev), Ops::mul(c.qb1, p)));
  const auto n2 = Ops::add(Ops::add(Ops::mul(c.p21, y1), Ops::mul(c.p22, y2)),
                           Ops::add(Ops::mul(c.qa2, pPrev), Ops::mul(c.qb2, p)));
  y1 = n1;
  y2 = n2;
}

// y1 + 2 zeta y2 = -(absolute acceleration).
template <class Ops>
inline typename Ops::V negAbsAcceleration(const ExactVector<Ops>& c, typename Ops::V y1, typename Ops::V y2) {
  return Ops::add(y1, Ops::mul(c.twoZeta, y2));
}

// The peak rule "if |s| > peak then peak = |s|" for peaks that start at +0.
template <class Ops>
inline typename Ops::V keepPeak(typename Ops::V s, typename Ops::V peak) {
  return Ops::maxFirst(Ops::abs(s), peak);
}

// The largest magnitude of the cubic c(s), s in [0, 1], with c(0) = f0,
// c(1) = f1, c'(0) = m0, c'(1) = m1, at the roots of c' in [0, 1] (a root
// outside is moved to the nearer end, a missing one to 0, where the value is
// an end value, which the peaks already hold). With
//   c(s) = f0 + s (m0 + s (b + s a)),  b = 3 (f1 - f0) - 2 m0 - m1,  a = 2 (f0 - f1) + m0 + m1,
// c' = 3 a s^2 + 2 b s + m0 has the roots q / (3 a) and m0 / q,
// q = -(b + sign(b) sqrt(b^2 - 3 a m0)), the form that loses no digits.
template <class Ops>
inline typename Ops::V hermiteInteriorPeak(typename Ops::V f0, typename Ops::V f1, typename Ops::V m0,
                                           typename Ops::V m1) {
  using V = typename Ops::V;
  const V zero = Ops::set1(0.0), one = Ops::set1(1.0), two = Ops::set1(2.0), three = Ops::set1(3.0);
  const V b = Ops::sub(Ops::sub(Ops::mul(three, Ops::sub(f1, f0)), Ops::mul(two, m0)), m1);
  const V a = Ops::add(Ops::add(Ops::mul(two, Ops::sub(f0, f1)), m0), m1);
  const V discriminant = Ops::sub(Ops::mul(b, b), Ops::mul(Ops::mul(three, a), m0));
  // A negative discriminant makes the root NaN, and the clamp takes it to 0.
  const V q = Ops::sub(zero, Ops::add(b, Ops::copySign(Ops::sqrt(discriminant), b)));
  const auto clamp = [&](V s) { return Ops::minFirst(Ops::maxFirst(s, zero), one); };
  const auto value = [&](V s) {
    return Ops::abs(Ops::add(f0, Ops::mul(s, Ops::add(m0, Ops::mul(s, Ops::add(b, Ops::mul(s, a)))))));
  };
  const V first = value(clamp(Ops::div(q, Ops::mul(three, a))));
  const V second = value(clamp(Ops::div(m0, q)));
  return Ops::maxFirst(first, second);
}

// One quantity of a lane vector between samples: its value and its
// derivative in tau at both ends of the step, its peak so far (already
// holding the end value). Where the interpolant can exceed the peak, that is
// where |f0|, |f1| plus 0.15 H (|d0| + |d1|) exceed it (the cubic Hermite
// basis functions of the slopes stay within 4/27 < 0.15 of 0), the peak takes
// its interior extremes.
template <class Ops>
inline void keepInteriorPeak(const ExactVector<Ops>& c, typename Ops::V f0, typename Ops::V f1,
                             typename Ops::V d0, typename Ops::V d1, typename Ops::V& peak) {
  const auto bound = Ops::add(Ops::maxFirst(Ops::abs(f0), Ops::abs(f1)),
                              Ops::mul(c.slopeBound, Ops::add(Ops::abs(d0), Ops::abs(d1))));
  const auto mayExceed = Ops::greater(bound, peak);
  if (Ops::any(mayExceed)) {
    const auto interior = hermiteInteriorPeak<Ops>(f0, f1, Ops::mul(c.H, d0), Ops::mul(c.H, d1));
    peak = Ops::maxFirst(Ops::select(mayExceed, interior), peak);
  }
}

// One pass over the record for G vectors of lanes, all from rest, peaks at
// samples only or also between them.
template <class Ops, std::size_t G, bool kBetweenSamples>
void exactLoop(const double record[], std::int32_t n, const ExactLaneConstants& lanes, ExactLanePeaks& peaks) {
  using V = typename Ops::V;
  constexpr auto W = static_cast<std::size_t>(Ops::kWidth);
  const V zero = Ops::set1(0.0);
  const V negZero = Ops::set1(-0.0);
  // Per group: the state, the peaks, and for kBetweenSamples the state's
  // derivatives at the last sample (y1' = y2, so only y2' and that of
  // a = y1 + 2 zeta y2), and a itself.
  V y1[G], y2[G], peak1[G], peak2[G], peakA[G], a[G], d2[G], dA[G];
#pragma GCC unroll 16
  for (std::size_t g = 0; g < G; ++g) {
    y1[g] = y2[g] = peak1[g] = peak2[g] = peakA[g] = a[g] = d2[g] = dA[g] = zero;
  }
  V pPrev = zero;
  for (std::int32_t i = 0; i < n; ++i) {
    const V p = Ops::sub(negZero, Ops::broadcast(record + i));
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) {
      const ExactVector<Ops> c(lanes, g * W);
      const V start1 = y1[g], start2 = y2[g];
      exactStep<Ops>(c, pPrev, p, y1[g], y2[g]);
      const V end = negAbsAcceleration<Ops>(c, y1[g], y2[g]);
      peak1[g] = keepPeak<Ops>(y1[g], peak1[g]);
      peak2[g] = keepPeak<Ops>(y2[g], peak2[g]);
      peakA[g] = keepPeak<Ops>(end, peakA[g]);
      if constexpr (kBetweenSamples) {
        // y2' = p - y1 - 2 zeta y2 = p - a, a' = y2 + 2 zeta y2'.
        const V end2 = Ops::sub(p, end);
        const V endA = Ops::add(y2[g], Ops::mul(c.twoZeta, end2));
        keepInteriorPeak<Ops>(c, start1, y1[g], start2, y2[g], peak1[g]);
        keepInteriorPeak<Ops>(c, start2, y2[g], d2[g], end2, peak2[g]);
        keepInteriorPeak<Ops>(c, a[g], end, dA[g], endA, peakA[g]);
        a[g] = end;
        d2[g] = end2;
        dA[g] = endA;
      }
    }
    pPrev = p;
  }
#pragma GCC unroll 16
  for (std::size_t g = 0; g < G; ++g) {
    Ops::store(peaks.y1 + g * W, peak1[g]);
    Ops::store(peaks.y2 + g * W, peak2[g]);
    Ops::store(peaks.absAcc + g * W, peakA[g]);
  }
}

// exactLoop for the fewest vectors that hold the block's lanes.
template <class Ops, std::size_t G>
void exactGroups(const double record[], std::int32_t n, PeakSampling sampling, const ExactLaneConstants& lanes,
                 std::int32_t groups, ExactLanePeaks& peaks) {
  if constexpr (G > 1) {
    if (groups < static_cast<std::int32_t>(G)) {
      exactGroups<Ops, G - 1>(record, n, sampling, lanes, groups, peaks);
      return;
    }
  }
  if (sampling == PeakSampling::betweenSamples) {
    exactLoop<Ops, G, true>(record, n, lanes, peaks);
  } else {
    exactLoop<Ops, G, false>(record, n, lanes, peaks);
  }
}

template <class Ops, std::size_t MaxGroups>
void exactBlock(const double record[], std::int32_t n, PeakSampling sampling, const ExactLaneConstants& lanes,
                std::int32_t count, ExactLanePeaks& peaks) {
  exactGroups<Ops, MaxGroups>(record, n, sampling, lanes, (count + Ops::kWidth - 1) / Ops::kWidth, peaks);
}
