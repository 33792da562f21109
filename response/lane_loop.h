// The sample loop of the linear-acceleration step over SIMD lanes, written
// once for every instruction set. Each instruction-set file includes it inside
// its own anonymous namespace, after defining an Ops type of vector operations,
// so that every instantiation has internal linkage and is compiled with that
// file's flags only. It expects <cstddef>, <cstdint> and sweep.h to be included already.
//
// Ops provides: type V; kWidth; load/store (unaligned), broadcast(const double*),
// set1, add, sub, mul, div, bitAndNot(a, b) = ~a & b, and
// maxFirst(a, b) = (a > b ? a : b): b when either is NaN or both are zeros.

// One pass over the record for G vectors of lanes. Every lane computes the
// scalar run's operations in their order and grouping:
//   p = -0.0 - x; du = ((A v + (p - pPrev)) + B acc) / kHat; u = u + du;
//   vNew = (a3 du - v 2) - acc / a2; accNew = (p - c vNew) - k u;
// with the peaks of |u|, |vNew| and |accNew - p|.
// p - pPrev is the same in every lane, so it is computed once per sample.
template <class Ops, std::size_t G>
void laneLoop(const double record[], std::int32_t n, const LaneConstants& lanes, LanePeaks& peaks) {
  using V = typename Ops::V;
  constexpr auto W = static_cast<std::size_t>(Ops::kWidth);
  V k[G], c[G], kHat[G], A[G], B[G], a3[G], a2[G];
  V u[G], v[G], acc[G], peakU[G], peakV[G], peakAcc[G];
  const V zero = Ops::set1(0.0);
#pragma GCC unroll 16
  for (std::size_t g = 0; g < G; ++g) {
    k[g] = Ops::load(lanes.k + g * W);
    c[g] = Ops::load(lanes.c + g * W);
    kHat[g] = Ops::load(lanes.kHat + g * W);
    A[g] = Ops::load(lanes.A + g * W);
    B[g] = Ops::load(lanes.B + g * W);
    a3[g] = Ops::load(lanes.a3 + g * W);
    a2[g] = Ops::load(lanes.a2 + g * W);
    u[g] = v[g] = acc[g] = zero;
    peakU[g] = peakV[g] = peakAcc[g] = zero;
  }
  const V negZero = Ops::set1(-0.0);
  const V two = Ops::set1(2.0);
  // The peak rule "if |s| > peak then peak = |s|", |s| = (s < 0 ? -s : s), is
  // maxFirst(fabs(s), peak): the two magnitudes differ only for -0 and NaN,
  // and neither passes the strict comparison, in both forms.
  const auto keepPeak = [negZero](V s, V peak) { return Ops::maxFirst(Ops::bitAndNot(negZero, s), peak); };
  // Each step's peaks are kept early in the next one, while its divisions
  // run: until then u, v, acc and pPrev still hold that step's u, vNew,
  // accNew and p. At rest they are zeros, which change no peak.
  const auto keepPeaks = [&](std::size_t g, V pLast) {
    peakU[g] = keepPeak(u[g], peakU[g]);
    peakV[g] = keepPeak(v[g], peakV[g]);
    peakAcc[g] = keepPeak(Ops::sub(acc[g], pLast), peakAcc[g]);
  };
  V pPrev = zero;
  for (std::int32_t i = 0; i < n; ++i) {
    const V p = Ops::sub(negZero, Ops::broadcast(record + i));
    const V dp = Ops::sub(p, pPrev);
    // Stage by stage over the groups, so that each group's divisions reach
    // the divider while the other groups' dependent operations wait.
    V du[G], accByA2[G];
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) accByA2[g] = Ops::div(acc[g], a2[g]);
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g)
      du[g] = Ops::div(Ops::add(Ops::add(Ops::mul(A[g], v[g]), dp), Ops::mul(B[g], acc[g])), kHat[g]);
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) keepPeaks(g, pPrev);
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) {
      u[g] = Ops::add(u[g], du[g]);
      const V vNew = Ops::sub(Ops::sub(Ops::mul(a3[g], du[g]), Ops::mul(v[g], two)), accByA2[g]);
      acc[g] = Ops::sub(Ops::sub(p, Ops::mul(c[g], vNew)), Ops::mul(k[g], u[g]));
      v[g] = vNew;
    }
    pPrev = p;
  }
#pragma GCC unroll 16
  for (std::size_t g = 0; g < G; ++g) {
    keepPeaks(g, pPrev);
    Ops::store(peaks.displacement + g * W, peakU[g]);
    Ops::store(peaks.velocity + g * W, peakV[g]);
    Ops::store(peaks.absAcceleration + g * W, peakAcc[g]);
  }
}

// laneLoop for the fewest vectors that hold the block's lanes.
template <class Ops, std::size_t G>
void runGroups(const double record[], std::int32_t n, const LaneConstants& lanes, std::int32_t groups,
               LanePeaks& peaks) {
  if constexpr (G > 1) {
    if (groups < static_cast<std::int32_t>(G)) {
      runGroups<Ops, G - 1>(record, n, lanes, groups, peaks);
      return;
    }
  }
  laneLoop<Ops, G>(record, n, lanes, peaks);
}

template <class Ops, std::size_t MaxGroups>
void runBlock(const double record[], std::int32_t n, const LaneConstants& lanes, std::int32_t count,
              LanePeaks& peaks) {
  runGroups<Ops, MaxGroups>(record, n, lanes, (count + Ops::kWidth - 1) / Ops::kWidth, peaks);
}
