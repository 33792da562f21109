// RotD peaks: the rotation table, the octagon filter's plain parts and its
// scalar path, the table of levels, rotatedPeaks at every level, the plain
// method and the percentiles over the angles.
#include "rotd.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "rotd/lanes.h"
#include "rotd/levels.h"
#include "simd/level.h"

namespace kavrimo {
namespace {

// {cos, sin} of 0 ... 45 degrees, each the double nearest to the exact value
// (computed once in 60-digit decimal arithmetic; rotd_test checks them against
// long-double cos and sin).
constexpr double kFirstOctant[46][2] = {
    {0x1.0000000000000p+0, 0.0},  // 0
    {0x1.ffec097f5af8ap-1, 0x1.1df0b2b89dd1ep-6},  // 1
    {0x1.ffb0278bf0567p-1, 0x1.1de58c9f7dc27p-5},  // 2
    {0x1.ff4c5ed12e61dp-1, 0x1.acbc748efc90ep-5},  // 3
    {0x1.fec0b7170fff6p-1, 0x1.1db8f6d6a5128p-4},  // 4
    {0x1.fe0d3b41815a2p-1, 0x1.64fd6b8c28103p-4},  // 5
    {0x1.fd31f94f867c6p-1, 0x1.ac2609b3c576cp-4},  // 6
    {0x1.fc2f025a23e8bp-1, 0x1.f32d44c4f62d3p-4},  // 7
    {0x1.fb046a930947ap-1, 0x1.1d06c968d9e19p-3},  // 8
    {0x1.f9b24942fe45cp-1, 0x1.4060b67a85375p-3},  // 9
    {0x1.f838b8c811c17p-1, 0x1.63a1a7e0b738ap-3},  // 10
    {0x1.f697d6938b6c2p-1, 0x1.86c6ddd76624fp-3},  // 11
    {0x1.f4cfc327a0080p-1, 0x1.a9cd9ac4258f6p-3},  // 12
    {0x1.f2e0a214e870fp-1, 0x1.ccb3236cdc675p-3},  // 13
    {0x1.f0ca99f79ba25p-1, 0x1.ef74bf2e4b91dp-3},  // 14
    {0x1.ee8dd4748bf15p-1, 0x1.0907dc1930690p-2},  // 15
    {0x1.ec2a7e35e7b80p-1, 0x1.1a40add328e29p-2},  // 16
    {0x1.e9a0c6e7bdb1fp-1, 0x1.2b637cf83d5c7p-2},  // 17
    {0x1.e6f0e134454ffp-1, 0x1.3c6ef372fe950p-2},  // 18
    {0x1.e41b02bfeb4cbp-1, 0x1.4d61bd000cddbp-2},  // 19
    {0x1.e11f642522d1cp-1, 0x1.5e3a8748a0bf5p-2},  // 20
    {0x1.ddfe40effb805p-1, 0x1.6ef801fced33cp-2},  // 21
    {0x1.dab7d7997cb58p-1, 0x1.7f98deee59681p-2},  // 22
    {0x1.d74c6982c666fp-1, 0x1.901bd2298ffabp-2},  // 23
    {0x1.d3bc3aeff7f95p-1, 0x1.a07f921061ad1p-2},  // 24
    {0x1.d0079302dd767p-1, 0x1.b0c2d77379853p-2},  // 25
    {0x1.cc2ebbb5638cap-1, 0x1.c0e45dabe05c8p-2},  // 26
    {0x1.c83201d3d2c6dp-1, 0x1.d0e2e2b44de01p-2},  // 27
    {0x1.c411b4f6d2708p-1, 0x1.e0bd274245078p-2},  // 28
    {0x1.bfce277d339c7p-1, 0x1.f071eedefa0ecp-2},  // 29
    {0x1.bb67ae8584caap-1, 0x1.0000000000000p-1},  // 30
    {0x1.b6dea1e76eadep-1, 0x1.07b3120fddf13p-1},  // 31
    {0x1.b2335c2cda945p-1, 0x1.0f5193eacdd2ap-1},  // 32
    {0x1.ad663a8ae2fdcp-1, 0x1.16daed770771dp-1},  // 33
    {0x1.a8779cda8eea5p-1, 0x1.1e4e88411fd12p-1},  // 34
    {0x1.a367e59158747p-1, 0x1.25abcf87c4978p-1},  // 35
    {0x1.9e3779b97f4a8p-1, 0x1.2cf2304755a5ep-1},  // 36
    {0x1.98e6c0ea27a14p-1, 0x1.342119455beb6p-1},  // 37
    {0x1.9376253f463d1p-1, 0x1.3b37fb1bdc939p-1},  // 38
    {0x1.8de613515a328p-1, 0x1.4236484487abep-1},  // 39
    {0x1.8836fa2cf5039p-1, 0x1.491b7523c161dp-1},  // 40
    {0x1.82694b4a11c37p-1, 0x1.4fe6f81384fd4p-1},  // 41
    {0x1.7c7d7a833bec2p-1, 0x1.5698496e20bd8p-1},  // 42
    {0x1.7673fe0c86982p-1, 0x1.5d2ee398c9c2bp-1},  // 43
    {0x1.704d4e6a54d39p-1, 0x1.63aa430e07310p-1},  // 44
    {0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bcdp-1},  // 45
};

constexpr RotationTable makeRotationTable() {
  RotationTable t{};
  for (int d = 0; d < kRotationAngles; ++d) {
    double c = 0.0, s = 0.0;
    if (d <= 45) {
      c = kFirstOctant[d][0];
      s = kFirstOctant[d][1];
    } else if (d <= 90) {  // cos d = sin (90 - d), sin d = cos (90 - d)
      c = kFirstOctant[90 - d][1];
      s = kFirstOctant[90 - d][0];
    } else if (d <= 135) {  // cos d = -sin (d - 90), sin d = cos (d - 90)
      c = -kFirstOctant[d - 90][1];
      s = kFirstOctant[d - 90][0];
    } else {  // cos d = -cos (180 - d), sin d = sin (180 - d)
      c = -kFirstOctant[180 - d][0];
      s = kFirstOctant[180 - d][1];
    }
    t.cosine[d] = c;
    t.sine[d] = s;
  }
  return t;
}

// The filter runs where the largest coordinate R is within [2^-400, 2^400]:
// there no product of the test overflows and none that matters underflows.
constexpr double kSmallestScale = 0x1p-400;
constexpr double kLargestScale = 0x1p400;

// The octagon is shrunk by kShrink R: a dropped point is at least that far
// inside it, while the test and the projections round by a few 1e-16 R.
constexpr double kShrink = 1e-12;

// Octagon vertices closer than kMergeDistance R (in the 1-norm) to the one
// before are left out, so that every edge's direction is accurate to a few
// ulps. Leaving a vertex out only shrinks the octagon, which keeps the test
// sound: any closed chain of trajectory points will do.
constexpr double kMergeDistance = 0x1p-30;

// The box used for the quick test is the octagon's, shrunk by a further
// kBoxShrink R, far more than the rounding of its corners.
constexpr double kBoxShrink = 1e-10;

double magnitude1(double x, double y) { return std::fabs(x) + std::fabs(y); }

}  // namespace

namespace detail {
namespace {

#include "simd/scalar_ops-inl.h"
#include "rotd/filter-inl.h"

}  // namespace

// The projection is recomputed in the same form (project), so the extreme is
// found again by equality.
Extremes locate(const double a[], const double b[], std::int32_t n, const TrajectoryExtremes& t) {
  Extremes e{};
  for (int j = 0; j < 4; ++j) {
    e.hiV[j] = t.hi[j];
    e.loV[j] = t.lo[j];
    std::int32_t i = t.hiFrom[j];
    while (i < n - 1 && project(a[i], b[i]).p[j] != t.hi[j]) ++i;
    e.hi[j] = i;
    i = t.loFrom[j];
    while (i < n - 1 && project(a[i], b[i]).p[j] != t.lo[j]) ++i;
    e.lo[j] = i;
  }
  return e;
}

// The octagon of the extreme points (n >= 1), in counter-clockwise order of
// their directions (0, 45, ..., 315 degrees), and its box.
Filter buildOctagon(const double a[], const double b[], const Extremes& e, Octagon& o) {
  const std::int32_t order[kVertices] = {e.hi[0], e.hi[1], e.hi[2], e.hi[3],
                                         e.lo[0], e.lo[1], e.lo[2], e.lo[3]};
  double px[kVertices], py[kVertices];
  for (int k = 0; k < kVertices; ++k) {
    px[k] = a[order[k]];
    py[k] = b[order[k]];
  }
  return buildOctagon(px, py, e.loV[0], e.hiV[0], e.loV[2], e.hiV[2], o);
}

Filter buildOctagon(const double px[kVertices], const double py[kVertices], double xMin, double xMax,
                    double yMin, double yMax, Octagon& o) {
  const double R = std::max(std::max(std::fabs(xMax), std::fabs(xMin)),
                            std::max(std::fabs(yMax), std::fabs(yMin)));
  if (R == 0.0) return Filter::zero;
  if (!(R >= kSmallestScale && R <= kLargestScale)) return Filter::everySample;

  const double merge = kMergeDistance * R;
  double vx[kVertices], vy[kVertices];
  int count = 0;
  for (int k = 0; k < kVertices; ++k) {
    if (count > 0 && magnitude1(px[k] - vx[count - 1], py[k] - vy[count - 1]) < merge) continue;
    vx[count] = px[k];
    vy[count] = py[k];
    ++count;
  }
  while (count > 1 && magnitude1(vx[count - 1] - vx[0], vy[count - 1] - vy[0]) < merge) --count;
  if (count < 3) return Filter::everySample;

  // The box: the bounding box's shape, about its centre, scaled by the
  // largest s that keeps its corners inside every edge by the box's shrink.
  const double hx = (xMax - xMin) * 0.5, hy = (yMax - yMin) * 0.5;
  const double cx = xMin + hx, cy = yMin + hy;
  const double shrink = kShrink * R, boxShrink = kBoxShrink * R;
  double scale = 1.0;
  for (int k = 0; k < kVertices; ++k) {
    if (k >= count) {
      o.ex[k] = 0.0;
      o.ey[k] = 0.0;
      o.h[k] = -1.0;
      continue;
    }
    const int next = (k + 1) % count;
    const double ex = vx[next] - vx[k], ey = vy[next] - vy[k];
    o.ex[k] = ex;
    o.ey[k] = ey;
    // Left of the edge by more than shrink: cross(e, p - v) > shrink |e|, with
    // the 1-norm bounding |e| from above.
    o.h[k] = (ex * vy[k] - ey * vx[k]) + shrink * magnitude1(ex, ey);
    // The corner of the box farthest out across this edge.
    const double room = (ex * cy - ey * cx) - (o.h[k] + boxShrink * magnitude1(ex, ey));
    const double reach = std::fabs(ex) * hy + std::fabs(ey) * hx;
    if (!(room > 0.0)) {
      scale = 0.0;
    } else if (reach > 0.0) {
      scale = std::min(scale, room / reach);
    }
  }
  scale *= 0.999999;  // and the corners' own rounding
  o.x0 = cx - scale * hx;
  o.x1 = cx + scale * hx;
  o.y0 = cy - scale * hy;
  o.y1 = cy + scale * hy;
  return Filter::octagon;
}

TrajectoryExtremes rotd_scalar::extremes(const double a[], const double b[], std::int32_t n) {
  return findExtremes<ScalarOps>(a, b, n);
}

std::int32_t rotd_scalar::filter(const double a[], const double b[], std::int32_t n,
                                 const TrajectoryExtremes& extremes, double peaks[], double scratch[]) {
  return filterGivenExtremes<ScalarOps>(a, b, n, extremes, peaks, scratch);
}

namespace {

constexpr RotdLevel kScalar{nullptr, 1, nullptr, rotd_scalar::extremes, rotd_scalar::filter};
#if KAVRIMO_LANES
constexpr RotdLevel kSse2{rotd_sse2::histories, rotd_sse2::kOscillators, rotd_sse2::candidatePeaks,
                          rotd_sse2::extremes, rotd_sse2::filter};
constexpr RotdLevel kAvx2{rotd_avx2::histories, rotd_avx2::kOscillators, rotd_avx2::candidatePeaks,
                          rotd_avx2::extremes, rotd_avx2::filter};
constexpr RotdLevel kAvx512{rotd_avx512::histories, rotd_avx512::kOscillators, rotd_avx512::candidatePeaks,
                            rotd_avx512::extremes, rotd_avx512::filter};
#else
constexpr RotdLevel kSse2 = kScalar;
constexpr RotdLevel kAvx2 = kScalar;
constexpr RotdLevel kAvx512 = kScalar;
#endif

// AVX2+FMA runs AVX2's kernels: they have no division to gain from FMA.
constexpr RotdLevel kLevels[kSimdLevelCount] = {kScalar, kSse2, kAvx2, kAvx2, kAvx512};

static_assert(kSse2.oscillators <= kRotdMaxOscillators && kAvx2.oscillators <= kRotdMaxOscillators &&
              kAvx512.oscillators <= kRotdMaxOscillators);

}  // namespace

const RotdLevel& rotdLevel(SimdLevel level) { return kLevels[static_cast<std::int32_t>(level)]; }

std::int32_t rotatedPeaksGivenExtremesAtLevel(SimdLevel level, const double a[], const double b[],
                                              std::int32_t n, const TrajectoryExtremes& extremes,
                                              double peaks[], double scratch[]) {
  return rotdLevel(level).filter(a, b, n, extremes, peaks, scratch);
}

std::int32_t rotatedPeaksAtLevel(SimdLevel level, const double a[], const double b[], std::int32_t n,
                                 double peaks[], double scratch[]) {
  if (n <= 0) {
    std::fill(peaks, peaks + kRotationAngles, 0.0);
    return 0;
  }
  const RotdLevel& lv = rotdLevel(level);
  return lv.filter(a, b, n, lv.extremes(a, b, n), peaks, scratch);
}

}  // namespace detail

extern constexpr RotationTable rotationTable = makeRotationTable();

void rotatedPeaksPlain(const double a[], const double b[], std::int32_t n, double peaks[]) {
  // Sample by sample, every angle: the angles are independent, so they run
  // in vector lanes, while a loop over the samples for one angle would wait
  // on each comparison. Each peak is the largest of the same values (all
  // >= +0), whatever the order.
  double peak[kRotationAngles];
  std::fill(peak, peak + kRotationAngles, 0.0);
  for (std::int32_t i = 0; i < n; ++i) {
    const double x = a[i], y = b[i];
    for (std::int32_t d = 0; d < kRotationAngles; ++d) {
      const double v = std::fabs(x * rotationTable.cosine[d] + y * rotationTable.sine[d]);
      peak[d] = v > peak[d] ? v : peak[d];
    }
  }
  std::copy(peak, peak + kRotationAngles, peaks);
}

void rotdPercentiles(const double peaks[], const double percentiles[], std::int32_t nP,
                     double out[]) {
  constexpr std::int32_t last = kRotationAngles - 1;
  // The ranks x of the percentiles, and the order statistics they need (k and
  // k + 1): for a few, each put in its place by a selection over what lies
  // above the one before (each s_k is the same value however it is found);
  // for more, the whole sort.
  constexpr std::int32_t kFewRanks = 8;
  std::int32_t ranks[kFewRanks];
  std::int32_t nRanks = 0;
  bool few = nP <= kFewRanks / 2;
  for (std::int32_t j = 0; j < nP && few; ++j) {
    const auto k = static_cast<std::int32_t>((percentiles[j] * last) / 100.0);
    for (std::int32_t r = k; r <= std::min(k + 1, last); ++r) {
      // In increasing order, each once.
      std::int32_t at = nRanks;
      while (at > 0 && ranks[at - 1] > r) --at;
      if (at > 0 && ranks[at - 1] == r) continue;
      std::copy_backward(ranks + at, ranks + nRanks, ranks + nRanks + 1);
      ranks[at] = r;
      ++nRanks;
    }
  }
  double s[kRotationAngles];
  std::copy(peaks, peaks + kRotationAngles, s);
  if (few) {
    std::int32_t from = 0;
    for (std::int32_t i = 0; i < nRanks; ++i) {
      // The next rank up, and the largest, are one pass each.
      const std::int32_t r = ranks[i];
      if (r == from) {
        std::iter_swap(s + r, std::min_element(s + r, s + kRotationAngles));
      } else if (r == last) {
        std::iter_swap(s + r, std::max_element(s + from, s + kRotationAngles));
      } else {
        std::nth_element(s + from, s + r, s + kRotationAngles);
      }
      from = r + 1;
    }
  } else {
    std::sort(s, s + kRotationAngles);
  }
  for (std::int32_t j = 0; j < nP; ++j) {
    const double x = (percentiles[j] * last) / 100.0;
    const auto k = static_cast<std::int32_t>(x);  // x >= 0: truncation is floor
    const double f = x - k;
    out[j] = k >= last ? s[last] : s[k] + f * (s[k + 1] - s[k]);
  }
}

std::int32_t rotdMaximumAngle(const double peaks[]) {
  std::int32_t best = 0;
  for (std::int32_t d = 1; d < kRotationAngles; ++d)
    if (peaks[d] > peaks[best]) best = d;
  return best;
}

std::int32_t rotatedPeaks(const double a[], const double b[], std::int32_t n, double peaks[],
                          double scratch[]) {
  return detail::rotatedPeaksAtLevel(detail::callLevel(static_cast<double>(n), detail::kRotdTopLevel), a, b, n,
                                     peaks, scratch);
}

std::int32_t rotatedPeaksGivenExtremes(const double a[], const double b[], std::int32_t n,
                                       const TrajectoryExtremes& extremes, double peaks[],
                                       double scratch[]) {
  return detail::rotatedPeaksGivenExtremesAtLevel(detail::callLevel(static_cast<double>(n), detail::kRotdTopLevel),
                                                  a, b, n, extremes, peaks, scratch);
}

}  // namespace kavrimo
