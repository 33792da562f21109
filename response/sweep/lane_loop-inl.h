// The sample loop of the linear-acceleration step over SIMD lanes, written
// once for every instruction set.
//
// Not a self-contained header: each instruction-set file includes it inside
// its own anonymous namespace, after <cstddef>, <cstdint>, <limits>, sweep/lanes.h
// and its definition of an Ops type of vector operations, so that every
// instantiation has internal linkage and is compiled with that file's flags
// only.
//
// It uses the Ops (the contract is in simd/scalar_ops-inl.h): load, store,
// broadcast, set1, add, sub, mul, div, bitAndNot and maxFirst; guardedLaneLoop,
// which divides without the divider, also fmsub, fnmadd, minFirst,
// bitsMinusOne, notLess, bitAnd and allSet.

// The run constants of G vectors of lanes.
template <class Ops, std::size_t G>
struct GroupConstants {
  using V = typename Ops::V;
  V k[G], c[G], kHat[G], A[G], B[G], a3[G], a2[G];
};

// The state of G vectors of lanes between two samples, with the peaks so far.
template <class Ops, std::size_t G>
struct GroupState {
  using V = typename Ops::V;
  V u[G], v[G], acc[G], peakU[G], peakV[G], peakAcc[G];
  V pPrev;
};

template <class Ops, std::size_t G>
[[gnu::always_inline]] inline void loadConstants(const LaneConstants& lanes, GroupConstants<Ops, G>& c) {
  constexpr auto W = static_cast<std::size_t>(Ops::kWidth);
#pragma GCC unroll 16
  for (std::size_t g = 0; g < G; ++g) {
    c.k[g] = Ops::load(lanes.k + g * W);
    c.c[g] = Ops::load(lanes.c + g * W);
    c.kHat[g] = Ops::load(lanes.kHat + g * W);
    c.A[g] = Ops::load(lanes.A + g * W);
    c.B[g] = Ops::load(lanes.B + g * W);
    c.a3[g] = Ops::load(lanes.a3 + g * W);
    c.a2[g] = Ops::load(lanes.a2 + g * W);
  }
}

// At rest: zeros, which change no peak when kept.
template <class Ops, std::size_t G>
[[gnu::always_inline]] inline void startAtRest(GroupState<Ops, G>& s) {
  const typename Ops::V zero = Ops::set1(0.0);
#pragma GCC unroll 16
  for (std::size_t g = 0; g < G; ++g) s.u[g] = s.v[g] = s.acc[g] = s.peakU[g] = s.peakV[g] = s.peakAcc[g] = zero;
  s.pPrev = zero;
}

// The peak rule "if |s| > peak then peak = |s|", |s| = (s < 0 ? -s : s), is
// maxFirst(fabs(s), peak): the two magnitudes differ only for -0 and NaN,
// and neither passes the strict comparison, in both forms.
template <class Ops, std::size_t G>
[[gnu::always_inline]] inline void keepPeaks(GroupState<Ops, G>& s, std::size_t g, typename Ops::V pLast) {
  const typename Ops::V negZero = Ops::set1(-0.0);
  const auto keepPeak = [negZero](typename Ops::V x, typename Ops::V peak) {
    return Ops::maxFirst(Ops::bitAndNot(negZero, x), peak);
  };
  s.peakU[g] = keepPeak(s.u[g], s.peakU[g]);
  s.peakV[g] = keepPeak(s.v[g], s.peakV[g]);
  s.peakAcc[g] = keepPeak(Ops::sub(s.acc[g], pLast), s.peakAcc[g]);
}

// Advances the lanes over samples begin ... end - 1. Every lane computes the
// scalar run's operations in their order and grouping:
//   p = -0.0 - x; du = ((A v + (p - pPrev)) + B acc) / kHat; u = u + du;
//   vNew = (a3 du - v 2) - acc / a2; accNew = (p - c vNew) - k u;
// with the peaks of |u|, |vNew| and |accNew - p|. The two quotients come
// from quotients.accByA2(g, acc) and quotients.du(g, numerator).
// p - pPrev is the same in every lane, so it is computed once per sample.
// Each step's peaks are kept early in the next one, while its quotients are
// computed: until then u, v, acc and pPrev still hold that step's u, vNew,
// accNew and p (storePeaks keeps the last step's).
template <class Ops, std::size_t G, class Quotients>
[[gnu::always_inline]] inline void advance(const double record[], std::int32_t begin, std::int32_t end,
                                           const GroupConstants<Ops, G>& c, GroupState<Ops, G>& s,
                                           Quotients& quotients) {
  using V = typename Ops::V;
  const V negZero = Ops::set1(-0.0);
  const V two = Ops::set1(2.0);
  for (std::int32_t i = begin; i < end; ++i) {
    const V p = Ops::sub(negZero, Ops::broadcast(record + i));
    const V dp = Ops::sub(p, s.pPrev);
    // Stage by stage over the groups, so that each group's quotients are
    // under way while the other groups' dependent operations wait.
    V du[G], accByA2[G];
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) accByA2[g] = quotients.accByA2(g, s.acc[g]);
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g)
      du[g] = quotients.du(g, Ops::add(Ops::add(Ops::mul(c.A[g], s.v[g]), dp), Ops::mul(c.B[g], s.acc[g])));
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) keepPeaks(s, g, s.pPrev);
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) {
      s.u[g] = Ops::add(s.u[g], du[g]);
      const V vNew = Ops::sub(Ops::sub(Ops::mul(c.a3[g], du[g]), Ops::mul(s.v[g], two)), accByA2[g]);
      s.acc[g] = Ops::sub(Ops::sub(p, Ops::mul(c.c[g], vNew)), Ops::mul(c.k[g], s.u[g]));
      s.v[g] = vNew;
    }
    s.pPrev = p;
  }
}

// Keeps the last step's peaks and stores every lane's.
template <class Ops, std::size_t G>
[[gnu::always_inline]] inline void storePeaks(GroupState<Ops, G>& s, LanePeaks& peaks) {
  constexpr auto W = static_cast<std::size_t>(Ops::kWidth);
#pragma GCC unroll 16
  for (std::size_t g = 0; g < G; ++g) {
    keepPeaks(s, g, s.pPrev);
    Ops::store(peaks.displacement + g * W, s.peakU[g]);
    Ops::store(peaks.velocity + g * W, s.peakV[g]);
    Ops::store(peaks.absAcceleration + g * W, s.peakAcc[g]);
  }
}

// The quotients from the divider.
template <class Ops, std::size_t G>
struct Divider {
  using V = typename Ops::V;
  const GroupConstants<Ops, G>& c;
  V accByA2(std::size_t g, V acc) const { return Ops::div(acc, c.a2[g]); }
  V du(std::size_t g, V numerator) const { return Ops::div(numerator, c.kHat[g]); }
};

// One pass over the record for G vectors of lanes, dividing with the divider.
template <class Ops, std::size_t G>
void laneLoop(const double record[], std::int32_t n, const LaneConstants& lanes, LanePeaks& peaks) {
  GroupConstants<Ops, G> c;
  loadConstants(lanes, c);
  GroupState<Ops, G> s;
  startAtRest(s);
  Divider<Ops, G> divider{c};
  advance(record, 0, n, c, s, divider);
  storePeaks(s, peaks);
}

// The division n / b without the divider, from y = RN(1 / b): q = RN(n y) is
// within two units in the last place of n / b; the correction q - (b q - n) y,
// each fused operation rounded once, makes it a faithful quotient, and a
// second correction from a faithful quotient gives the correctly rounded one
// (Markstein's theorem, as y is RN(1 / b) and its remainder b q - n is exact).
//
// It gives the division's bits wherever 1 <= b <= 2^52 and n is zero or
// finite with |n| >= 2^-969: y and every q are then normal (2^-1021 <= |q| <=
// |n|), nothing overflows (|n y| <= |n|, b q is exact inside the fused
// operation), and the second remainder is exact: a multiple of 2^(eb+eq-104)
// >= 2^(en-105) >= 2^-1074 below 2^53 such units (e the exponents of b, q and
// n). Zeros keep the division's sign: with b > 0, n = -0 gives q = -0 and
// remainders +0, and c - a b in fnmadd(r, y, q) is -0 + -0 = -0, where the
// textbook form q + (n - b q) y would give -0 + +0 = +0.
template <class Ops>
[[gnu::always_inline]] inline typename Ops::V emulatedQuotient(typename Ops::V n, typename Ops::V b,
                                                               typename Ops::V y) {
  typename Ops::V q = Ops::mul(n, y);
  q = Ops::fnmadd(Ops::fmsub(b, q, n), y, q);
  return Ops::fnmadd(Ops::fmsub(b, q, n), y, q);
}

// The range where emulatedQuotient is exact, as lane masks.
inline constexpr double kSmallestDivisor = 1.0, kLargestDivisor = 0x1p52, kSmallestNumerator = 0x1p-969;

template <class Ops>
[[gnu::always_inline]] inline typename Ops::V divisorInRange(typename Ops::V b) {
  return Ops::bitAnd(Ops::notLess(b, Ops::set1(kSmallestDivisor)), Ops::notLess(Ops::set1(kLargestDivisor), b));
}

template <class Ops>
[[gnu::always_inline]] inline typename Ops::V isFinite(typename Ops::V x) {
  return Ops::notLess(Ops::set1(std::numeric_limits<double>::max()), Ops::bitAndNot(Ops::set1(-0.0), x));
}

// The smallest nonzero |n| of the numerators noted so far, each less one unit
// in its last place (the bit pattern less one): a zero's pattern less one is a
// NaN, which minFirst passes over, so zeros, for which the division is exact,
// never count. Infinities and NaNs are left to the check of the state.
template <class Ops>
[[gnu::always_inline]] inline typename Ops::V noteNumerator(typename Ops::V n, typename Ops::V smallest) {
  return Ops::minFirst(Ops::bitsMinusOne(Ops::bitAndNot(Ops::set1(-0.0), n)), smallest);
}

template <class Ops>
[[gnu::always_inline]] inline typename Ops::V noNumeratorNoted() {
  return Ops::set1(std::numeric_limits<double>::infinity());
}

// Lanes whose noted numerators were all zero or above 2^-969 (one unit in the
// last place more than the range needs).
template <class Ops>
[[gnu::always_inline]] inline typename Ops::V numeratorsInRange(typename Ops::V smallest) {
  return Ops::notLess(smallest, Ops::set1(kSmallestNumerator));
}

// The quotients from emulatedQuotient, noting each numerator.
template <class Ops, std::size_t G>
struct EmulatedDivider {
  using V = typename Ops::V;
  const GroupConstants<Ops, G>& c;
  V yKHat[G], yA2[G];
  V smallest = noNumeratorNoted<Ops>();

  explicit EmulatedDivider(const GroupConstants<Ops, G>& constants) : c(constants) {
    const V one = Ops::set1(1.0);
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) {
      yKHat[g] = Ops::div(one, c.kHat[g]);
      yA2[g] = Ops::div(one, c.a2[g]);
    }
  }
  V accByA2(std::size_t g, V acc) {
    smallest = noteNumerator<Ops>(acc, smallest);
    return emulatedQuotient<Ops>(acc, c.a2[g], yA2[g]);
  }
  V du(std::size_t g, V numerator) {
    smallest = noteNumerator<Ops>(numerator, smallest);
    return emulatedQuotient<Ops>(numerator, c.kHat[g], yKHat[g]);
  }
};

// Steps per block of guardedLaneLoop.
inline constexpr std::int32_t kGuardedBlockSteps = 512;

// laneLoop with emulatedQuotient in place of the divider, and the same bits.
// The divisors stay in range for the whole run or the run divides; in each
// block of steps, the smallest nonzero |numerator| and the state at the
// block's end tell whether every quotient was in range: a numerator below it
// was noted, and a non-finite one leaves a non-finite state (u = u + du
// keeps an infinity or NaN for good, and a non-finite acc / a2 reaches acc
// and then du). Otherwise the block is run again from its start with the
// divider.
template <class Ops, std::size_t G>
void guardedLaneLoop(const double record[], std::int32_t n, const LaneConstants& lanes, LanePeaks& peaks) {
  using V = typename Ops::V;
  GroupConstants<Ops, G> c;
  loadConstants(lanes, c);
  GroupState<Ops, G> s;
  startAtRest(s);
  const auto divisorsInRange = [&c](std::size_t g) {
    return Ops::bitAnd(divisorInRange<Ops>(c.kHat[g]), divisorInRange<Ops>(c.a2[g]));
  };
  V inRange = divisorsInRange(0);
#pragma GCC unroll 16
  for (std::size_t g = 1; g < G; ++g) inRange = Ops::bitAnd(inRange, divisorsInRange(g));
  const bool emulate = Ops::allSet(inRange);
  EmulatedDivider<Ops, G> emulated(c);
  Divider<Ops, G> divider{c};
  for (std::int32_t begin = 0; begin < n; begin += kGuardedBlockSteps) {
    const std::int32_t end = n - begin > kGuardedBlockSteps ? begin + kGuardedBlockSteps : n;
    if (emulate) {
      const GroupState<Ops, G> start = s;
      emulated.smallest = noNumeratorNoted<Ops>();
      advance(record, begin, end, c, s, emulated);
      V exact = numeratorsInRange<Ops>(emulated.smallest);
#pragma GCC unroll 16
      for (std::size_t g = 0; g < G; ++g) {
        exact = Ops::bitAnd(exact, Ops::bitAnd(isFinite<Ops>(s.u[g]),
                                               Ops::bitAnd(isFinite<Ops>(s.v[g]), isFinite<Ops>(s.acc[g]))));
      }
      if (Ops::allSet(exact)) continue;
      s = start;
    }
    advance(record, begin, end, c, s, divider);
  }
  storePeaks(s, peaks);
}

// laneLoop, or guardedLaneLoop when Guarded, for the fewest vectors that hold
// the block's lanes.
template <class Ops, std::size_t G, bool Guarded>
void runGroups(const double record[], std::int32_t n, const LaneConstants& lanes, std::int32_t groups,
               LanePeaks& peaks) {
  if constexpr (G > 1) {
    if (groups < static_cast<std::int32_t>(G)) {
      runGroups<Ops, G - 1, Guarded>(record, n, lanes, groups, peaks);
      return;
    }
  }
  if constexpr (Guarded) {
    guardedLaneLoop<Ops, G>(record, n, lanes, peaks);
  } else {
    laneLoop<Ops, G>(record, n, lanes, peaks);
  }
}

template <class Ops, std::size_t MaxGroups, bool Guarded = false>
void runBlock(const double record[], std::int32_t n, const LaneConstants& lanes, std::int32_t count,
              LanePeaks& peaks) {
  runGroups<Ops, MaxGroups, Guarded>(record, n, lanes, (count + Ops::kWidth - 1) / Ops::kWidth, peaks);
}
