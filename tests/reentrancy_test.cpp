// The sweep called from several threads at once: every thread's spectra equal,
// bit for bit, those of sequential calls, whether the threads read one shared
// record and period list or each its own.
#include "newmark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <latch>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
  std::vector<double> record;
  double dt;
  std::vector<double> periods;
  double zeta;
};

struct Spectra {
  std::vector<double> sa, sv, sd, spectrum;
};

// Records of lengths that are and are not multiples of a vector width, and
// period lists mixing ordinary, zero, negative, non-finite and unstable
// periods, so that every path of the sweep runs concurrently.
std::vector<Case> makeCases(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  std::uniform_real_distribution<double> logT(std::log(0.02), std::log(4.0));
  std::vector<Case> cases;
  for (int length : {0, 1, 3, 7, 64, 257, 1500}) {
    Case c;
    c.record.resize(static_cast<std::size_t>(length));
    for (double& s : c.record) s = g(rng);
    c.dt = 0.01;
    const int count = 1 + static_cast<int>(rng() % 37);
    for (int i = 0; i < count; ++i) c.periods.push_back(std::exp(logT(rng)));
    c.periods.insert(c.periods.end(), {0.0, -0.0, -0.5, kInf, kNaN, 0.015, 0.0005});
    c.zeta = (length % 2 == 0) ? 0.05 : 0.0;
    cases.push_back(std::move(c));
  }
  return cases;
}

Spectra sweep(const Case& c) {
  const auto nT = static_cast<std::int32_t>(c.periods.size());
  const auto n = static_cast<std::int32_t>(c.record.size());
  Spectra s;
  s.sa.assign(c.periods.size(), -1.0);
  s.sv.assign(c.periods.size(), -1.0);
  s.sd.assign(c.periods.size(), -1.0);
  s.spectrum.assign(c.periods.size(), -1.0);
  kavrimo::responseSpectra(c.record.data(), n, c.dt, c.periods.data(), nT, c.zeta, s.sd.data(),
                           s.sv.data(), s.sa.data());
  kavrimo::responseSpectrum(c.record.data(), n, c.dt, c.periods.data(), nT, c.zeta,
                            s.spectrum.data());
  return s;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

bool sameBits(const Spectra& a, const Spectra& b) {
  return sameBits(a.sa, b.sa) && sameBits(a.sv, b.sv) && sameBits(a.sd, b.sd) &&
         sameBits(a.spectrum, b.spectrum);
}

constexpr int kThreads = 8;
constexpr int kRounds = 6;

// Runs kThreads threads released together; thread t sweeps, kRounds times,
// every case of casesOf(t) in an order of its own, and counts the sweeps whose
// bits differ from expectedOf(t).
template <typename CasesOf, typename ExpectedOf>
int concurrentMismatches(CasesOf casesOf, ExpectedOf expectedOf) {
  std::latch start(kThreads);
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::vector<Case>& cases = casesOf(t);
      const std::vector<Spectra>& expected = expectedOf(t);
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round)
        for (std::size_t i = 0; i < cases.size(); ++i) {
          const std::size_t k = (i + static_cast<std::size_t>(t + round)) % cases.size();
          if (!sameBits(sweep(cases[k]), expected[k])) ++mismatches[static_cast<std::size_t>(t)];
        }
    });
  }
  for (std::thread& th : threads) th.join();
  int total = 0;
  for (int m : mismatches) total += m;
  return total;
}

std::vector<Spectra> sequential(const std::vector<Case>& cases) {
  std::vector<Spectra> out;
  for (const Case& c : cases) out.push_back(sweep(c));
  return out;
}

TEST(Reentrancy, SharedInputsGiveSequentialResults) {
  const std::vector<Case> cases = makeCases(1);
  const std::vector<Spectra> expected = sequential(cases);
  EXPECT_EQ(concurrentMismatches([&](int) -> const std::vector<Case>& { return cases; },
                                 [&](int) -> const std::vector<Spectra>& { return expected; }),
            0);
}

TEST(Reentrancy, DifferentInputsGiveSequentialResults) {
  std::vector<std::vector<Case>> cases;
  std::vector<std::vector<Spectra>> expected;
  for (int t = 0; t < kThreads; ++t) {
    cases.push_back(makeCases(100 + static_cast<std::uint64_t>(t)));
    expected.push_back(sequential(cases.back()));
  }
  EXPECT_EQ(concurrentMismatches(
                [&](int t) -> const std::vector<Case>& { return cases[static_cast<std::size_t>(t)]; },
                [&](int t) -> const std::vector<Spectra>& {
                  return expected[static_cast<std::size_t>(t)];
                }),
            0);
}

}  // namespace
