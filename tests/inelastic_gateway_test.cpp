// kavrimo_inelastic_mex's mexFunction through the stand-in matrix interface:
// every call of its shared table (mex_cases.h) gives its outputs' sizes or
// its kavrimo: error; the outputs are the core's, bit for bit, in the
// gateway's column order; the history's events are counted and stored; the
// scratch is taken from mxMalloc only by calls that return and freed.
#include "inelastic.h"
#include "matrix_interface.h"
#include "mex_cases.h"
#include "standin.h"
#include "white_noise.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace kavrimo::testing {

// GoogleTest finds this through argument-dependent lookup, so it sits outside the unnamed
// namespace; a failing case is then printed by its name.
void PrintTo(const MexCase& c, std::ostream* os) { *os << c.name; }

namespace {

class InelasticMexTable : public ::testing::TestWithParam<MexCase> {};

struct Allocations {
  int mallocs = 0;
  int frees = 0;
};
// The context is the Allocations set along with the observer. Operations are told apart by name,
// and those other than mxMalloc and mxFree are ignored.
void countAllocations(const char* operation, const mxArray*, void* context) {
  auto* counts = static_cast<Allocations*>(context);
  if (std::strcmp(operation, "mxMalloc") == 0) ++counts->mallocs;
  if (std::strcmp(operation, "mxFree") == 0) ++counts->frees;
}

TEST_P(InelasticMexTable, GivesTheExpectedOutcome) {
  const MexCase& c = GetParam();
  Allocations allocations;
  standinSetObserver(countAllocations, &allocations);
  const MexOutcome outcome = runCase(c, mexFunction);
  // The observer holds a pointer to the local counts, so it is removed before they go out of
  // scope; the checks below then read final numbers.
  standinSetObserver(nullptr, nullptr);
  // EXPECT rather than ASSERT, so a wrong outcome still lets the allocation counts be checked.
  EXPECT_EQ(expectationFailure(c, outcome), "");
  EXPECT_EQ(allocations.mallocs, allocations.frees);
  if (!outcome.returned) {
    EXPECT_EQ(allocations.mallocs, 0) << "memory was taken before the error";
  }
}

// GoogleTest needs these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, InelasticMexTable, ::testing::ValuesIn(inelasticMexCases()),
                         [](const auto& p) { return p.param.name; });

// Unlike ==, memcmp tells +0 from -0 and accepts a NaN with the same bits. The size is compared
// first, so a is not read past its end; b must hold count elements.
bool sameBits(const std::vector<double>& a, const double* b, std::size_t count) {
  return a.size() == count && std::memcmp(a.data(), b, count * sizeof(double)) == 0;
}

// The spectra form's two outputs are the core's arrays laid side by side.
TEST(InelasticMex, SpectraAreTheCoresBitForBit) {
  const std::vector<double> record = groundRecord(500, 3);
  const std::vector<double> periods = {0.1, 0.7}, zetas = {0.02, 0.1}, mus = {1.5, 4.0, 1.0};
  // The sixth input, 0.0, stands where the direct call below passes InelasticTarget::ductility.
  // The other inputs must equal that call's arguments, or the bits would differ.
  const MexOutcome outcome = runCase(callOf(2, {column(record), scalar(0.01), row(periods), row(zetas), scalar(0.03),
                                                 scalar(0.0), row(mus), scalar(1e-5)}),
                                     mexFunction);
  EXPECT_EQ(outcome.problem, "");
  ASSERT_TRUE(outcome.returned) << outcome.message;
  ASSERT_EQ(outcome.outputs.size(), 2u);
  const std::size_t b = periods.size() * zetas.size() * mus.size();
  // Here b = 2 * 2 * 3 = 12, so values holds 7 * 12 = 84 elements, which is the 2 x 42 checked
  // below.
  std::vector<double> values(7 * b), energy(kEnergyCount * b);
  std::vector<double> scratch(static_cast<std::size_t>(inelasticSpectraScratch(500)));
  const InelasticSpectraOut out{&values[0],     &values[b],     &values[2 * b], &values[3 * b],
                                &values[4 * b], &values[5 * b], &values[6 * b], energy.data()};
  inelasticSpectra(record.data(), 500, 0.01, periods.data(), 2, zetas.data(), 2, 0.03, InelasticTarget::ductility,
                   mus.data(), 3, 1e-5, scratch.data(), out);
  EXPECT_EQ(outcome.outputs[0].rows, 2);
  EXPECT_EQ(outcome.outputs[0].columns, 42);
  EXPECT_TRUE(sameBits(values, outcome.outputs[0].values.data(), outcome.outputs[0].values.size()));
  EXPECT_EQ(outcome.outputs[1].columns, 36);
  EXPECT_TRUE(sameBits(energy, outcome.outputs[1].values.data(), outcome.outputs[1].values.size()));
}

// The history form: the history and every event, as the core gives them.
TEST(InelasticMex, HistoryAndEventsAreTheCores) {
  const std::vector<double> record = groundRecord(800, 5);
  const double fy = 0.04;
  const MexOutcome outcome =
      runCase(callOf(2, {column(record), scalar(0.01), scalar(0.4), scalar(0.05), scalar(0.0), scalar(fy)}),
              mexFunction);
  EXPECT_EQ(outcome.problem, "");
  ASSERT_TRUE(outcome.returned) << outcome.message;
  ASSERT_EQ(outcome.outputs.size(), 2u);
  // Ten columns of 800 samples: u, v, acc and fs start at 0, 800, 1600 and 2400, and the energies
  // fill the rest from 3200.
  std::vector<double> history(800 * 10), times(10000), kinds(10000);
  const std::int64_t events =
      inelasticHistory(record.data(), 800, 0.01, 0.4, 0.05, 0.0, fy, &history[0], &history[800], &history[1600],
                       &history[2400], &history[3200], times.data(), kinds.data(), 10000);
  // Guards against an empty comparison: the strength must be low enough for several events.
  ASSERT_GT(events, 4);
  EXPECT_TRUE(sameBits(history, outcome.outputs[0].values.data(), outcome.outputs[0].values.size()));
  // The shape is asserted because the loop indexes by it.
  ASSERT_EQ(outcome.outputs[1].rows, events);
  ASSERT_EQ(outcome.outputs[1].columns, 2);
  for (std::int64_t e = 0; e < events; ++e) {
    EXPECT_EQ(outcome.outputs[1].values[static_cast<std::size_t>(e)], times[static_cast<std::size_t>(e)]);
    // Columns are contiguous, so the kinds follow all the times: with 5 events, the first kind is
    // element 5.
    EXPECT_EQ(outcome.outputs[1].values[static_cast<std::size_t>(events + e)], kinds[static_cast<std::size_t>(e)]);
  }
}

}  // namespace
}  // namespace kavrimo::testing
