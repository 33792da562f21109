// The wavelets of spectral matching placed in a record, free of drift, and
// each oscillator's response at one sample to each of them (match.h).
#include "match.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/history.h"

namespace kavrimo {
namespace {

// The weights of the samples from `at` back: weights[m] multiplies x[m].
// With the state y after sample K the sum over m <= K of
// P^(K-m) (qa p[m-1] + qb p[m]), p = -x, and the quantity c . y, the weight
// of x[m] is -(r_d . qb + r_(d-1) . qa), r_d = c P^d, d = K - m (no qa term
// at d = 0). The run stops once |r_d| (in the max norm) has fallen below
// 2^-50 of |c| (c's larger part): the earlier weights are taken as 0. The
// first sample of the weights computed is returned.
std::int32_t sampleWeights(const detail::StepConstants& s, double c1, double c2, std::int32_t at,
                           std::int32_t earliest, double weights[]) {
  const double floor = 0x1p-50 * (std::fabs(c1) > std::fabs(c2) ? std::fabs(c1) : std::fabs(c2));
  double r1 = c1, r2 = c2;    // r_d
  double q1 = 0.0, q2 = 0.0;  // r_(d-1), 0 before d = 1
  std::int32_t m = at;
  for (; m >= earliest; --m) {
    weights[m] = -0.0 - ((r1 * s.qb1 + r2 * s.qb2) + (q1 * s.qa1 + q2 * s.qa2));
    q1 = r1;
    q2 = r2;
    const double n1 = r1 * s.p11 + r2 * s.p21;
    const double n2 = r1 * s.p12 + r2 * s.p22;
    r1 = n1;
    r2 = n2;
    if (std::fabs(q1) < floor && std::fabs(q2) < floor && std::fabs(r1) < floor && std::fabs(r2) < floor) {
      --m;
      break;
    }
  }
  return m + 1;
}

// The sum of a[k] * b[k], k = 0 ... count - 1, in four interleaved sums added
// pairwise at the end: a fixed order that the compiler can vectorise.
double dot(const double a[], const double b[], std::int32_t count) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  std::int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    s0 += a[k] * b[k];
    s1 += a[k + 1] * b[k + 1];
    s2 += a[k + 2] * b[k + 2];
    s3 += a[k + 3] * b[k + 3];
  }
  for (; k < count; ++k) s0 += a[k] * b[k];
  return (s0 + s1) + (s2 + s3);
}

}  // namespace

PlacedSpan placedSpan(const WaveletTemplates& templates, std::int32_t which, std::int32_t at, std::int32_t n) {
  const std::int64_t from = static_cast<std::int64_t>(at) + templates.offset[which];
  const std::int64_t to = from + templates.length[which];  // one past the last
  const std::int64_t first = from > 0 ? from : 0;
  const std::int64_t end = to < n ? to : n;
  if (end <= first) return {0, 0};
  return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(end - first)};
}

void placeWavelet(const WaveletTemplates& templates, std::int32_t which, std::int32_t at, std::int32_t n,
                  double values[]) {
  const PlacedSpan span = placedSpan(templates, which, at, n);
  if (span.count == 0) return;
  const std::int64_t skip = span.first - (static_cast<std::int64_t>(at) + templates.offset[which]);
  const std::size_t base = static_cast<std::size_t>(templates.start[which] + skip);
  const double* f = templates.shape + base;
  const double* e = templates.envelope + base;
  const double* g = templates.tauEnvelope + base;
  // A record x's final velocity and displacement from rest by the trapezoidal
  // rule are h sum(a x) and h^2 sum(b x), a = 1 and b = n - 1 - m at sample
  // m but the last, where a = 1/2 and b = 1/4.
  double a11 = 0.0, a12 = 0.0, a21 = 0.0, a22 = 0.0, r1 = 0.0, r2 = 0.0;
  for (std::int32_t k = 0; k < span.count; ++k) {
    const std::int32_t m = span.first + k;
    const bool last = m == n - 1;
    const double a = last ? 0.5 : 1.0;
    const double b = last ? 0.25 : static_cast<double>(n - 1 - m);
    a11 += a * e[k];
    a12 += a * g[k];
    a21 += b * e[k];
    a22 += b * g[k];
    r1 += a * f[k];
    r2 += b * f[k];
  }
  // c = A^-1 r by Cramer's rule, where A is far from singular.
  const double det = a11 * a22 - a12 * a21;
  const double scale = std::fabs(a11 * a22) + std::fabs(a12 * a21);
  double c1 = 0.0, c2 = 0.0;
  if (std::fabs(det) > 1e-12 * scale) {
    c1 = (r1 * a22 - a12 * r2) / det;
    c2 = (a11 * r2 - r1 * a21) / det;
  }
  for (std::int32_t k = 0; k < span.count; ++k) values[k] = f[k] - (c1 * e[k] + c2 * g[k]);
}

void waveletResponses(std::int32_t n, double h, const double periods[], const std::int32_t oscillatorAt[],
                      std::int32_t nO, double zeta, ResponseQuantity quantity, const WaveletTemplates& templates,
                      const std::int32_t which[], const std::int32_t waveletAt[], std::int32_t nW, double scratch[],
                      double responses[]) {
  // Every wavelet placed once, one after another after the weights; the
  // earliest sample any of them reaches.
  double* weights = scratch;
  double* placed = scratch + n;
  std::int32_t earliest = n;
  {
    double* next = placed;
    for (std::int32_t j = 0; j < nW; ++j) {
      const PlacedSpan span = placedSpan(templates, which[j], waveletAt[j], n);
      placeWavelet(templates, which[j], waveletAt[j], n, next);
      next += span.count;
      if (span.count > 0 && span.first < earliest) earliest = span.first;
    }
  }
  // y1 = omega^2 u; the absolute acceleration is -(y1 + 2 zeta y2).
  const bool absolute = quantity == ResponseQuantity::absoluteAcceleration;
  for (std::int32_t i = 0; i < nO; ++i) {
    const detail::StepConstants s = detail::stepConstants(h, periods[i], zeta);
    const std::int32_t from = sampleWeights(s, absolute ? -1.0 : 1.0, absolute ? -0.0 - s.twoZeta : 0.0,
                                            oscillatorAt[i], earliest, weights);
    const double* values = placed;
    for (std::int32_t j = 0; j < nW; ++j) {
      const PlacedSpan span = placedSpan(templates, which[j], waveletAt[j], n);
      // The wavelet's samples from the weights' first up to the oscillator's:
      // later ones do not reach it, earlier ones are forgotten.
      const std::int32_t skip = from > span.first ? from - span.first : 0;
      const std::int32_t reach = oscillatorAt[i] - span.first + 1;
      const std::int32_t count = (reach < span.count ? reach : span.count) - skip;
      responses[static_cast<std::size_t>(i) + static_cast<std::size_t>(nO) * static_cast<std::size_t>(j)] =
          count > 0 ? dot(values + skip, weights + span.first + skip, count) : 0.0;
      values += span.count;
    }
  }
}

void addWavelets(double record[], std::int32_t n, const WaveletTemplates& templates, const std::int32_t which[],
                 const std::int32_t waveletAt[], const double amplitudes[], std::int32_t nW, double scratch[]) {
  for (std::int32_t j = 0; j < nW; ++j) {
    const PlacedSpan span = placedSpan(templates, which[j], waveletAt[j], n);
    placeWavelet(templates, which[j], waveletAt[j], n, scratch);
    for (std::int32_t k = 0; k < span.count; ++k) record[span.first + k] += amplitudes[j] * scratch[k];
  }
}

bool dampedStep(const double C[], std::int32_t n, const double d[], double mu, double scratch[], double b[]) {
  const auto N = static_cast<std::size_t>(n);
  double* G = scratch;      // C^T C + mu m I, its lower half, then its factor
  double* y = scratch + N * N;
  // G(r, c) = column r of C . column c of C, for r >= c.
  for (std::size_t c = 0; c < N; ++c)
    for (std::size_t r = c; r < N; ++r) G[r + N * c] = dot(C + N * r, C + N * c, n);
  double largest = 0.0;
  for (std::size_t k = 0; k < N; ++k) largest = G[k + N * k] > largest ? G[k + N * k] : largest;
  const double added = mu * largest;
  for (std::size_t k = 0; k < N; ++k) G[k + N * k] += added;
  for (std::size_t r = 0; r < N; ++r) y[r] = dot(C + N * r, d, n);
  // G = L L^T, L in G's lower half, column by column.
  for (std::size_t c = 0; c < N; ++c) {
    double pivot = G[c + N * c];
    for (std::size_t k = 0; k < c; ++k) pivot -= G[c + N * k] * G[c + N * k];
    if (!(pivot > 0.0)) return false;
    const double root = std::sqrt(pivot);
    G[c + N * c] = root;
    for (std::size_t r = c + 1; r < N; ++r) {
      double v = G[r + N * c];
      for (std::size_t k = 0; k < c; ++k) v -= G[r + N * k] * G[c + N * k];
      G[r + N * c] = v / root;
    }
  }
  // L z = y, then L^T b = z.
  for (std::size_t r = 0; r < N; ++r) {
    double v = y[r];
    for (std::size_t k = 0; k < r; ++k) v -= G[r + N * k] * y[k];
    y[r] = v / G[r + N * r];
  }
  for (std::size_t r = N; r-- > 0;) {
    double v = y[r];
    for (std::size_t k = r + 1; k < N; ++k) v -= G[k + N * r] * y[k];
    y[r] = v / G[r + N * r];
  }
  for (std::size_t r = 0; r < N; ++r) b[r] = y[r];
  return true;
}

}  // namespace kavrimo
