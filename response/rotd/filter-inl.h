// RotD's octagon filter and its first pass, written once for the scalar path
// and every instruction set. Not a self-contained header: each file includes
// it inside its own anonymous namespace, after an Ops type (simd/), so that
// every instantiation has internal linkage and is compiled with that file's
// flags only. It expects <algorithm>, <cstdint>, rotd.h and rotd/lanes.h.
//
// It uses the Ops (simd/scalar_ops-inl.h): load, store, broadcast, set1,
// add, sub, mul, abs, maxFirst, minFirst, greater, bitAnd and allSet. Each
// lane computes the scalar loop's operations; maxima and minima are exact, so
// any grouping of the samples into lanes gives the scalar values but for the
// sign of a zero, which no comparison sees.

// The projections on the directions 0, 45, 90 and 135 degrees: x, x + y, y,
// y - x.
struct Projections {
  double p[4];
};
inline Projections project(double x, double y) { return {{x, x + y, y, y - x}}; }

// The largest and smallest of each projection over samples start ... end - 1
// and the values already in hiV and loV: kWidth samples at a time, each
// lane's maximum (q > m ? q : m, which maxFirst computes) taken separately
// and the lanes joined at the end, the rest one by one.
template <class Ops>
void blockExtremes(const double a[], const double b[], std::int32_t start, std::int32_t end, double hiV[4],
                   double loV[4]) {
  constexpr std::int32_t W = Ops::kWidth;
  std::int32_t i = start;
  if constexpr (W > 1) {
    typename Ops::V hi[4], lo[4];
    for (int j = 0; j < 4; ++j) {
      hi[j] = Ops::set1(hiV[j]);
      lo[j] = Ops::set1(loV[j]);
    }
    for (; i + W <= end; i += W) {
      const typename Ops::V x = Ops::load(a + i), y = Ops::load(b + i);
      const typename Ops::V q[4] = {x, Ops::add(x, y), y, Ops::sub(y, x)};
      for (int j = 0; j < 4; ++j) {
        hi[j] = Ops::maxFirst(q[j], hi[j]);
        lo[j] = Ops::minFirst(q[j], lo[j]);
      }
    }
    for (int j = 0; j < 4; ++j) {
      double h[Ops::kWidth], l[Ops::kWidth];
      Ops::store(h, hi[j]);
      Ops::store(l, lo[j]);
      hiV[j] = h[0];
      loV[j] = l[0];
      for (std::int32_t k = 1; k < W; ++k) {
        hiV[j] = h[k] > hiV[j] ? h[k] : hiV[j];
        loV[j] = l[k] < loV[j] ? l[k] : loV[j];
      }
    }
  }
  for (; i < end; ++i) {
    const Projections q = project(a[i], b[i]);
    for (int j = 0; j < 4; ++j) {
      hiV[j] = q.p[j] > hiV[j] ? q.p[j] : hiV[j];
      loV[j] = q.p[j] < loV[j] ? q.p[j] : loV[j];
    }
  }
}

// Whether (x, y) is strictly inside every edge of the octagon, by more than
// the shrink: ex[k] y - ey[k] x > h[k] for all k, each product, difference
// and comparison as written, kWidth edges at a time.
template <class Ops>
bool insideOctagon(const Octagon& o, double x, double y) {
  static_assert(kVertices % Ops::kWidth == 0);
  const typename Ops::V vx = Ops::set1(x), vy = Ops::set1(y);
  const auto inside = [&](int k) {
    const typename Ops::V cross = Ops::sub(Ops::mul(Ops::load(o.ex + k), vy), Ops::mul(Ops::load(o.ey + k), vx));
    return Ops::greater(cross, Ops::load(o.h + k));
  };
  typename Ops::Mask all = inside(0);
  for (int k = Ops::kWidth; k < kVertices; k += Ops::kWidth) all = Ops::bitAnd(all, inside(k));
  return Ops::allSet(all);
}

// Whether every point of samples start ... end - 1 is strictly inside the
// box [x0, x1] x [y0, y1], kWidth points at a time: the four comparisons of
// the test point by point in each lane, the lanes' outcomes joined, so a
// block that passes drops each of its points just as that test would.
template <class Ops>
bool blockInsideBox(const double a[], const double b[], std::int32_t start, std::int32_t end, const Octagon& o) {
  constexpr std::int32_t W = Ops::kWidth;
  std::int32_t i = start;
  bool inside = true;
  if constexpr (W > 1) {
    const typename Ops::V x0 = Ops::set1(o.x0), x1 = Ops::set1(o.x1), y0 = Ops::set1(o.y0), y1 = Ops::set1(o.y1);
    typename Ops::Mask all = Ops::greater(x1, x0);  // no point is inside an empty box
    for (; i + W <= end; i += W) {
      const typename Ops::V x = Ops::load(a + i), y = Ops::load(b + i);
      all = Ops::bitAnd(all, Ops::bitAnd(Ops::bitAnd(Ops::greater(x, x0), Ops::greater(x1, x)),
                                         Ops::bitAnd(Ops::greater(y, y0), Ops::greater(y1, y))));
    }
    inside = Ops::allSet(all);
  }
  for (; i < end && inside; ++i) inside = a[i] > o.x0 && a[i] < o.x1 && b[i] > o.y0 && b[i] < o.y1;
  return inside;
}

// rotatedPeaks' first pass (n >= 1): the extreme projections and the start
// of the first block holding each.
template <class Ops>
TrajectoryExtremes findExtremes(const double a[], const double b[], std::int32_t n) {
  TrajectoryExtremes t{};
  const Projections first = project(a[0], b[0]);
  for (int j = 0; j < 4; ++j) t.hi[j] = t.lo[j] = first.p[j];
  for (std::int32_t start = 0; start < n; start += kExtremesBlock) {
    const std::int32_t end = std::min(n, start + kExtremesBlock);
    double hiV[4], loV[4];
    for (int j = 0; j < 4; ++j) {
      hiV[j] = t.hi[j];
      loV[j] = t.lo[j];
    }
    blockExtremes<Ops>(a, b, start, end, hiV, loV);
    for (int j = 0; j < 4; ++j) {
      if (hiV[j] > t.hi[j]) {
        t.hi[j] = hiV[j];
        t.hiFrom[j] = start;
      }
      if (loV[j] < t.lo[j]) {
        t.lo[j] = loV[j];
        t.loFrom[j] = start;
      }
    }
  }
  return t;
}

// The peaks by the rotation table's symmetry: for d = 1 ... 44 the angles d,
// 180 - d, 90 - d and 90 + d have (cos, sin) (c_d, s_d), (-c_d, s_d),
// (s_d, c_d) and (-s_d, c_d) exactly (the table's other octants are swaps and
// negations of its first), so their |x cos + y sin| are |xc + ys|, |ys - xc|,
// |xs + yc| and |yc - xs| from four products, to the bit: x (-c) rounds to
// -(x c), and a sum rounds alike in either order. The angles 0, 90, 45 and
// 135 are taken as the table gives them. Entry j of each side is d = j + 1.
struct SymmetricPeaks {
  static constexpr std::int32_t kSide = 44;
  double d[kSide], opposite[kSide], below90[kSide], above90[kSide];  // d, 180 - d, 90 - d, 90 + d
  double axes[4];                                                   // 0, 90, 45, 135
};
inline constexpr std::int32_t kAxes[4] = {0, 90, 45, 135};

// P points (x[k], y[k] in every lane) into the running peaks of every angle.
// Where kWidth does not divide the 44 angles of a side (or the 4 axes), the
// last vector holds the few left, loaded and stored through a mask
// (loadFirst, storeFirst): its other lanes compute on zeros and are stored
// nowhere.
template <class Ops, std::int32_t P>
inline void plainPass(const typename Ops::V x[], const typename Ops::V y[], const double axisCosine[],
                      const double axisSine[], SymmetricPeaks& q) {
  using V = typename Ops::V;
  constexpr std::int32_t W = Ops::kWidth;
  constexpr std::int32_t kSideLeft = SymmetricPeaks::kSide % W, kAxesLeft = 4 % W;
  const auto side = [&](std::int32_t j, const auto& load, const auto& store) {
    const V c = load(rotationTable.cosine + 1 + j), s = load(rotationTable.sine + 1 + j);
    V p0 = load(q.d + j), p1 = load(q.opposite + j);
    V p2 = load(q.below90 + j), p3 = load(q.above90 + j);
#pragma GCC unroll 8
    for (std::int32_t k = 0; k < P; ++k) {
      const V xc = Ops::mul(x[k], c), ys = Ops::mul(y[k], s), xs = Ops::mul(x[k], s), yc = Ops::mul(y[k], c);
      p0 = Ops::maxFirst(Ops::abs(Ops::add(xc, ys)), p0);
      p1 = Ops::maxFirst(Ops::abs(Ops::sub(ys, xc)), p1);
      p2 = Ops::maxFirst(Ops::abs(Ops::add(xs, yc)), p2);
      p3 = Ops::maxFirst(Ops::abs(Ops::sub(yc, xs)), p3);
    }
    store(q.d + j, p0);
    store(q.opposite + j, p1);
    store(q.below90 + j, p2);
    store(q.above90 + j, p3);
  };
  const auto axes = [&](std::int32_t j, const auto& load, const auto& store) {
    const V c = load(axisCosine + j), s = load(axisSine + j);
    V peak = load(q.axes + j);
#pragma GCC unroll 8
    for (std::int32_t k = 0; k < P; ++k)
      peak = Ops::maxFirst(Ops::abs(Ops::add(Ops::mul(x[k], c), Ops::mul(y[k], s))), peak);
    store(q.axes + j, peak);
  };
  const auto load = [](const double* p) { return Ops::load(p); };
  const auto store = [](double* p, V v) { Ops::store(p, v); };
  std::int32_t j = 0;
  for (; j + W <= SymmetricPeaks::kSide; j += W) side(j, load, store);
  if constexpr (kSideLeft != 0) {
    side(j, [](const double* p) { return Ops::loadFirst(p, kSideLeft); },
         [](double* p, V v) { Ops::storeFirst(p, kSideLeft, v); });
  }
  j = 0;
  for (; j + W <= 4; j += W) axes(j, load, store);
  if constexpr (kAxesLeft != 0) {
    axes(j, [](const double* p) { return Ops::loadFirst(p, kAxesLeft); },
         [](double* p, V v) { Ops::storeFirst(p, kAxesLeft, v); });
  }
}

// rotatedPeaksPlain's peaks in lanes of angles, kPoints points per pass over
// the angles, so that each vector of cosines, sines and peaks is loaded and
// stored once for kPoints points. Each lane computes the plain method's
// |x cos + y sin| (by the symmetry above) and keeps it by the same rule, and
// each peak is the largest of the same values (all >= +0) whatever their
// order: the same bits. Point i is (a[kStride i], b[kStride i]).
template <class Ops, std::int32_t kStride = 1>
void plainPeaks(const double a[], const double b[], std::int32_t n, double peaks[]) {
  using V = typename Ops::V;
  constexpr std::int32_t kPoints = 4;
  SymmetricPeaks q;
  std::fill(q.d, q.d + SymmetricPeaks::kSide, 0.0);
  std::fill(q.opposite, q.opposite + SymmetricPeaks::kSide, 0.0);
  std::fill(q.below90, q.below90 + SymmetricPeaks::kSide, 0.0);
  std::fill(q.above90, q.above90 + SymmetricPeaks::kSide, 0.0);
  std::fill(q.axes, q.axes + 4, 0.0);
  double axisCosine[4], axisSine[4];
  for (std::int32_t j = 0; j < 4; ++j) {
    axisCosine[j] = rotationTable.cosine[kAxes[j]];
    axisSine[j] = rotationTable.sine[kAxes[j]];
  }
  std::int32_t i = 0;
  for (; i + kPoints <= n; i += kPoints) {
    V x[kPoints], y[kPoints];
    for (std::int32_t k = 0; k < kPoints; ++k) {
      x[k] = Ops::broadcast(a + kStride * (i + k));
      y[k] = Ops::broadcast(b + kStride * (i + k));
    }
    plainPass<Ops, kPoints>(x, y, axisCosine, axisSine, q);
  }
  for (; i < n; ++i) {
    const V x[1] = {Ops::broadcast(a + kStride * i)}, y[1] = {Ops::broadcast(b + kStride * i)};
    plainPass<Ops, 1>(x, y, axisCosine, axisSine, q);
  }
  for (std::int32_t j = 0; j < SymmetricPeaks::kSide; ++j) {
    peaks[j + 1] = q.d[j];
    peaks[179 - j] = q.opposite[j];
    peaks[89 - j] = q.below90[j];
    peaks[91 + j] = q.above90[j];
  }
  for (std::int32_t j = 0; j < 4; ++j) peaks[kAxes[j]] = q.axes[j];
}

// rotatedPeaksGivenExtremes: the survivors of the octagon, then the plain
// method on them.
template <class Ops>
std::int32_t filterGivenExtremes(const double a[], const double b[], std::int32_t n,
                                 const TrajectoryExtremes& extremes, double peaks[], double scratch[]) {
  Octagon o;
  const Filter filter = n <= 0 ? Filter::zero : buildOctagon(a, b, locate(a, b, n, extremes), o);
  if (filter == Filter::zero) {
    std::fill(peaks, peaks + kRotationAngles, 0.0);
    return 0;
  }
  double* const keptA = scratch;
  double* const keptB = scratch + n;
  std::int32_t m = 0;
  if (filter == Filter::octagon) {
    // Two passes: the points outside the box (most points are inside, so the
    // branch is well predicted), then, in place, those of them outside the
    // octagon, each written and kept by the count alone (a less predictable
    // outcome, and no branch to mispredict).
    // Blocks wholly inside the box, most of a response's quiet parts, are
    // passed over by their extremes alone.
    std::int32_t outsideBox = 0;
    for (std::int32_t start = 0; start < n; start += kFilterBlock) {
      const std::int32_t end = std::min(n, start + kFilterBlock);
      if (blockInsideBox<Ops>(a, b, start, end, o)) continue;
      for (std::int32_t i = start; i < end; ++i) {
        const double x = a[i], y = b[i];
        if (x > o.x0 && x < o.x1 && y > o.y0 && y < o.y1) continue;
        keptA[outsideBox] = x;
        keptB[outsideBox] = y;
        ++outsideBox;
      }
    }
    for (std::int32_t i = 0; i < outsideBox; ++i) {
      const double x = keptA[i], y = keptB[i];
      keptA[m] = x;
      keptB[m] = y;
      m += !insideOctagon<Ops>(o, x, y);
    }
  } else {
    std::copy(a, a + n, keptA);
    std::copy(b, b + n, keptB);
    m = n;
  }
  plainPeaks<Ops>(keptA, keptB, m, peaks);
  return m;
}

// Whether each of kWidth points (x[j], y[j]) is strictly inside every edge
// of the octagon: insideOctagon's products, differences and comparisons in
// lanes of points, the outcomes as bits (bit j: point j).
template <class Ops>
inline int insideOctagonBits(const Octagon& o, typename Ops::V x, typename Ops::V y) {
  typename Ops::Mask all = Ops::greater(Ops::sub(Ops::mul(Ops::set1(o.ex[0]), y), Ops::mul(Ops::set1(o.ey[0]), x)),
                                        Ops::set1(o.h[0]));
#pragma GCC unroll 8
  for (int k = 1; k < kVertices; ++k) {
    const typename Ops::V cross = Ops::sub(Ops::mul(Ops::set1(o.ex[k]), y), Ops::mul(Ops::set1(o.ey[k]), x));
    all = Ops::bitAnd(all, Ops::greater(cross, Ops::set1(o.h[k])));
  }
  return Ops::maskBits(all);
}

// How far each lane pair's pointer moves for each outcome of the box's test
// (bit j: lane j inside): past the point unless both its lanes are inside
// (keepOutside in the history loop, outsideBox here).
inline constexpr std::uint8_t kAdvance[2][16] = {{2, 2, 2, 0, 2, 2, 2, 0, 2, 2, 2, 0, 2, 2, 2, 0},
                                                 {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0}};

// Each lane of v strictly inside its lanes' bounds (lo, hi), as bits (bit
// j: lane j): the box's test of the history loop and of the final filter.
template <class Ops>
inline int insideBoxBits(typename Ops::V v, typename Ops::V lo, typename Ops::V hi) {
  return Ops::maskBits(Ops::bitAnd(Ops::greater(v, lo), Ops::greater(hi, v)));
}

// How far a pointer moves past lane pair k's point for the box's outcome
// (bit j: lane j inside) of eight lanes: past it unless both its lanes are
// inside, as kAdvance for four. A table: measured on AVX-512, computing it
// per pair made RotD's history loop no faster than AVX2's.
struct PairAdvances {
  std::uint8_t of[4][256];
};
constexpr PairAdvances pairAdvances() {
  PairAdvances a{};
  for (int k = 0; k < 4; ++k)
    for (int inside = 0; inside < 256; ++inside) a.of[k][inside] = ((inside >> (2 * k)) & 3) == 3 ? 0 : 2;
  return a;
}
inline constexpr PairAdvances kPairAdvances = pairAdvances();
inline std::int32_t advanceOf(int inside, int k) { return kPairAdvances.of[k][inside]; }

// The candidates c = 0 ... count - 1 outside the box of o, moved to the
// front in order, and how many there are: kWidth / 2 points per vector of
// pairs (the box's test of keepOutside, whose kAdvance it shares). A vector
// wholly inside, most of them, is passed over by a branch; the points of the
// others are written back and kept by the count alone.
template <class Ops>
std::int32_t outsideBox(double p[], std::int32_t count, const Octagon& o) {
  constexpr std::int32_t kEach = Ops::kWidth / 2;
  static_assert(kEach == 1 || kEach == 2 || kEach == 4);
  const typename Ops::V lo = Ops::pairs(o.x0, o.y0), hi = Ops::pairs(o.x1, o.y1);
  double* at = p;
  std::int32_t c = 0;
  for (; c + kEach <= count; c += kEach) {
    const typename Ops::V v = Ops::load(p + 2 * c);
    const int inside = insideBoxBits<Ops>(v, lo, hi);
    if (inside == (1 << Ops::kWidth) - 1) continue;
    if constexpr (kEach == 4) {
      // The points outside compressed to the front and written at `at`,
      // which is never past the vector just read: the write stays within it.
      const auto outside = Ops::pairsOf(static_cast<typename Ops::Mask>(~inside));
      at += Ops::storeCompressed(at, outside, v);
    } else {
      Ops::template storePair<0>(at, v);
      at += kAdvance[0][inside];
      if constexpr (kEach == 2) {
        Ops::template storePair<1>(at, v);
        at += kAdvance[1][inside];
      }
    }
  }
  for (; c < count; ++c) {
    const double x = p[2 * c], y = p[2 * c + 1];
    at[0] = x;
    at[1] = y;
    at += (x > o.x0 && x < o.x1 && y > o.y0 && y < o.y1) ? 0 : 2;
  }
  return static_cast<std::int32_t>((at - p) / 2);
}

// The peaks of one trajectory from its candidates (rotd/lanes.h), whose
// octagon is that of all of them: those outside it, moved to the front of
// the candidates, then the plain method on them. Most candidates were kept
// against a smaller octagon, before the extremes grew, and lie inside the
// final one's box: that test, two comparisons a vector, goes first (every
// point inside the box is inside the octagon, by a margin). Those outside
// the box go kWidth at a time through the octagon's test in lanes (the
// points of two vectors of pairs, their x and y gathered); a group wholly
// inside is passed over, the points of the others written back and kept by
// the count alone; the rest one by one.
template <class Ops>
void candidatePeaks(Candidates& t, double peaks[]) {
  if (t.filter == Filter::zero) {
    std::fill(peaks, peaks + kRotationAngles, 0.0);
    return;
  }
  double* const p = t.points;
  std::int32_t m = t.count;
  if (t.filter == Filter::octagon) {
    const Octagon o = t.octagon;  // a copy, which the stores below cannot touch
    constexpr std::int32_t W = Ops::kWidth;
    static_assert(W == 2 || W == 4 || W == 8);
    const std::int32_t outside = outsideBox<Ops>(p, t.count, o);
    m = 0;
    std::int32_t c = 0;
    for (; c + W <= outside; c += W) {
      const typename Ops::V v0 = Ops::load(p + 2 * c), v1 = Ops::load(p + 2 * c + W);
      const int inside = insideOctagonBits<Ops>(o, Ops::lowerOfPairs(v0, v1), Ops::upperOfPairs(v0, v1));
      if (inside == (1 << W) - 1) continue;
      // Point c + j of v0's pair j is in lane 2j, of v1's in lane 2j + 1.
      if constexpr (W == 8) {
        // Each vector's points outside compressed to p + 2m, never past the
        // vector just read (m <= c), so the write stays within what was read.
        const auto outsideLanes = static_cast<typename Ops::Mask>(~inside);
        m += Ops::storeCompressed(p + 2 * m, Ops::pairsOf(outsideLanes & 0x55), v0) / 2;
        m += Ops::storeCompressed(p + 2 * m, Ops::pairsOf((outsideLanes >> 1) & 0x55), v1) / 2;
      } else {
        Ops::template storePair<0>(p + 2 * m, v0);
        m += (inside & 1) == 0;
        if constexpr (W == 4) {
          Ops::template storePair<1>(p + 2 * m, v0);
          m += (inside & 4) == 0;
        }
        Ops::template storePair<0>(p + 2 * m, v1);
        m += (inside & 2) == 0;
        if constexpr (W == 4) {
          Ops::template storePair<1>(p + 2 * m, v1);
          m += (inside & 8) == 0;
        }
      }
    }
    for (; c < outside; ++c) {
      const double x = p[2 * c], y = p[2 * c + 1];
      p[2 * m] = x;
      p[2 * m + 1] = y;
      m += !insideOctagon<Ops>(o, x, y);
    }
  }
  plainPeaks<Ops, 2>(p, p + 1, m, peaks);
}
