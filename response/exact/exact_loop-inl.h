// The exact kernels' sample loop, written once for the scalar path and every
// instruction set. Each file includes it inside its own anonymous namespace,
// after an Ops type (simd/) and common/exact_step-inl.h, so that every
// instantiation has internal linkage and is compiled with that file's flags
// only. It expects <cstddef>, <cstdint>, <limits> and exact/lanes.h to be included
// already.
//
// It uses the Ops (the contract is in simd/scalar_ops-inl.h): load, store,
// broadcast, set1, add, sub, mul, div, sqrt, abs, copySign, maxFirst,
// minFirst, greater, either, any and select.
//
// Every lane computes the same operations in the same order and grouping on
// every level, so all levels give the same bits.

// The constants of one vector of lanes: the step's (common/exact_step-inl.h)
// and those of the cubic interpolants.
template <class Ops>
struct ExactVector : StepVector<Ops> {
  using V = typename Ops::V;
  V cubicStep, cubicShare, slopeBound;

  ExactVector(const ExactLaneConstants& c, std::size_t at)
      : StepVector<Ops>{Ops::load(c.p11 + at), Ops::load(c.p12 + at), Ops::load(c.p21 + at),
                        Ops::load(c.p22 + at), Ops::load(c.qa1 + at), Ops::load(c.qa2 + at),
                        Ops::load(c.qb1 + at), Ops::load(c.qb2 + at), Ops::load(c.twoZeta + at)},
        cubicStep(Ops::load(c.cubicStep + at)), cubicShare(Ops::load(c.cubicShare + at)),
        slopeBound(Ops::load(c.slopeBound + at)) {}
};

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

// A quantity's reach at one end of a step, |q| + (H / 3) |q'|. The cubic
// Hermite interpolant on s in [0, 1] is
//   c(s) = h00 (f0 + m0 h10 / h00) + h01 (f1 + m1 h11 / h01),  m = H q',
// with h00 + h01 = 1, both >= 0, and |h10| / h00 = s / (1 + 2 s) <= 1/3,
// |h11| / h01 = (1 - s) / (3 - 2 s) <= 1/3: a mean of two values within the
// ends' reaches, so |c| stays within the larger reach.
// A reach that is NaN (0 times an infinite slope, where a lane is not
// interpolated or the record overflows the state) bounds nothing: it reads
// as +Inf, which exceeds every finite peak, so that such a step is taken
// whether the lane runs alone or beside others. Finite reaches are unchanged.
template <class Ops>
inline typename Ops::V unboundedIfNaN(typename Ops::V reach) {
  return Ops::minFirst(reach, Ops::set1(std::numeric_limits<double>::infinity()));
}

template <class Ops>
inline typename Ops::V reachOf(const ExactVector<Ops>& c, typename Ops::V q, typename Ops::V slope) {
  return unboundedIfNaN<Ops>(Ops::add(Ops::abs(q), Ops::mul(c.slopeBound, Ops::abs(slope))));
}

// A vector of lanes at one sample, with what betweenSamples needs of it:
// a = y1 + 2 zeta y2 (the negated absolute acceleration) and the
// derivatives in tau, y2' = p - a and a' = y2 + 2 zeta y2' (y1' = y2).
template <class Ops>
struct SampleState {
  typename Ops::V y1, y2, a, d2, dA;
};

// Field by field, so that the compiler keeps the states in registers.
template <class Ops>
inline void copyState(SampleState<Ops>& to, const SampleState<Ops>& from) {
  to.y1 = from.y1;
  to.y2 = from.y2;
  to.a = from.a;
  to.d2 = from.d2;
  to.dA = from.dA;
}

// The state after one step from `from`, with its derivatives.
template <class Ops>
inline SampleState<Ops> stepFrom(const ExactVector<Ops>& c, const SampleState<Ops>& from, typename Ops::V pPrev,
                                 typename Ops::V p) {
  SampleState<Ops> s = from;
  exactStep<Ops>(c, pPrev, p, s.y1, s.y2);
  s.a = negAbsAcceleration<Ops>(c, s.y1, s.y2);
  s.d2 = Ops::sub(p, s.a);
  s.dA = Ops::add(s.y2, Ops::mul(c.twoZeta, s.d2));
  return s;
}

// The reaches of the three quantities at one sample.
template <class Ops>
struct Reaches {
  typename Ops::V y1, y2, a;
};

template <class Ops>
inline Reaches<Ops> reachesOf(const ExactVector<Ops>& c, const SampleState<Ops>& s) {
  return {reachOf<Ops>(c, s.y1, s.y2), reachOf<Ops>(c, s.y2, s.d2), reachOf<Ops>(c, s.a, s.dA)};
}

// The peaks of a vector of lanes.
template <class Ops>
struct Peaks {
  typename Ops::V y1, y2, a;
};

// The lanes in which some quantity's reach exceeds its peak.
template <class Ops>
inline typename Ops::Mask exceeds(const Reaches<Ops>& r, const Peaks<Ops>& peaks) {
  return Ops::either(Ops::either(Ops::greater(r.y1, peaks.y1), Ops::greater(r.y2, peaks.y2)),
                     Ops::greater(r.a, peaks.a));
}

// The larger of each quantity's reaches at a step's two ends.
template <class Ops>
inline Reaches<Ops> stepReaches(const Reaches<Ops>& from, const Reaches<Ops>& to) {
  return {Ops::maxFirst(from.y1, to.y1), Ops::maxFirst(from.y2, to.y2), Ops::maxFirst(from.a, to.a)};
}

// Bounds of the reaches over a chunk's states from the largest magnitudes
// of y1, y2, y2' and a over them: a' = y2 + 2 zeta y2' gives
// |a'| <= |y2| + 2 zeta |y2'|. Rounding is monotone and
// |fl(x + y)| <= fl(|x| + |y|), so each bound is at least the reach that
// reachOf computes at every one of the states.
template <class Ops>
inline Reaches<Ops> chunkReaches(const ExactVector<Ops>& c, typename Ops::V y1, typename Ops::V y2,
                                 typename Ops::V a, typename Ops::V d2) {
  const auto dA = Ops::add(y2, Ops::mul(c.twoZeta, d2));
  return {unboundedIfNaN<Ops>(Ops::add(y1, Ops::mul(c.slopeBound, y2))),
          unboundedIfNaN<Ops>(Ops::add(y2, Ops::mul(c.slopeBound, d2))),
          unboundedIfNaN<Ops>(Ops::add(a, Ops::mul(c.slopeBound, dA)))};
}

// One quantity's peak over a step: in the lanes where its reach exceeds the
// peak, the interpolant's interior extremes (none where the lane is not
// interpolated: cubicShare 0) and the end value |f1|; in the others the peak
// stays as it is, as it does when the lane runs alone and the step is not
// taken, so that the lanes sharing a vector never change each other's peaks.
template <class Ops>
inline typename Ops::V stepPeak(const ExactVector<Ops>& c, typename Ops::V reach, typename Ops::V f0,
                                typename Ops::V f1, typename Ops::V d0, typename Ops::V d1,
                                typename Ops::V peak) {
  const auto mayExceed = Ops::greater(reach, peak);
  const auto interior = Ops::mul(
      hermiteInteriorPeak<Ops>(f0, f1, Ops::mul(c.cubicStep, d0), Ops::mul(c.cubicStep, d1)), c.cubicShare);
  return Ops::maxFirst(Ops::select(mayExceed, Ops::maxFirst(interior, Ops::abs(f1))), peak);
}

// The three peaks after a kept step from `from` to `to`.
template <class Ops>
inline void keepStepPeaks(const ExactVector<Ops>& c, const SampleState<Ops>& from, const SampleState<Ops>& to,
                          Peaks<Ops>& peaks) {
  const Reaches<Ops> reach = stepReaches<Ops>(reachesOf<Ops>(c, from), reachesOf<Ops>(c, to));
  // A quantity whose reach exceeds its peak in no lane keeps its peak.
  if (Ops::any(Ops::greater(reach.y1, peaks.y1))) {
    peaks.y1 = stepPeak<Ops>(c, reach.y1, from.y1, to.y1, from.y2, to.y2, peaks.y1);
  }
  if (Ops::any(Ops::greater(reach.y2, peaks.y2))) {
    peaks.y2 = stepPeak<Ops>(c, reach.y2, from.y2, to.y2, from.d2, to.d2, peaks.y2);
  }
  if (Ops::any(Ops::greater(reach.a, peaks.a))) {
    peaks.a = stepPeak<Ops>(c, reach.a, from.a, to.a, from.dA, to.dA, peaks.a);
  }
}

template <class Ops>
inline void storePeaks(const Peaks<Ops>& peaks, std::size_t at, ExactLanePeaks& out) {
  Ops::store(out.y1 + at, peaks.y1);
  Ops::store(out.y2 + at, peaks.y2);
  Ops::store(out.absAcc + at, peaks.a);
}

// Where sample i of the record is (ExactSamples): kPaired, in the pairs of a
// transform's parts.
template <bool kPaired>
inline const double* sampleAt(const ExactSamples& samples, std::int32_t i) {
  if constexpr (kPaired) {
    return (i & 1) != 0 ? samples.even + ((i + 1) >> 1) : samples.odd + (i >> 1);
  } else {
    return samples.record + i;
  }
}

// One pass over the record for G vectors of lanes from lane `first` on, all
// from rest, peaks at samples.
template <class Ops, std::size_t G, bool kPaired>
void atSamplesLoop(const ExactSamples& samples, std::int32_t n, const ExactLaneConstants& lanes, std::size_t first,
                   ExactLanePeaks& out) {
  using V = typename Ops::V;
  constexpr auto W = static_cast<std::size_t>(Ops::kWidth);
  const V zero = Ops::set1(0.0);
  const V negZero = Ops::set1(-0.0);
  V y1[G], y2[G];
  Peaks<Ops> peaks[G];
#pragma GCC unroll 16
  for (std::size_t g = 0; g < G; ++g) {
    y1[g] = y2[g] = zero;
    peaks[g] = {zero, zero, zero};
  }
  V pPrev = zero;
  for (std::int32_t i = 0; i < n; ++i) {
    const V p = Ops::sub(negZero, Ops::broadcast(sampleAt<kPaired>(samples, i)));
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) {
      const ExactVector<Ops> c(lanes, first + g * W);
      exactStep<Ops>(c, pPrev, p, y1[g], y2[g]);
      peaks[g].y1 = keepPeak<Ops>(y1[g], peaks[g].y1);
      peaks[g].y2 = keepPeak<Ops>(y2[g], peaks[g].y2);
      peaks[g].a = keepPeak<Ops>(negAbsAcceleration<Ops>(c, y1[g], y2[g]), peaks[g].a);
    }
    pPrev = p;
  }
#pragma GCC unroll 16
  for (std::size_t g = 0; g < G; ++g) storePeaks<Ops>(peaks[g], first + g * W, out);
}

// Samples per chunk of betweenSamplesLoop.
inline constexpr std::int32_t kChunk = 16;

// The same with the peaks between samples too. The record goes in chunks of
// kChunk samples: the first pass over a chunk advances the state and keeps
// the steps on which some lane's reach exceeds its peak as of the chunk's
// start; the second takes each kept step's peaks in order, with the peaks as
// they then are. A step left out has every reach within the peaks, so taking
// it would change none: the result is that of taking every step in turn,
// whichever steps are kept, and so the same at every vector width. The
// first pass thus needs few registers and no division; since a chunk's peaks
// stay put during it, a step is kept where the reaches at its end or at its
// start (the step before's end) exceed them. Once the peaks have grown, most
// chunks keep no step at all, so a quicker pass goes first: it advances the
// state and keeps only the largest magnitudes of y1, y2, y2' and a at the
// chunk's states, with no test and no branch per step, and bounds every
// state's reaches from them (chunkReaches); in a vector where no bound
// exceeds its peak in any lane, no step would be kept and the chunk is done,
// and only the other vectors run it again from its start as above (one
// vector's growing peaks do not make its neighbours in the pass run again).
// Measured on fine records at 2 to 64 samples per period, the quick pass
// took about a third off the loop; the bounds from the largest magnitudes
// instead of the largest reaches (about a third fewer operations per step,
// 4 % of a real call's chunks run again instead of 1.5 %) and two vectors
// per pass another fifth; running again only the vectors that need it,
// about a fifth more.
template <class Ops, std::size_t G, bool kPaired>
void betweenSamplesLoop(const ExactSamples& samples, std::int32_t n, const ExactLaneConstants& lanes,
                        std::size_t first, ExactLanePeaks& out) {
  using V = typename Ops::V;
  constexpr auto W = static_cast<std::size_t>(Ops::kWidth);
  const V zero = Ops::set1(0.0);
  const V negZero = Ops::set1(-0.0);
  SampleState<Ops> state[G];
  Peaks<Ops> peaks[G];
#pragma GCC unroll 16
  for (std::size_t g = 0; g < G; ++g) {
    state[g] = {zero, zero, zero, zero, zero};
    peaks[g] = {zero, zero, zero};
  }
  struct Step {
    SampleState<Ops> from, to;
  };
  Step kept[G][kChunk];
  std::int32_t count[G];
  V pPrev = zero;
  for (std::int32_t start = 0; start < n; start += (n - start < kChunk ? n - start : kChunk)) {
    const std::int32_t end = start + (n - start < kChunk ? n - start : kChunk);
    // The quick pass: the chunk's states and the largest magnitudes of
    // their quantities, from its start on, then the bounds of their
    // reaches. Where none exceeds its peak in any lane, no step would be
    // kept: the peaks stay and the state is the one reached, its
    // derivatives computed as stepFrom computes them.
    SampleState<Ops> chunkStart[G];
    V largestY1[G], largestY2[G], largestA[G], largestD2[G];
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) {
      copyState<Ops>(chunkStart[g], state[g]);
      largestY1[g] = Ops::abs(state[g].y1);
      largestY2[g] = Ops::abs(state[g].y2);
      largestA[g] = Ops::abs(state[g].a);
      largestD2[g] = Ops::abs(state[g].d2);
    }
    const V chunkStartP = pPrev;
    for (std::int32_t i = start; i < end; ++i) {
      const V p = Ops::sub(negZero, Ops::broadcast(sampleAt<kPaired>(samples, i)));
#pragma GCC unroll 16
      for (std::size_t g = 0; g < G; ++g) {
        const ExactVector<Ops> c(lanes, first + g * W);
        exactStep<Ops>(c, pPrev, p, state[g].y1, state[g].y2);
        state[g].a = negAbsAcceleration<Ops>(c, state[g].y1, state[g].y2);
        largestY1[g] = Ops::maxFirst(Ops::abs(state[g].y1), largestY1[g]);
        largestY2[g] = Ops::maxFirst(Ops::abs(state[g].y2), largestY2[g]);
        largestA[g] = Ops::maxFirst(Ops::abs(state[g].a), largestA[g]);
        largestD2[g] = Ops::maxFirst(Ops::abs(Ops::sub(p, state[g].a)), largestD2[g]);
      }
      pPrev = p;
    }
    Reaches<Ops> largest[G];
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) {
      const ExactVector<Ops> c(lanes, first + g * W);
      state[g].d2 = Ops::sub(pPrev, state[g].a);
      state[g].dA = Ops::add(state[g].y2, Ops::mul(c.twoZeta, state[g].d2));
      largest[g] = chunkReaches<Ops>(c, largestY1[g], largestY2[g], largestA[g], largestD2[g]);
    }
    bool again[G];  // the vectors whose bounds exceed a peak
    bool quiet = true;
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) {
      again[g] = Ops::any(exceeds<Ops>(largest[g], peaks[g]));
      quiet = quiet && !again[g];
    }
    if (quiet) [[likely]] continue;
    // Otherwise the chunk again from its start, keeping its steps, for those
    // vectors only: the others are done, as above.
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g)
      if (again[g]) copyState<Ops>(state[g], chunkStart[g]);
    pPrev = chunkStartP;
    typename Ops::Mask startExceeds[G];  // at the last sample
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) {
      count[g] = 0;
      startExceeds[g] = Ops::greater(zero, zero);  // no lane
      if (again[g])
        startExceeds[g] = exceeds<Ops>(reachesOf<Ops>(ExactVector<Ops>(lanes, first + g * W), state[g]), peaks[g]);
    }
    for (std::int32_t i = start; i < end; ++i) {
      const V p = Ops::sub(negZero, Ops::broadcast(sampleAt<kPaired>(samples, i)));
#pragma GCC unroll 16
      for (std::size_t g = 0; g < G; ++g) {
        if (!again[g]) continue;
        const ExactVector<Ops> c(lanes, first + g * W);
        const SampleState<Ops> to = stepFrom<Ops>(c, state[g], pPrev, p);
        const auto endExceeds = exceeds<Ops>(reachesOf<Ops>(c, to), peaks[g]);
        if (Ops::any(Ops::either(startExceeds[g], endExceeds))) [[unlikely]] {
          Step& k = kept[g][count[g]++];
          copyState<Ops>(k.from, state[g]);
          copyState<Ops>(k.to, to);
        }
        copyState<Ops>(state[g], to);
        startExceeds[g] = endExceeds;
      }
      pPrev = p;
    }
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) {
      const ExactVector<Ops> c(lanes, first + g * W);
      for (std::int32_t j = 0; j < count[g]; ++j) keepStepPeaks<Ops>(c, kept[g][j].from, kept[g][j].to, peaks[g]);
    }
  }
#pragma GCC unroll 16
  for (std::size_t g = 0; g < G; ++g) storePeaks<Ops>(peaks[g], first + g * W, out);
}

template <class Ops, std::size_t G, bool kBetweenSamples, bool kPaired>
void exactLoop(const ExactSamples& samples, std::int32_t n, const ExactLaneConstants& lanes, std::size_t first,
               ExactLanePeaks& out) {
  if constexpr (kBetweenSamples) {
    betweenSamplesLoop<Ops, G, kPaired>(samples, n, lanes, first, out);
  } else {
    atSamplesLoop<Ops, G, kPaired>(samples, n, lanes, first, out);
  }
}

// exactLoop for the fewest vectors (up to G) that hold the lanes from first on.
template <class Ops, std::size_t G, bool kBetweenSamples, bool kPaired>
void exactGroups(const ExactSamples& samples, std::int32_t n, const ExactLaneConstants& lanes, std::size_t first,
                 std::int32_t groups, ExactLanePeaks& peaks) {
  if constexpr (G > 1) {
    if (groups < static_cast<std::int32_t>(G)) {
      exactGroups<Ops, G - 1, kBetweenSamples, kPaired>(samples, n, lanes, first, groups, peaks);
      return;
    }
  }
  exactLoop<Ops, G, kBetweenSamples, kPaired>(samples, n, lanes, first, peaks);
}

// A block's lanes, G vectors per pass over the record at most: up to
// AtGroups for peaks at samples, BetweenGroups for peaks between them (whose
// loop holds more state).
template <class Ops, std::size_t AtGroups, std::size_t BetweenGroups, bool kPaired>
void exactBlockOf(const ExactSamples& samples, std::int32_t n, PeakSampling sampling,
                  const ExactLaneConstants& lanes, std::int32_t count, ExactLanePeaks& peaks) {
  const bool between = sampling == PeakSampling::betweenSamples;
  const auto perPass = static_cast<std::int32_t>(between ? BetweenGroups : AtGroups);
  const std::int32_t groups = (count + Ops::kWidth - 1) / Ops::kWidth;
  for (std::int32_t done = 0; done < groups; done += perPass) {
    const auto first = static_cast<std::size_t>(done * Ops::kWidth);
    const std::int32_t left = groups - done;
    if (between) {
      exactGroups<Ops, BetweenGroups, true, kPaired>(samples, n, lanes, first, left, peaks);
    } else {
      exactGroups<Ops, AtGroups, false, kPaired>(samples, n, lanes, first, left, peaks);
    }
  }
}

// The same, the record read in order or in pairs as samples say.
template <class Ops, std::size_t AtGroups, std::size_t BetweenGroups>
void exactBlock(const ExactSamples& samples, std::int32_t n, PeakSampling sampling, const ExactLaneConstants& lanes,
                std::int32_t count, ExactLanePeaks& peaks) {
  if (samples.record != nullptr) {
    exactBlockOf<Ops, AtGroups, BetweenGroups, false>(samples, n, sampling, lanes, count, peaks);
  } else {
    exactBlockOf<Ops, AtGroups, BetweenGroups, true>(samples, n, sampling, lanes, count, peaks);
  }
}
