// kavrimo_match_mex's mexFunction through the stand-in matrix interface, on
// the shared table of calls: every call raises its kavrimo: error before any
// output is made or memory taken, or returns, bit for bit, what the core
// gives when called directly (the responses, the record with the wavelets
// added, the damped step); each call frees all the scratch it takes.
#include "match.h"
#include "matrix_interface.h"
#include "mex_cases.h"
#include "standin.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

namespace kavrimo::testing {
// Each table entry runs through mexFunction by way of runCase and is first held to the table's own
// expectation; an entry that returned is then computed a second time by expectedOf, which rebuilds
// the core call from the same inputs. The first input picks that call: 0 the responses, 1 the
// wavelets added to a record, anything else the damped step. CaseTemplates and pairsOf turn
// column-major doubles into the typed arrays the core reads. PrintTo stands in MexCase's namespace
// because GoogleTest finds it by argument-dependent lookup.
void PrintTo(const MexCase& c, std::ostream* os) { *os << c.name; }
}  // namespace kavrimo::testing

namespace {

using kavrimo::testing::MexCase;
using kavrimo::testing::MexOutcome;

// Equality of patterns is stricter than ==: 0.0 and -0.0 differ, while a NaN matches one with the
// same payload.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

struct Allocations {
  int mallocs = 0, frees = 0;
};

// The observer callback: context is the Allocations given to standinSetObserver, and other
// operations pass uncounted.
void countAllocations(const char* operation, const mxArray*, void* context) {
  auto* a = static_cast<Allocations*>(context);
  if (std::strcmp(operation, "mxMalloc") == 0) ++a->mallocs;
  if (std::strcmp(operation, "mxFree") == 0) ++a->frees;
}

// The templates of the cases as the core reads them.
struct CaseTemplates {
  std::vector<double> shapes;
  std::vector<std::int32_t> offset, length;
  std::vector<std::int64_t> start;
  // Points into the vectors above, so it holds only while this object lives and they keep their
  // storage.
  kavrimo::WaveletTemplates view;

  explicit CaseTemplates(const MexCase& c, std::size_t shapesAt, std::size_t spansAt)
      : shapes(c.inputs[shapesAt].allValues()) {
    const std::vector<double> spans = c.inputs[spansAt].allValues();
    // Two columns, offsets then lengths: of 6 values, count is 3 and template 1 takes spans[1] and
    // spans[4].
    const std::size_t count = spans.size() / 2;
    std::int64_t at = 0;
    for (std::size_t j = 0; j < count; ++j) {
      offset.push_back(static_cast<std::int32_t>(spans[j]));
      length.push_back(static_cast<std::int32_t>(spans[j + count]));
      // Running sum of the lengths before this one: lengths 4, 6, 5 give starts 0, 4, 10.
      start.push_back(at);
      at += length.back();
    }
    // Three columns of equal height lie end to end. The view is set after the loop because
    // push_back may move the arrays.
    const std::size_t rows = shapes.size() / 3;
    view = {shapes.data(), shapes.data() + rows, shapes.data() + 2 * rows, offset.data(), length.data(),
            start.data()};
  }
};

// The [j at] pairs of a columns input, 0-based.
void pairsOf(const std::vector<double>& v, std::vector<std::int32_t>& which, std::vector<std::int32_t>& at) {
  const std::size_t count = v.size() / 2;
  for (std::size_t k = 0; k < count; ++k) {
    // A pair (3, 1501) becomes (2, 1500).
    which.push_back(static_cast<std::int32_t>(v[k]) - 1);
    at.push_back(static_cast<std::int32_t>(v[k + count]) - 1);
  }
}

// What the core gives for a returned case.
std::vector<double> expectedOf(const MexCase& c) {
  const double job = c.inputs[0].values[0];
  std::vector<double> out;
  if (job == 0.0) {
    const CaseTemplates t(c, 5, 6);
    const auto n = static_cast<std::int32_t>(c.inputs[1].values[0]);
    const std::vector<double> periods = c.inputs[7].allValues();
    std::vector<std::int32_t> at, which, placedAt;
    for (double a : c.inputs[8].allValues()) at.push_back(static_cast<std::int32_t>(a) - 1);
    pairsOf(c.inputs[9].allValues(), which, placedAt);
    std::vector<double> scratch(static_cast<std::size_t>(n) + t.shapes.size());
    // One row per oscillator, one column per placed wavelet, stored by columns.
    out.assign(periods.size() * which.size(), 0.0);
    kavrimo::waveletResponses(n, c.inputs[2].values[0], periods.data(), at.data(),
                              static_cast<std::int32_t>(periods.size()), c.inputs[3].values[0],
                              c.inputs[4].values[0] == 0.0 ? kavrimo::ResponseQuantity::pseudoAcceleration
                                                           : kavrimo::ResponseQuantity::absoluteAcceleration,
                              t.view, which.data(), placedAt.data(), static_cast<std::int32_t>(which.size()),
                              scratch.data(), out.data());
  } else if (job == 1.0) {
    const CaseTemplates t(c, 2, 3);
    // addWavelets works in place, so the output starts as a copy of the record.
    out = c.inputs[1].allValues();
    std::vector<std::int32_t> which, placedAt;
    pairsOf(c.inputs[4].allValues(), which, placedAt);
    std::vector<double> scratch(t.shapes.size());
    kavrimo::addWavelets(out.data(), static_cast<std::int32_t>(out.size()), t.view, which.data(), placedAt.data(),
                         c.inputs[5].allValues().data(), static_cast<std::int32_t>(which.size()), scratch.data());
  } else {
    const std::vector<double> C = c.inputs[1].allValues();
    const std::vector<double> d = c.inputs[2].allValues();
    const auto n = static_cast<std::int32_t>(d.size());
    // n(n + 1) values: 30 for n = 5.
    std::vector<double> scratch(static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1));
    out.assign(d.size(), 0.0);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(kavrimo::dampedStep(C.data(), n, d.data(), c.inputs[3].values[0], scratch.data(), out.data()));
  }
  return out;
}

class MatchMexCaseTable : public ::testing::TestWithParam<MexCase> {};

TEST_P(MatchMexCaseTable, GivesTheExpectedOutcome) {
  const MexCase& c = GetParam();
  Allocations allocations;
  standinSetObserver(countAllocations, &allocations);
  const MexOutcome outcome = kavrimo::testing::runCase(c, mexFunction);
  // Detached before the first ASSERT, which may leave the test while the observer still points at
  // the local allocations, and before expectedOf runs.
  standinSetObserver(nullptr, nullptr);
  ASSERT_EQ(kavrimo::testing::expectationFailure(c, outcome), "");
  // Checked for calls that raise an error as well.
  EXPECT_EQ(allocations.mallocs, allocations.frees);
  if (!outcome.returned) {
    EXPECT_EQ(allocations.mallocs, 0) << "memory was taken before the error";
    return;
  }
  const std::vector<double> expected = expectedOf(c);
  const std::vector<double>& got = outcome.outputs[0].values;
  // Stops here on a size mismatch, so the loop below cannot index past expected.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(bits(got[i]), bits(expected[i])) << "element " << i;
}

// The entry's name becomes part of the test's name, so GoogleTest needs it unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MatchMexCaseTable, ::testing::ValuesIn(kavrimo::testing::matchMexCases()),
                         [](const ::testing::TestParamInfo<MexCase>& param) { return param.param.name; });

}  // namespace
