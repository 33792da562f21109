// RotD's octagon filter and its first pass, written once for the scalar path
// and every instruction set. Not a self-contained header: each file includes
// it inside its own anonymous namespace, after an Ops type (simd/), so that
// every instantiation has internal linkage and is compiled with that file's
// flags only. It expects <algorithm>, <cstdint> and rotd/lanes.h.
//
// Ops provides: types V (kWidth lanes) and Mask; load, store, set1, add, sub,
// mul, maxFirst(a, b) = (a > b ? a : b), minFirst(a, b) = (a < b ? a : b),
// greater, bitAnd (of masks) and allSet. Each lane computes the scalar loop's
// operations; maxima and minima are exact, so any grouping of the samples
// into lanes gives the scalar values but for the sign of a zero, which no
// comparison sees.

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
// box [x0, x1] x [y0, y1]: exactly when the block's smallest and largest x
// and y are, so a block that passes drops each of its points just as the
// test point by point would.
template <class Ops>
bool blockInsideBox(const double a[], const double b[], std::int32_t start, std::int32_t end, const Octagon& o) {
  constexpr std::int32_t W = Ops::kWidth;
  double xMin = a[start], xMax = a[start], yMin = b[start], yMax = b[start];
  std::int32_t i = start + 1;
  if constexpr (W > 1) {
    typename Ops::V xLo = Ops::set1(xMin), xHi = xLo, yLo = Ops::set1(yMin), yHi = yLo;
    for (; i + W <= end; i += W) {
      const typename Ops::V x = Ops::load(a + i), y = Ops::load(b + i);
      xLo = Ops::minFirst(x, xLo);
      xHi = Ops::maxFirst(x, xHi);
      yLo = Ops::minFirst(y, yLo);
      yHi = Ops::maxFirst(y, yHi);
    }
    double lanes[4][Ops::kWidth];
    Ops::store(lanes[0], xLo);
    Ops::store(lanes[1], xHi);
    Ops::store(lanes[2], yLo);
    Ops::store(lanes[3], yHi);
    xMin = lanes[0][0];
    xMax = lanes[1][0];
    yMin = lanes[2][0];
    yMax = lanes[3][0];
    for (std::int32_t k = 1; k < W; ++k) {
      xMin = std::min(xMin, lanes[0][k]);
      xMax = std::max(xMax, lanes[1][k]);
      yMin = std::min(yMin, lanes[2][k]);
      yMax = std::max(yMax, lanes[3][k]);
    }
  }
  for (; i < end; ++i) {
    xMin = std::min(xMin, a[i]);
    xMax = std::max(xMax, a[i]);
    yMin = std::min(yMin, b[i]);
    yMax = std::max(yMax, b[i]);
  }
  return xMin > o.x0 && xMax < o.x1 && yMin > o.y0 && yMax < o.y1;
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
  rotatedPeaksPlain(keptA, keptB, m, peaks);
  return m;
}
