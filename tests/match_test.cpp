// The matching core: wavelets placed free of drift (their final velocity and
// displacement, integrated here by the trapezoidal rule, zero to rounding,
// inside the record and cut by either end), each oscillator's response to
// them at a sample against exactHistory of the placed wavelet alone, the
// wavelets added to a record, and the damped least-squares step against the
// normal equations solved in long double.
#include "exact.h"
#include "match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using kavrimo::ResponseQuantity;
using kavrimo::WaveletTemplates;

constexpr double kPi = 3.14159265358979323846;

// Tapered cosine templates, cos(w' tau) exp(-(tau / gamma)^2) with its
// envelope and tau times it, for the given periods at step h (5 % damping's
// w' and shift), over the samples where the envelope is >= 1e-9.
struct Templates {
  std::vector<double> shape, envelope, tauEnvelope;
  std::vector<std::int32_t> offset, length;
  std::vector<std::int64_t> start;

  Templates(const std::vector<double>& periods, double h) {
    const double zeta = 0.05;
    for (double T : periods) {
      const double damped = 2 * kPi / T * std::sqrt(1 - zeta * zeta);
      const double gamma = 1.178 * std::pow(1 / T, -0.93);
      const double shift = std::atan(std::sqrt(1 - zeta * zeta) / zeta) / damped;
      const double reach = gamma * std::sqrt(-std::log(1e-9));
      const auto low = static_cast<std::int32_t>(std::ceil((-reach - shift) / h));
      const auto high = static_cast<std::int32_t>(std::floor((reach - shift) / h));
      start.push_back(static_cast<std::int64_t>(shape.size()));
      offset.push_back(low);
      length.push_back(high - low + 1);
      for (std::int32_t d = low; d <= high; ++d) {
        const double tau = d * h + shift;
        const double e = std::exp(-(tau / gamma) * (tau / gamma));
        shape.push_back(std::cos(damped * tau) * e);
        envelope.push_back(e);
        tauEnvelope.push_back(tau * e);
      }
    }
  }
  WaveletTemplates view() const {
    return {shape.data(), envelope.data(), tauEnvelope.data(), offset.data(), length.data(), start.data()};
  }
};

// Wavelet `which` placed at `at` in a record of n zeros.
std::vector<double> placedRecord(const Templates& t, std::int32_t which, std::int32_t at, std::int32_t n) {
  std::vector<double> record(static_cast<std::size_t>(n), 0.0);
  const kavrimo::PlacedSpan span = kavrimo::placedSpan(t.view(), which, at, n);
  std::vector<double> values(static_cast<std::size_t>(span.count));
  kavrimo::placeWavelet(t.view(), which, at, n, values.data());
  std::copy(values.begin(), values.end(), record.begin() + span.first);
  return record;
}

// Where the templates fall: inside, cut by the start, cut by the end, and
// reaching past both ends (a long period in a short record).
struct Placement {
  const char* name;
  double period;
  std::int32_t at, n;
};
const Placement kPlacements[] = {
    {"inside", 0.3, 1500, 3000}, {"cut by the start", 1.0, 40, 3000},
    {"cut by the end", 0.7, 2990, 3000}, {"past both ends", 8.0, 600, 1200},
    {"short period", 0.02, 700, 3000},
};

// The placed wavelet's final velocity and displacement, the trapezoidal
// integrals from rest run sample by sample, are zero to rounding: within
// 1e-13 of what its magnitude would give (h sum |x| and h T_end sum |x|).
TEST(MatchWavelets, PlacedFreeOfDrift) {
  const double h = 0.005;
  for (const Placement& p : kPlacements) {
    const Templates t({p.period}, h);
    const std::vector<double> x = placedRecord(t, 0, p.at, p.n);
    long double v = 0, d = 0, previous = 0, size = 0;
    for (double sample : x) {
      const long double vNext = v + h / 2.0L * (previous + sample);
      d += h / 2.0L * (v + vNext);
      v = vNext;
      previous = sample;
      size += std::abs(sample);
    }
    SCOPED_TRACE(p.name);
    ASSERT_GT(size, 0.0L);
    EXPECT_LT(std::abs(static_cast<double>(v)), 1e-13 * h * static_cast<double>(size));
    EXPECT_LT(std::abs(static_cast<double>(d)), 1e-13 * h * (p.n * h) * static_cast<double>(size));
    // Where the record holds the whole wavelet the correction is small: the
    // sampled shape itself is nearly free of drift.
    if (std::string(p.name) == "inside") {
      const kavrimo::PlacedSpan span = kavrimo::placedSpan(t.view(), 0, p.at, p.n);
      double largest = 0.0;
      for (std::int32_t k = 0; k < span.count; ++k)
        largest = std::max(largest, std::abs(x[static_cast<std::size_t>(span.first + k)] - t.shape[static_cast<std::size_t>(k)]));
      EXPECT_LT(largest, 1e-4);
    }
  }
}

// Each oscillator's response at its sample to each placed wavelet is
// exactHistory's at that sample of the record holding that wavelet alone,
// for both quantities, oscillators read before, inside and after the
// wavelets, and wavelets cut by the record's ends; 0 where the oscillator is
// read before the wavelet starts.
TEST(MatchWavelets, ResponsesAreTheHistoriesOfEachWavelet) {
  const double h = 0.01;
  const std::int32_t n = 2500;
  const std::vector<double> periods = {0.05, 0.3, 1.2, 4.0};
  const Templates t(periods, h);
  const std::vector<std::int32_t> which = {0, 1, 2, 3, 1};
  const std::vector<std::int32_t> placedAt = {600, 30, 1800, 2450, 1250};
  const std::vector<double> oscillators = {0.05, 0.3, 1.2, 4.0, 0.7};
  const std::vector<std::int32_t> readAt = {620, 900, 1850, 2499, 10};
  for (ResponseQuantity q : {ResponseQuantity::pseudoAcceleration, ResponseQuantity::absoluteAcceleration}) {
    for (double zeta : {0.0, 0.05, 0.3}) {
      std::vector<double> scratch(static_cast<std::size_t>(n) + t.shape.size());
      std::vector<double> got(oscillators.size() * which.size());
      kavrimo::waveletResponses(n, h, oscillators.data(), readAt.data(), static_cast<std::int32_t>(oscillators.size()),
                                zeta, q, t.view(), which.data(), placedAt.data(),
                                static_cast<std::int32_t>(which.size()), scratch.data(), got.data());
      for (std::size_t j = 0; j < which.size(); ++j) {
        const std::vector<double> x = placedRecord(t, which[j], placedAt[j], n);
        for (std::size_t i = 0; i < oscillators.size(); ++i) {
          std::vector<double> pseudo(x.size()), absolute(x.size());
          kavrimo::exactHistory(x.data(), n, h, oscillators[i], zeta, pseudo.data(), absolute.data());
          const std::vector<double>& history = q == ResponseQuantity::pseudoAcceleration ? pseudo : absolute;
          double scale = 0.0;
          for (double value : history) scale = std::max(scale, std::abs(value));
          const double expected = history[static_cast<std::size_t>(readAt[i])];
          const double value = got[i + oscillators.size() * j];
          SCOPED_TRACE("quantity " + std::to_string(static_cast<int>(q)) + ", zeta " + std::to_string(zeta) +
                       ", wavelet " + std::to_string(j) + ", oscillator " + std::to_string(i));
          EXPECT_LE(std::abs(value - expected), 1e-12 * scale);
          const kavrimo::PlacedSpan span = kavrimo::placedSpan(t.view(), which[j], placedAt[j], n);
          if (readAt[i] < span.first) {
            EXPECT_EQ(value, 0.0);
          }
        }
      }
    }
  }
}

// The record plus the wavelets is the record plus each placed wavelet times
// its amplitude, added in order.
TEST(MatchWavelets, AddedInOrder) {
  const double h = 0.01;
  const std::int32_t n = 1500;
  const Templates t({0.2, 0.9, 3.0}, h);
  const std::vector<std::int32_t> which = {0, 1, 2, 0};
  const std::vector<std::int32_t> at = {300, 1450, 20, 301};
  const std::vector<double> amplitudes = {0.5, -1.25, 2.0, 0.125};
  std::vector<double> record(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) record[static_cast<std::size_t>(k)] = std::sin(0.05 * k);
  std::vector<double> expected = record;
  for (std::size_t j = 0; j < which.size(); ++j) {
    const std::vector<double> x = placedRecord(t, which[j], at[j], n);
    for (std::size_t k = 0; k < x.size(); ++k)
      if (x[k] != 0.0) expected[k] += amplitudes[j] * x[k];
  }
  std::vector<double> scratch(t.shape.size());
  kavrimo::addWavelets(record.data(), n, t.view(), which.data(), at.data(), amplitudes.data(),
                       static_cast<std::int32_t>(which.size()), scratch.data());
  EXPECT_EQ(record, expected);
}

// The damped step solves (C^T C + mu m I) b = C^T d, m the largest diagonal
// element of C^T C: against Gaussian elimination in long double for a
// matrix with two nearly equal columns, tiny and large damping; a matrix of
// zeros is refused.
TEST(MatchWavelets, DampedStepSolvesTheDampedNormalEquations) {
  const std::int32_t n = 5;
  std::vector<double> C(25);
  for (std::int32_t c = 0; c < n; ++c)
    for (std::int32_t r = 0; r < n; ++r) C[static_cast<std::size_t>(r + n * c)] = 1.0 / (1 + r + c) + (r == c ? 1.0 : 0.0);
  for (std::int32_t r = 0; r < n; ++r) C[static_cast<std::size_t>(r + n * 4)] = C[static_cast<std::size_t>(r + n * 3)] * (1 + 1e-9 * r);
  const std::vector<double> d = {1.0, -2.0, 0.5, 3.0, -1.0};
  for (double mu : {1e-8, 1e-3, 1.0}) {
    using Real = long double;
    std::vector<Real> G(25), y(5);
    Real largest = 0;
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        Real sum = 0;
        for (int k = 0; k < n; ++k) sum += static_cast<Real>(C[static_cast<std::size_t>(k + n * r)]) * C[static_cast<std::size_t>(k + n * c)];
        G[static_cast<std::size_t>(r + n * c)] = sum;
      }
      largest = std::max(largest, G[static_cast<std::size_t>(r + n * r)]);
      Real sum = 0;
      for (int k = 0; k < n; ++k) sum += static_cast<Real>(C[static_cast<std::size_t>(k + n * r)]) * d[static_cast<std::size_t>(k)];
      y[static_cast<std::size_t>(r)] = sum;
    }
    for (int r = 0; r < n; ++r) G[static_cast<std::size_t>(r + n * r)] += mu * largest;
    for (int c = 0; c < n; ++c)
      for (int r = c + 1; r < n; ++r) {
        const Real f = G[static_cast<std::size_t>(r + n * c)] / G[static_cast<std::size_t>(c + n * c)];
        for (int k = c; k < n; ++k) G[static_cast<std::size_t>(r + n * k)] -= f * G[static_cast<std::size_t>(c + n * k)];
        y[static_cast<std::size_t>(r)] -= f * y[static_cast<std::size_t>(c)];
      }
    for (int r = n - 1; r >= 0; --r) {
      for (int k = r + 1; k < n; ++k) y[static_cast<std::size_t>(r)] -= G[static_cast<std::size_t>(r + n * k)] * y[static_cast<std::size_t>(k)];
      y[static_cast<std::size_t>(r)] /= G[static_cast<std::size_t>(r + n * r)];
    }
    std::vector<double> scratch(30), b(5);
    ASSERT_TRUE(kavrimo::dampedStep(C.data(), n, d.data(), mu, scratch.data(), b.data()));
    // The damped matrix's condition grows as 1 / mu: the tolerance with it.
    for (int r = 0; r < n; ++r)
      EXPECT_NEAR(b[static_cast<std::size_t>(r)], static_cast<double>(y[static_cast<std::size_t>(r)]),
                  1e-14 / mu * std::abs(static_cast<double>(y[static_cast<std::size_t>(r)])) + 1e-15)
          << "mu " << mu << ", element " << r;
  }
  std::vector<double> zeros(25, 0.0), scratch(30), b(5, 7.0);
  EXPECT_FALSE(kavrimo::dampedStep(zeros.data(), n, d.data(), 1e-3, scratch.data(), b.data()));
  EXPECT_EQ(b, std::vector<double>(5, 7.0));
}

}  // namespace
