// mexFunction through the stand-in matrix interface: every call of the shared
// table (mex_cases.h) against the core called directly, and that every
// element of every output is written by the call alone: the core's peak or
// +0, whatever the elements that the call does not use hold.
//
// The stand-in keeps guard elements around every array's data and, in the
// AddressSanitizer build (KAVRIMO_SANITIZE=address,undefined), poisons them, so a
// read beyond an array's end is reported there; here a write is caught by the
// guard check and a read poisons the result with NaN.
#include "matrix_interface.h"
#include "mex_cases.h"
#include "newmark.h"
#include "standin.h"
#include "white_noise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace kavrimo::testing {

void PrintTo(const MexCase& c, std::ostream* os) { *os << c.name; }

namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// ---------------------------------------------------------------------------
// The table: each call raises the expected error (identifier and message) or
// returns outputs of the expected shape holding, bit for bit, the core's
// peaks for the case's n samples and nT periods and 0 elsewhere. runCase
// checks the rest: no output left behind by an error, no slot set that was
// not asked for, no guard element or input written, no array leaked.

class MexCaseTable : public ::testing::TestWithParam<MexCase> {};

TEST_P(MexCaseTable, GivesTheExpectedOutcome) {
  const MexCase& c = GetParam();
  const MexOutcome outcome = runCase(c, mexFunction);
  ASSERT_EQ(expectationFailure(c, outcome), "");
  if (!outcome.returned) return;

  const std::size_t elements =
      static_cast<std::size_t>(c.rows) * static_cast<std::size_t>(c.columns);
  std::vector<double> expected[3];
  for (std::vector<double>& e : expected) e.assign(elements, 0.0);
  if (c.periodsUsed > 0) {
    const std::vector<double> record = c.inputs[0].allValues();
    const std::vector<double> periods = c.inputs[2].allValues();
    kavrimo::responseSpectra(record.data(), c.samplesUsed, c.inputs[1].values[0], periods.data(),
                             c.periodsUsed, c.inputs[3].values[0], expected[2].data(),
                             expected[1].data(), expected[0].data());
  }
  for (std::size_t k = 0; k < outcome.outputs.size(); ++k) {
    const std::vector<double>& got = outcome.outputs[k].values;
    ASSERT_EQ(got.size(), elements) << "output " << k;
    for (std::size_t i = 0; i < elements; ++i)
      EXPECT_EQ(bits(got[i]), bits(expected[k][i])) << "output " << k << " element " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MexCaseTable, ::testing::ValuesIn(mexCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

// ---------------------------------------------------------------------------
// Every element of every output comes from the call's used inputs alone: the
// core's peaks for the first nT elements, +0 beyond (the zero fill of a
// fresh output), whatever the elements the call does not use hold. Each
// shape is called with those elements 0, then with them poisoned (NaN, Inf,
// huge, negative: values that would change a peak, or raise an error, if
// they were read or checked), then with 0 again; the three calls must give
// the same bits, so nothing of one call survives into the next either.

// A value that is not used: a different poison for each element.
double poison(std::size_t i) {
  constexpr double kPoisons[] = {std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(), -1.0e300, -3.5,
                                 -std::numeric_limits<double>::infinity(), 7.0e5};
  return kPoisons[i % (sizeof kPoisons / sizeof kPoisons[0])];
}

// The array with its used elements as given and every later one 0 or poisoned.
InputArray usingFirst(std::vector<int> dims, std::vector<double> used, bool poisoned) {
  InputArray array = doubles(std::move(dims));
  array.values = array.allValues();
  for (std::size_t i = 0; i < array.values.size(); ++i)
    array.values[i] = i < used.size() ? used[i] : (poisoned ? poison(i) : 0.0);
  return array;
}

struct UnusedCase {
  const char* name;
  std::vector<int> recordDims;
  int n;  // samples used
  std::vector<int> periodDims;
  std::vector<double> periods;  // the nT used
};

TEST(GatewayOutputs, EveryElementComesFromTheUsedInputsAlone) {
  const UnusedCase cases[] = {
      {"row record, 3x4 periods", {1, 300}, 300, {3, 4}, {0.0, 0.1, 0.5, 2.0}},
      {"4x3 periods", {1, 300}, 300, {4, 3}, {0.3, 0.02, 1.0, 0.0}},
      {"8x30 record, 2x3x4 periods", {8, 30}, 30, {2, 3, 4}, {0.2, 0.0, 1.5}},
      {"20x8x2 record, 1x1x6 periods", {20, 8, 2}, 20, {1, 1, 6}, {0.05}},
      {"2x150 record, column periods", {2, 150}, 150, {5, 1}, {0.0, 0.01, 0.1, 1.0, 4.0}},
  };
  for (const UnusedCase& c : cases) {
    const std::vector<double> record = groundRecord(c.n, 4);
    const int nT = static_cast<int>(c.periods.size());
    const int rows = c.periodDims[0];
    const int columns = c.periodDims[1];
    const std::size_t elements = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    std::vector<double> expected[3];
    for (std::vector<double>& e : expected) e.assign(elements, 0.0);
    kavrimo::responseSpectra(record.data(), c.n, 0.01, c.periods.data(), nT, 0.05,
                             expected[2].data(), expected[1].data(), expected[0].data());

    for (int outputCount : {0, 1, 2, 3}) {
      for (bool poisoned : {false, true, false}) {
        SCOPED_TRACE(::testing::Message() << c.name << ", " << outputCount << " outputs"
                                          << (poisoned ? ", unused elements poisoned" : ""));
        const MexCase call = {"unused", outputCount,
                              {usingFirst(c.recordDims, record, poisoned), usingFirst({1, 3}, {0.01}, poisoned),
                               usingFirst(c.periodDims, c.periods, poisoned),
                               usingFirst({2, 2}, {0.05}, poisoned)},
                              nullptr, "", rows, columns, c.n, nT};
        const MexOutcome outcome = runCase(call, mexFunction);
        ASSERT_EQ(expectationFailure(call, outcome), "");
        for (std::size_t k = 0; k < outcome.outputs.size(); ++k)
          for (std::size_t i = 0; i < elements; ++i)
            ASSERT_EQ(bits(outcome.outputs[k].values[i]), bits(expected[k][i]))
                << "output " << k << " element " << i;
      }
    }
  }
}

}  // namespace
}  // namespace kavrimo::testing
