// kavrimo_rotd_mex's mexFunction through the stand-in matrix interface: its
// output is, bit for bit, a brute force written here (both components'
// histories, every sample at every angle, the percentiles by their rank),
// for a real-looking pair and degenerate ones; RotD100 of a component paired
// with zeros is that component's own peak from exactSpectra; every bad input
// is its kavrimo: error, raised before any output is made or memory taken;
// each call takes its scratch once from mxMalloc and frees it, and the
// stand-in reclaims what a call leaves. No call writes outside an array,
// changes an input or leaves an array behind.
#include "exact.h"
#include "matrix_interface.h"
#include "mex_cases.h"
#include "rotd.h"
#include "standin.h"
#include "white_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kavrimo::testing::InputArray;
using kavrimo::testing::MexOutcome;
using kavrimo::testing::doubles;
using kavrimo::testing::row;
using kavrimo::testing::scalar;
using kavrimo::testing::withFlags;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kAngles = kavrimo::kRotationAngles;

// Two components of n samples each.
struct Pair {
  std::vector<double> a, b;
};
InputArray pairArg(const Pair& p) {
  std::vector<double> values = p.a;
  values.insert(values.end(), p.b.begin(), p.b.end());
  return doubles({static_cast<int>(p.a.size()), 2}, std::move(values));
}

// Ground-motion-like components: white noise smoothed, under a rise and a
// decay; the second partly correlated with the first.
Pair groundPair(int n) {
  const std::vector<double> z1 = kavrimo::testing::whiteNoise(3, n);
  const std::vector<double> z2 = kavrimo::testing::whiteNoise(4, n);
  Pair p{std::vector<double>(static_cast<std::size_t>(n)), std::vector<double>(static_cast<std::size_t>(n))};
  double s1 = 0.0, s2 = 0.0;
  for (std::size_t i = 0; i < p.a.size(); ++i) {
    const double t = static_cast<double>(i) / n;
    const double envelope = t < 0.1 ? t / 0.1 : std::exp(-4.0 * (t - 0.1));
    s1 = 0.8 * s1 + 0.2 * z1[i];
    s2 = 0.8 * s2 + 0.2 * (0.4 * z1[i] + 0.9 * z2[i]);
    p.a[i] = envelope * s1;
    p.b[i] = 0.7 * envelope * s2;
  }
  return p;
}

// Counts the call's mxMalloc and mxFree.
struct Allocations {
  int mallocs = 0;
  int frees = 0;
};
void countAllocations(const char* operation, const mxArray*, void* context) {
  auto* counts = static_cast<Allocations*>(context);
  if (std::strcmp(operation, "mxMalloc") == 0) ++counts->mallocs;
  if (std::strcmp(operation, "mxFree") == 0) ++counts->frees;
}

struct Outcome {
  bool returned = false;
  std::string identifier;
  std::string message;
  std::vector<int> dims;
  std::vector<double> values;
  std::vector<int> angleDims;  // the second output's, when asked for
  std::vector<double> angles;
  std::vector<int> peakDims;  // the third output's, when asked for
  std::vector<double> peaks;
  Allocations allocations;
};

// One call with the inputs through the shared case runner, which checks what
// holds for every call (no output left by an error, no slot set that was not
// asked for, no guard element or input written, no array leaked, no mxMalloc
// memory left to the host); here also that memory is taken only by calls
// that return and freed as often as taken.
Outcome callGateway(int outputCount, const std::vector<InputArray>& args) {
  Outcome outcome;
  standinSetObserver(countAllocations, &outcome.allocations);
  const MexOutcome run = kavrimo::testing::runCase(kavrimo::testing::callOf(outputCount, args), mexFunction);
  standinSetObserver(nullptr, nullptr);
  EXPECT_EQ(run.problem, "");
  EXPECT_EQ(outcome.allocations.mallocs, outcome.allocations.frees);
  outcome.returned = run.returned;
  outcome.identifier = run.identifier;
  outcome.message = run.message;
  if (run.returned && !run.outputs.empty()) {
    outcome.dims = {run.outputs[0].rows, run.outputs[0].columns};
    outcome.values = run.outputs[0].values;
  }
  if (run.returned && run.outputs.size() > 1) {
    outcome.angleDims = {run.outputs[1].rows, run.outputs[1].columns};
    outcome.angles = run.outputs[1].values;
  }
  if (run.returned && run.outputs.size() > 2) {
    outcome.peakDims = {run.outputs[2].rows, run.outputs[2].columns};
    outcome.peaks = run.outputs[2].values;
  }
  if (!run.returned) {
    EXPECT_EQ(outcome.allocations.mallocs, 0) << "memory was taken before the error";
  }
  return outcome;
}

// Percentile p of 180 peaks: the sorted peaks at the 0-based rank
// x = (p * 179) / 100, linear between neighbours.
double percentileOf(std::vector<double> peaks, double p) {
  std::sort(peaks.begin(), peaks.end());
  const double x = (p * 179) / 100.0;
  const double k = std::floor(x);
  const auto at = static_cast<std::size_t>(k);
  if (at >= 179) return peaks[179];
  return peaks[at] + (x - k) * (peaks[at + 1] - peaks[at]);
}

// max over i of |a[i] c_d + b[i] s_d| at every angle d.
std::vector<double> everySampleEveryAngle(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> peaks(kAngles, 0.0);
  for (int d = 0; d < kAngles; ++d) {
    const double c = kavrimo::rotationTable.cosine[d], s = kavrimo::rotationTable.sine[d];
    double& peak = peaks[static_cast<std::size_t>(d)];
    for (std::size_t i = 0; i < a.size(); ++i) peak = std::max(peak, std::fabs(a[i] * c + b[i] * s));
  }
  return peaks;
}

// The first angle of the largest peak.
double firstLargest(const std::vector<double>& peaks) {
  return static_cast<double>(std::max_element(peaks.begin(), peaks.end()) - peaks.begin());
}

// The outputs that a brute force gives: nT x 2 nZ nP, [psa sa], into
// angles nT x nZ maximum directions and into anglePeaks the nT x nZ x 180
// peaks at every angle (of psa; of the ground's own peaks at period 0).
std::vector<double> bruteForce(const Pair& p, double h, const std::vector<double>& periods,
                               const std::vector<double>& zetas, const std::vector<double>& percentiles,
                               std::vector<double>* angles = nullptr,
                               std::vector<double>* anglePeaks = nullptr) {
  const std::size_t nT = periods.size(), nZ = zetas.size(), nP = percentiles.size(), n = p.a.size();
  std::vector<double> out(2 * nT * nZ * nP);
  if (angles != nullptr) angles->assign(nT * nZ, -1.0);
  if (anglePeaks != nullptr) anglePeaks->assign(nT * nZ * kAngles, -1.0);
  std::vector<double> u1(n), u2(n), a1(n), a2(n);
  for (std::size_t j = 0; j < nZ; ++j) {
    for (std::size_t i = 0; i < nT; ++i) {
      const auto count = static_cast<std::int32_t>(n);
      kavrimo::exactHistory(p.a.data(), count, h, periods[i], zetas[j], u1.data(), a1.data());
      kavrimo::exactHistory(p.b.data(), count, h, periods[i], zetas[j], u2.data(), a2.data());
      const std::vector<double> pseudo = everySampleEveryAngle(u1, u2);
      const std::vector<double> absolute = everySampleEveryAngle(a1, a2);
      const std::vector<double>& directional = periods[i] > 0.0 ? pseudo : absolute;
      if (angles != nullptr) (*angles)[i + nT * j] = firstLargest(directional);
      if (anglePeaks != nullptr)
        for (std::size_t d = 0; d < static_cast<std::size_t>(kAngles); ++d)
          (*anglePeaks)[i + nT * (j + nZ * d)] = directional[d];
      for (std::size_t k = 0; k < nP; ++k) {
        out[i + nT * (j + nZ * k)] = percentileOf(pseudo, percentiles[k]);
        out[i + nT * (j + nZ * k) + nT * nZ * nP] = percentileOf(absolute, percentiles[k]);
      }
    }
  }
  return out;
}

TEST(RotdGateway, OutputIsTheBruteForceBitForBit) {
  constexpr int n = 900;
  const Pair ground = groundPair(n);
  Pair oneZero{ground.a, std::vector<double>(n, 0.0)};
  Pair polarised{ground.a, ground.a};
  for (double& x : polarised.b) x *= -0.6;
  Pair zero{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
  // A circular orbit of slowly growing radius: every sample is an extreme
  // point in some direction.
  Pair circle{std::vector<double>(n), std::vector<double>(n)};
  for (int i = 0; i < n; ++i) {
    const double r = 1.0 + 1e-3 * i;
    circle.a[static_cast<std::size_t>(i)] = r * std::cos(0.37 * i);
    circle.b[static_cast<std::size_t>(i)] = r * std::sin(0.37 * i);
  }
  struct Case {
    const char* name;
    const Pair& pair;
  };
  const Case cases[] = {{"ground pair", ground},
                        {"component 2 zero", oneZero},
                        {"polarised", polarised},
                        {"zero pair", zero},
                        {"circular orbit", circle}};
  const double h = 0.005;
  const std::vector<double> periods = {0.0, 0.002, 0.02, 0.1, 0.5, 3.0};
  const std::vector<double> zetas = {0.0, 0.05, 0.4};
  const std::vector<double> percentiles = {0.0, 50.0, 100.0, 37.5, 84.0};
  for (const Case& c : cases) {
    const Outcome outcome =
        callGateway(3, {pairArg(c.pair), scalar(h), row(periods), row(zetas), row(percentiles)});
    ASSERT_TRUE(outcome.returned) << c.name << ": " << outcome.identifier;
    EXPECT_EQ(outcome.dims, (std::vector<int>{6, 30})) << c.name;
    EXPECT_EQ(outcome.angleDims, (std::vector<int>{6, 3})) << c.name;
    EXPECT_EQ(outcome.peakDims, (std::vector<int>{6, 3 * kAngles})) << c.name;
    EXPECT_EQ(outcome.allocations.mallocs, 1) << c.name << ": scratch taken once per call";
    std::vector<double> angles, anglePeaks;
    const std::vector<double> expected =
        bruteForce(c.pair, h, periods, zetas, percentiles, &angles, &anglePeaks);
    ASSERT_EQ(outcome.values.size(), expected.size());
    EXPECT_EQ(std::memcmp(outcome.values.data(), expected.data(), expected.size() * sizeof(double)), 0)
        << c.name;
    EXPECT_EQ(outcome.angles, angles) << c.name;
    ASSERT_EQ(outcome.peaks.size(), anglePeaks.size());
    EXPECT_EQ(std::memcmp(outcome.peaks.data(), anglePeaks.data(), anglePeaks.size() * sizeof(double)), 0)
        << c.name;
    // Fewer outputs asked for: the same first two.
    for (int outputs : {1, 2}) {
      const Outcome fewer =
          callGateway(outputs, {pairArg(c.pair), scalar(h), row(periods), row(zetas), row(percentiles)});
      EXPECT_EQ(fewer.values, outcome.values) << c.name;
      if (outputs == 2) {
        EXPECT_EQ(fewer.angles, outcome.angles) << c.name;
      }
    }
  }
}

// Paired with zeros, a component's RotD100 is its own peak at the samples
// (exactSpectra's sa, and its sd times omega twice) and RotD00 is 0 (cos 90
// degrees is 0); so is component 2's, with the first zero.
TEST(RotdGateway, WithAZeroComponentRotd100IsTheComponentsPeak) {
  constexpr int n = 1200;
  const std::vector<double> x = groundPair(n).a;
  const std::vector<double> periods = {0.01, 0.1, 0.4, 1.5, 6.0};
  const std::vector<double> zetas = {0.0, 0.02, 0.1};
  const std::size_t block = periods.size() * zetas.size();
  const double h = 0.01;
  std::vector<double> sd(block), sv(block), sa(block);
  kavrimo::exactSpectra(x.data(), n, h, periods.data(), static_cast<std::int32_t>(periods.size()),
                        zetas.data(), static_cast<std::int32_t>(zetas.size()),
                        kavrimo::PeakSampling::atSamples, sd.data(), sv.data(), sa.data());
  const Pair pairs[] = {{x, std::vector<double>(n, 0.0)}, {std::vector<double>(n, 0.0), x}};
  for (const Pair& p : pairs) {
    const Outcome outcome =
        callGateway(1, {pairArg(p), scalar(h), row(periods), row(zetas), row({100.0, 0.0})});
    ASSERT_TRUE(outcome.returned) << outcome.identifier;
    // Columns: psa RotD100 (nZ), psa RotD00 (nZ), sa RotD100, sa RotD00.
    for (std::size_t q = 0; q < block; ++q) {
      const double omega = 6.283185307179586 / periods[q % periods.size()];
      const double psa100 = outcome.values[q], psa00 = outcome.values[block + q];
      const double sa100 = outcome.values[2 * block + q], sa00 = outcome.values[3 * block + q];
      EXPECT_EQ((psa100 / omega) / omega, sd[q]) << "pair " << q;
      EXPECT_EQ(sa100, sa[q]) << "pair " << q;
      EXPECT_EQ(psa00, 0.0);
      EXPECT_EQ(sa00, 0.0);
    }
  }
}

TEST(RotdGateway, EmptyListsAndPairs) {
  struct Case {
    const char* name;
    int outputCount;
    std::vector<InputArray> args;
    std::vector<int> dims;
    int mallocs;
  };
  const InputArray pair = pairArg(groundPair(40));
  const InputArray h = scalar(0.01);
  const Case cases[] = {
      {"no output asked", 0, {pair, h, row({0.1, 0.2}), scalar(0.05), row({50.0})}, {2, 2}, 1},
      {"0x0 periods", 1, {pair, h, doubles({0, 0}, {}), row({0.02, 0.05}), row({0.0, 100.0})}, {0, 8}, 0},
      {"1x0 zetas", 1, {pair, h, row({0.1}), doubles({1, 0}, {}), row({50.0})}, {1, 0}, 0},
      {"0x1 percentiles", 1, {pair, h, row({0.1}), scalar(0.05), doubles({0, 1}, {})}, {1, 0}, 0},
      {"0x2 pair", 1, {doubles({0, 2}, {}), h, row({0.0, 0.1}), scalar(0.05), row({0.0, 100.0})}, {2, 4}, 1},
      {"1x2 pair: one sample each", 1, {row({3.0, -4.0}), h, row({0.0}), scalar(0.05), row({100.0})}, {1, 2}, 1},
  };
  for (const Case& c : cases) {
    const Outcome outcome = callGateway(c.outputCount, c.args);
    ASSERT_TRUE(outcome.returned) << c.name << ": " << outcome.identifier;
    EXPECT_EQ(outcome.dims, c.dims) << c.name;
    EXPECT_EQ(outcome.allocations.mallocs, c.mallocs) << c.name;
  }
  // No sample: every value 0. One sample (3, -4) at period 0: RotD100 of sa
  // is the largest |3 c_d - 4 s_d|, 5 to within the angle grid.
  for (const double v : callGateway(1, cases[4].args).values) EXPECT_EQ(v, 0.0);
  const Outcome one = callGateway(1, cases[5].args);
  EXPECT_EQ(one.values[0], 0.0);
  EXPECT_NEAR(one.values[1], 5.0, 5.0 * (1.0 - std::cos(3.14159265358979 / 360)));
}

TEST(RotdGateway, BadInputIsAnError) {
  const Pair ground = groundPair(100);
  const InputArray pair = pairArg(ground);
  const InputArray h = scalar(0.004);
  const InputArray per = row({0.0, 0.1, 1.0});
  const InputArray zet = row({0.02, 0.05});
  const InputArray pct = row({0.0, 50.0, 100.0});
  InputArray nanIn2 = pair;
  nanIn2.values[100 + 41] = kNaN;
  InputArray infIn1 = pair;
  infIn1.values[6] = -kInf;
  struct Case {
    const char* name;
    int outputCount;
    std::vector<InputArray> args;
    const char* identifier;
    const char* messagePart;
  };
  const std::vector<Case> cases = {
      {"no inputs", 1, {}, "kavrimo:inputCount", "got 0"},
      {"4 inputs", 1, {pair, h, per, zet}, "kavrimo:inputCount", "got 4"},
      {"6 inputs", 1, {pair, h, per, zet, pct, pct}, "kavrimo:inputCount", "got 6"},
      {"4 outputs", 4, {pair, h, per, zet, pct}, "kavrimo:outputCount", "4 were"},
      {"single pair", 1, {withFlags(pair, standinSingle), h, per, zet, pct}, "kavrimo:notDouble", "pair (argument 1)"},
      {"int32 h", 1, {pair, withFlags(h, standinInt32), per, zet, pct}, "kavrimo:notDouble", "h (argument 2)"},
      {"char periods", 1, {pair, h, withFlags(per, standinChar), zet, pct}, "kavrimo:notDouble", "periods (argument 3)"},
      {"cell zetas", 1, {pair, h, per, withFlags(zet, standinCell), pct}, "kavrimo:notDouble", "zetas (argument 4)"},
      {"logical percentiles", 1, {pair, h, per, zet, withFlags(pct, standinLogical)}, "kavrimo:notDouble", "percentiles (argument 5)"},
      {"complex pair", 1, {withFlags(pair, standinDouble, true), h, per, zet, pct}, "kavrimo:complex", "pair"},
      {"sparse percentiles", 1, {pair, h, per, zet, withFlags(pct, standinDouble, false, true)}, "kavrimo:sparse", "percentiles"},
      {"one component", 1, {doubles({100, 1}, ground.a), h, per, zet, pct}, "kavrimo:record", "n x 2"},
      {"row of one component", 1, {doubles({1, 100}, ground.a), h, per, zet, pct}, "kavrimo:record", "n x 2"},
      {"three components", 1, {doubles({50, 3}, ground.a), h, per, zet, pct}, "kavrimo:record", "n x 2"},
      {"2x2x2 pair", 1, {doubles({2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8}), h, per, zet, pct}, "kavrimo:record", "n x 2"},
      {"0x0 pair", 1, {doubles({0, 0}, {}), h, per, zet, pct}, "kavrimo:record", "n x 2"},
      {"NaN in component 2", 1, {nanIn2, h, per, zet, pct}, "kavrimo:nonFiniteSample", "sample 42 of component 2 is NaN"},
      {"-Inf in component 1", 1, {infIn1, h, per, zet, pct}, "kavrimo:nonFiniteSample", "sample 7 of component 1 is -Inf"},
      {"empty h", 1, {pair, doubles({0, 0}, {}), per, zet, pct}, "kavrimo:timeStep", "h (argument 2)"},
      {"two h", 1, {pair, row({0.01, 0.01}), per, zet, pct}, "kavrimo:timeStep", "scalar"},
      {"h = 0", 1, {pair, scalar(0.0), per, zet, pct}, "kavrimo:timeStep", "got 0"},
      {"h NaN", 1, {pair, scalar(kNaN), per, zet, pct}, "kavrimo:timeStep", "got NaN"},
      {"h Inf", 1, {pair, scalar(kInf), per, zet, pct}, "kavrimo:timeStep", "got Inf"},
      {"negative period", 1, {pair, h, row({0.1, -0.1}), zet, pct}, "kavrimo:period", "element 2 is -0.1"},
      {"NaN period", 1, {pair, h, row({kNaN}), zet, pct}, "kavrimo:period", "is NaN"},
      {"Inf period", 1, {pair, h, row({kInf}), zet, pct}, "kavrimo:period", "is Inf"},
      {"2x2 periods", 1, {pair, h, doubles({2, 2}, {0.1, 0.2, 0.3, 0.4}), zet, pct}, "kavrimo:period", "vector"},
      {"zeta 1", 1, {pair, h, per, row({0.05, 1.0}), pct}, "kavrimo:damping", "element 2 is 1"},
      {"zeta < 0", 1, {pair, h, per, scalar(-0.01), pct}, "kavrimo:damping", "zetas (argument 4)"},
      {"zeta NaN", 1, {pair, h, per, scalar(kNaN), pct}, "kavrimo:damping", "is NaN"},
      {"percentile < 0", 1, {pair, h, per, zet, row({50.0, -1.0})}, "kavrimo:percentile", "element 2 is -1"},
      {"percentile > 100", 1, {pair, h, per, zet, row({100.000001})}, "kavrimo:percentile", "[0, 100]"},
      {"percentile NaN", 1, {pair, h, per, zet, row({kNaN})}, "kavrimo:percentile", "is NaN"},
      {"percentile -Inf", 1, {pair, h, per, zet, row({-kInf})}, "kavrimo:percentile", "is -Inf"},
      {"2x2 percentiles", 1, {pair, h, per, zet, doubles({2, 2}, {0, 50, 100, 50})}, "kavrimo:percentile", "vector"},
      // 2 x 32768 x 32768 columns would exceed 2^31 - 1.
      {"too many columns", 1, {pair, h, per, row(std::vector<double>(32768, 0.05)),
                               row(std::vector<double>(32768, 50.0))}, "kavrimo:tooLarge", "2147483647"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = callGateway(c.outputCount, c.args);
    EXPECT_FALSE(outcome.returned) << c.name;
    EXPECT_EQ(outcome.identifier, c.identifier) << c.name << ": " << outcome.message;
    EXPECT_NE(outcome.message.find(c.messagePart), std::string::npos)
        << c.name << ": " << outcome.message;
  }
}

// The stand-in frees at the end of a call what mxMalloc gave and mxFree did
// not, by an error too, and refuses to free what mxMalloc did not give.
void takeAndFail(int, mxArray*[], int, const mxArray*[]) {
  static_cast<double*>(mxMalloc(64))[7] = 1.0;
  mxFree(mxMalloc(16));
  mxMalloc(8);
  mexErrMsgIdAndTxt("test:failed", "after taking memory");
}
void takeAndReturn(int, mxArray*[], int, const mxArray*[]) { mxMalloc(24); }
void freeForeign(int, mxArray*[], int, const mxArray*[]) {
  double local = 0.0;
  mxFree(&local);
}

TEST(StandinScratch, WhatACallLeavesIsReclaimedAtItsEnd) {
  EXPECT_FALSE(standinCall(takeAndFail, 0, nullptr, 0, nullptr));
  EXPECT_STREQ(standinErrorIdentifier(), "test:failed");
  EXPECT_EQ(standinReclaimedBlocks(), 2);
  EXPECT_TRUE(standinCall(takeAndReturn, 0, nullptr, 0, nullptr));
  EXPECT_EQ(standinReclaimedBlocks(), 1);
  EXPECT_FALSE(standinCall(freeForeign, 0, nullptr, 0, nullptr));
  EXPECT_STREQ(standinErrorIdentifier(), "standin:badFree");
  EXPECT_EQ(standinReclaimedBlocks(), 0);
}

}  // namespace
