// RotD's history loop, written once for every instruction set: kWidth / 2
// oscillators per vector, each with component 1 and component 2 in a pair
// of adjacent lanes (component 1 in the lower), stepping the exact recurrence
// (common/exact_step-inl.h) with exactHistoryPair's operations, so the same
// bits. Each point of both trajectories (the pseudo and the absolute
// acceleration) is tested against its trajectory's box as it is made and
// kept only outside it (Candidates, rotd/lanes.h); the octagons are rebuilt
// from the kept points every kCandidatesBlock samples. Not a self-contained
// header: included inside an anonymous namespace after an Ops type with
// the lane pairs' operations (the contract is in simd/scalar_ops-inl.h),
// common/exact_step-inl.h, rotd/filter-inl.h, <algorithm>, <cstdint>,
// <limits> and rotd/lanes.h.

// The running extremes of candidates, kWidth / 2 points per vector in lane
// pairs (x, y): the largest and smallest of v, of v + swap(v) (x + y in both
// lanes) and the largest of swap(v) - v (y - x, and x - y, whose largest is
// minus the smallest of y - x).
template <class Ops>
struct RunningExtremes {
  typename Ops::V hi, lo, hiSum, loSum, hiDifference;
};

template <class Ops>
inline void include(RunningExtremes<Ops>& e, typename Ops::V v) {
  const typename Ops::V swapped = Ops::swapPairs(v);
  const typename Ops::V sum = Ops::add(v, swapped);
  const typename Ops::V difference = Ops::sub(swapped, v);
  e.hi = Ops::maxFirst(v, e.hi);
  e.lo = Ops::minFirst(v, e.lo);
  e.hiSum = Ops::maxFirst(sum, e.hiSum);
  e.loSum = Ops::minFirst(sum, e.loSum);
  e.hiDifference = Ops::maxFirst(difference, e.hiDifference);
}

// No candidates yet, their storage kept. The vertices stand as NaN until
// found: an octagon with a NaN vertex has no inside and an empty box.
inline void startCandidates(Candidates& t) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  t.count = 0;
  t.scanned = 0;
  for (int j = 0; j < 4; ++j) {
    t.hi[j] = -kInfinity;
    t.lo[j] = kInfinity;
    t.hiX[j] = t.hiY[j] = t.loX[j] = t.loY[j] = nan;
  }
  t.filter = Filter::everySample;
}

// The candidates not yet scanned into t's extremes; where any grew, the
// octagon of the new extreme points. Until every projection has a largest
// and a smallest value (a candidate with no NaN, none infinite the wrong
// way) no point is dropped.
template <class Ops>
void scanCandidates(Candidates& t) {
  constexpr std::int32_t kEach = Ops::kWidth / 2;  // points per vector
  const std::int32_t from = t.scanned, to = t.count;
  if (from == to) return;
  const double* const points = t.points;  // held: the writes to t below cannot move it
  const RunningExtremes<Ops> before{Ops::pairs(t.hi[0], t.hi[2]), Ops::pairs(t.lo[0], t.lo[2]),
                                    Ops::set1(t.hi[1]), Ops::set1(t.lo[1]), Ops::pairs(t.hi[3], -t.lo[3])};
  // Two sets of extremes, for two vectors a pass: each maximum waits on the
  // one before it, and two chains run side by side. Maxima and minima are
  // exact, so joining them gives the same values (but for the sign of a
  // zero, which no comparison sees).
  RunningExtremes<Ops> e = before, other = before;
  std::int32_t c = from;
  for (; c + 2 * kEach <= to; c += 2 * kEach) {
    include<Ops>(e, Ops::load(points + 2 * c));
    include<Ops>(other, Ops::load(points + 2 * (c + kEach)));
  }
  e.hi = Ops::maxFirst(other.hi, e.hi);
  e.lo = Ops::minFirst(other.lo, e.lo);
  e.hiSum = Ops::maxFirst(other.hiSum, e.hiSum);
  e.loSum = Ops::minFirst(other.loSum, e.loSum);
  e.hiDifference = Ops::maxFirst(other.hiDifference, e.hiDifference);
  for (; c + kEach <= to; c += kEach) include<Ops>(e, Ops::load(points + 2 * c));
  // Each point left in every pair of a vector.
  for (; c < to; ++c) include<Ops>(e, Ops::broadcastPair(points + 2 * c));
  t.scanned = to;
  // Most scans find nothing new, which one test of the lanes tells.
  const typename Ops::Mask grown =
      Ops::either(Ops::either(Ops::greater(e.hi, before.hi), Ops::greater(before.lo, e.lo)),
                  Ops::either(Ops::either(Ops::greater(e.hiSum, before.hiSum), Ops::greater(before.loSum, e.loSum)),
                              Ops::greater(e.hiDifference, before.hiDifference)));
  if (!Ops::any(grown)) return;
  double hi[Ops::kWidth], lo[Ops::kWidth], hiSum[Ops::kWidth], loSum[Ops::kWidth], hiDifference[Ops::kWidth];
  Ops::store(hi, e.hi);
  Ops::store(lo, e.lo);
  Ops::store(hiSum, e.hiSum);
  Ops::store(loSum, e.loSum);
  Ops::store(hiDifference, e.hiDifference);
  double hiNow[4] = {hi[0], hiSum[0], hi[1], hiDifference[0]};
  double loNow[4] = {lo[0], loSum[0], lo[1], hiDifference[1]};  // the last negated below
  for (std::int32_t k = 1; k < kEach; ++k) {
    const double h[4] = {hi[2 * k], hiSum[2 * k], hi[2 * k + 1], hiDifference[2 * k]};
    const double l[4] = {lo[2 * k], loSum[2 * k], lo[2 * k + 1]};
    for (int j = 0; j < 4; ++j) hiNow[j] = h[j] > hiNow[j] ? h[j] : hiNow[j];
    for (int j = 0; j < 3; ++j) loNow[j] = l[j] < loNow[j] ? l[j] : loNow[j];
    loNow[3] = hiDifference[2 * k + 1] > loNow[3] ? hiDifference[2 * k + 1] : loNow[3];
  }
  loNow[3] = -loNow[3];
  // The extremes that grew (bit j: the largest of projection j, bit 4 + j:
  // the smallest), each found again, by equality, at the first new candidate
  // reaching it.
  int grew = 0;
  for (int j = 0; j < 4; ++j) {
    if (hiNow[j] > t.hi[j]) {
      t.hi[j] = hiNow[j];
      grew |= 1 << j;
    }
    if (loNow[j] < t.lo[j]) {
      t.lo[j] = loNow[j];
      grew |= 16 << j;
    }
  }
  if (grew == 0) return;
  // The points equal to a grown extreme in some lane, kEach at a time (the
  // extremes that did not grow stand as NaN, equal to nothing), then those
  // few one by one.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto target = [&](int bit, double v) { return (grew & bit) != 0 ? v : nan; };
  const RunningExtremes<Ops> sought{Ops::pairs(target(1, t.hi[0]), target(4, t.hi[2])),
                                    Ops::pairs(target(16, t.lo[0]), target(64, t.lo[2])),
                                    Ops::set1(target(2, t.hi[1])), Ops::set1(target(32, t.lo[1])),
                                    Ops::pairs(target(8, t.hi[3]), target(128, -t.lo[3]))};
  int missing = grew;
  const auto take = [&](std::int32_t i) {
    const double x = points[2 * i], y = points[2 * i + 1];
    const Projections q = project(x, y);
    for (int j = 0; j < 4; ++j) {
      if ((missing & (1 << j)) != 0 && q.p[j] == t.hi[j]) {
        t.hiX[j] = x;
        t.hiY[j] = y;
        missing &= ~(1 << j);
      }
      if ((missing & (16 << j)) != 0 && q.p[j] == t.lo[j]) {
        t.loX[j] = x;
        t.loY[j] = y;
        missing &= ~(16 << j);
      }
    }
  };
  std::int32_t i = from;
  for (; i + kEach <= to && missing != 0; i += kEach) {
    const typename Ops::V v = Ops::load(points + 2 * i);
    const typename Ops::V swapped = Ops::swapPairs(v);
    const typename Ops::Mask hit = Ops::either(
        Ops::either(Ops::equal(v, sought.hi), Ops::equal(v, sought.lo)),
        Ops::either(Ops::either(Ops::equal(Ops::add(v, swapped), sought.hiSum),
                                Ops::equal(Ops::add(v, swapped), sought.loSum)),
                    Ops::equal(Ops::sub(swapped, v), sought.hiDifference)));
    if (Ops::any(hit)) [[unlikely]] {
      // Only the points of the lanes that hit (pair k: lanes 2k, 2k + 1),
      // in order: a point reaching a grown extreme hits in its own lanes.
      const int lanes = Ops::maskBits(hit);
      for (std::int32_t k = 0; k < kEach; ++k)
        if (((lanes >> (2 * k)) & 3) != 0) take(i + k);
    }
  }
  for (; i < to && missing != 0; ++i) take(i);
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (int j = 0; j < 4; ++j) {
    if (!(t.hi[j] > -kInfinity && t.lo[j] < kInfinity)) return;
  }
  const double px[kVertices] = {t.hiX[0], t.hiX[1], t.hiX[2], t.hiX[3], t.loX[0], t.loX[1], t.loX[2], t.loX[3]};
  const double py[kVertices] = {t.hiY[0], t.hiY[1], t.hiY[2], t.hiY[3], t.loY[0], t.loY[1], t.loY[2], t.loY[3]};
  t.filter = buildOctagon(px, py, t.lo[0], t.hi[0], t.lo[2], t.hi[2], t.octagon);
}

// The box of trajectory t into lanes 2k and 2k + 1 of lo and hi: a point
// (x, y) is inside where x > lo[2k], y > lo[2k + 1], hi[2k] > x and
// hi[2k + 1] > y. Empty (+inf, -inf) where the filter drops nothing.
inline void boxLanes(const Candidates& t, std::size_t k, double lo[], double hi[]) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const bool octagon = t.filter == Filter::octagon;
  lo[2 * k] = octagon ? t.octagon.x0 : kInfinity;
  lo[2 * k + 1] = octagon ? t.octagon.y0 : kInfinity;
  hi[2 * k] = octagon ? t.octagon.x1 : -kInfinity;
  hi[2 * k + 1] = octagon ? t.octagon.y1 : -kInfinity;
}


// Each lane pair k's point (x, y) of v written at at[k], and at[k] moved on
// past it unless it is strictly inside the box (lo, hi) of its lanes: no
// branch, the outcome in the count alone.

template <class Ops>
inline void keepOutside(typename Ops::V v, typename Ops::V lo, typename Ops::V hi, double* at[]) {
  static_assert(Ops::kWidth == 2 || Ops::kWidth == 4 || Ops::kWidth == 8);
  const int inside = insideBoxBits<Ops>(v, lo, hi);
  if constexpr (Ops::kWidth == 8) {
    Ops::template storePair<0>(at[0], v);
    at[0] += advanceOf(inside, 0);
    Ops::template storePair<1>(at[1], v);
    at[1] += advanceOf(inside, 1);
    Ops::template storePair<2>(at[2], v);
    at[2] += advanceOf(inside, 2);
    Ops::template storePair<3>(at[3], v);
    at[3] += advanceOf(inside, 3);
  } else {
    Ops::template storePair<0>(at[0], v);
    at[0] += kAdvance[0][inside];
    if constexpr (Ops::kWidth == 4) {
      Ops::template storePair<1>(at[1], v);
      at[1] += kAdvance[1][inside];
    }
  }
}

// kWidth / 2 oscillators per pass, oscillator k in lane pair k, with its
// trajectories in out[2k] and out[2k + 1].
template <class Ops>
void historiesWithCandidates(const double loads[], std::int32_t n, const StepConstants oscillators[],
                             Candidates out[]) {
  using V = typename Ops::V;
  static_assert(Ops::kWidth % 2 == 0);
  constexpr std::size_t K = Ops::kWidth / 2;
  const StepVector<Ops> c = stepVector<Ops>(oscillators, 2);
  // The boxes of the pseudo (0) and absolute (1) acceleration trajectories,
  // and where each trajectory's next point goes.
  double lo[2][Ops::kWidth], hi[2][Ops::kWidth];
  double* pseudoAt[K];
  double* absAt[K];
  for (std::size_t k = 0; k < K; ++k) {
    startCandidates(out[2 * k]);
    startCandidates(out[2 * k + 1]);
    boxLanes(out[2 * k], k, lo[0], hi[0]);
    boxLanes(out[2 * k + 1], k, lo[1], hi[1]);
    pseudoAt[k] = out[2 * k].points;
    absAt[k] = out[2 * k + 1].points;
  }
  V y1 = Ops::set1(0.0), y2 = Ops::set1(0.0), pPrev = Ops::set1(0.0);
  for (std::int32_t start = 0; start < n; start += kCandidatesBlock) {
    const std::int32_t end = std::min(n, start + kCandidatesBlock);
    const V pseudoLo = Ops::load(lo[0]), pseudoHi = Ops::load(hi[0]);
    const V absLo = Ops::load(lo[1]), absHi = Ops::load(hi[1]);
    for (std::int32_t i = start; i < end; ++i) {
      const V p = Ops::broadcastPair(loads + 2 * i);
      exactStep<Ops>(c, pPrev, p, y1, y2);
      keepOutside<Ops>(y1, pseudoLo, pseudoHi, pseudoAt);
      // y1 + 2 zeta y2: the absolute acceleration negated.
      keepOutside<Ops>(negAbsAcceleration<Ops>(c, y1, y2), absLo, absHi, absAt);
      pPrev = p;
    }
    for (std::size_t k = 0; k < K; ++k) {
      Candidates& pseudo = out[2 * k];
      Candidates& absolute = out[2 * k + 1];
      pseudo.count = static_cast<std::int32_t>((pseudoAt[k] - pseudo.points) / 2);
      absolute.count = static_cast<std::int32_t>((absAt[k] - absolute.points) / 2);
      scanCandidates<Ops>(pseudo);
      scanCandidates<Ops>(absolute);
      boxLanes(pseudo, k, lo[0], hi[0]);
      boxLanes(absolute, k, lo[1], hi[1]);
    }
  }
}
