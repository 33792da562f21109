// RotD's history loop, written once for every instruction set: kWidth / 2
// oscillators per vector, each with component 1 and component 2 in a pair
// of adjacent lanes (component 1 in the lower), stepping the exact recurrence
// (common/exact_step-inl.h) with exactHistoryPair's operations, so the same
// bits; the extremes of both trajectories are found on the way, while the
// data are at hand. Not a self-contained header: included inside an
// anonymous namespace after an Ops type with pairs, swapPairs and negate
// (simd/), common/exact_step-inl.h, <algorithm>, <limits> and rotd/lanes.h.

// A block's running extremes of each oscillator's trajectory (see
// noteBlockExtremes).
template <class Ops>
struct RunningExtremes {
  typename Ops::V hi, lo, hiSum, loSum, hiDifference;
};

template <class Ops>
RunningExtremes<Ops> startExtremes() {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const typename Ops::V inf = Ops::set1(kInfinity), minusInf = Ops::set1(-kInfinity);
  return {minusInf, inf, minusInf, inf, minusInf};
}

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

// The block's extremes of each oscillator's trajectory (lane pair k) into
// its histories' field.
template <class Ops>
void note(const RunningExtremes<Ops>& e, std::int32_t start, RotdHistories out[],
          TrajectoryExtremes RotdHistories::*extremes) {
  double hi[Ops::kWidth], lo[Ops::kWidth], hiSum[Ops::kWidth], loSum[Ops::kWidth], hiDifference[Ops::kWidth];
  Ops::store(hi, e.hi);
  Ops::store(lo, e.lo);
  Ops::store(hiSum, e.hiSum);
  Ops::store(loSum, e.loSum);
  Ops::store(hiDifference, e.hiDifference);
  for (std::int32_t k = 0; 2 * k < Ops::kWidth; ++k) {
    noteBlockExtremes(hi + 2 * k, lo + 2 * k, hiSum + 2 * k, loSum + 2 * k, hiDifference + 2 * k, start,
                      start == 0, out[k].*extremes);
  }
}

// Sample i of each lane pair k into out[k]'s histories of components 1 and 2.
template <class Ops>
inline void storeSample(typename Ops::V v, std::int32_t i, RotdHistories out[], double* RotdHistories::*first,
                        double* RotdHistories::*second) {
  double lanes[Ops::kWidth];
  Ops::store(lanes, v);
  for (std::int32_t k = 0; 2 * k < Ops::kWidth; ++k) {
    (out[k].*first)[i] = lanes[2 * k];
    (out[k].*second)[i] = lanes[2 * k + 1];
  }
}

template <class Ops>
void historiesWithExtremes(const double a[], const double b[], std::int32_t n, const StepConstants oscillators[],
                           RotdHistories out[]) {
  using V = typename Ops::V;
  static_assert(Ops::kWidth % 2 == 0);
  const StepVector<Ops> c = stepVector<Ops>(oscillators, 2);
  const V negativeZero = Ops::set1(-0.0);
  V y1 = Ops::set1(0.0), y2 = Ops::set1(0.0), pPrev = Ops::set1(0.0);
  for (std::int32_t start = 0; start < n; start += kExtremesBlock) {
    const std::int32_t end = std::min(n, start + kExtremesBlock);
    RunningExtremes<Ops> pseudo = startExtremes<Ops>(), absolute = startExtremes<Ops>();
    for (std::int32_t i = start; i < end; ++i) {
      const V p = Ops::sub(negativeZero, Ops::pairs(a[i], b[i]));
      exactStep<Ops>(c, pPrev, p, y1, y2);
      // The absolute acceleration -(y1 + 2 zeta y2), negated by its sign bit.
      const V acceleration = Ops::negate(negAbsAcceleration<Ops>(c, y1, y2));
      storeSample<Ops>(y1, i, out, &RotdHistories::pseudoA, &RotdHistories::pseudoB);
      storeSample<Ops>(acceleration, i, out, &RotdHistories::absA, &RotdHistories::absB);
      include<Ops>(pseudo, y1);
      include<Ops>(absolute, acceleration);
      pPrev = p;
    }
    note<Ops>(pseudo, start, out, &RotdHistories::pseudoExtremes);
    note<Ops>(absolute, start, out, &RotdHistories::absExtremes);
  }
}
