// kavrimo_read_mex's mexFunction through the stand-in matrix interface:
// every call of its shared table (mex_cases.h) reads the files written for
// it and gives its exact outputs, or its kavrimo: error, leaving no array
// behind.
#include "matrix_interface.h"
#include "mex_cases.h"
#include "standin.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kavrimo::testing {

void PrintTo(const MexCase& c, std::ostream* os) { *os << c.name; }

namespace {

class ReadMexTable : public ::testing::TestWithParam<MexCase> {};

TEST_P(ReadMexTable, GivesTheExpectedOutcome) {
  const MexCase& c = GetParam();
  EXPECT_EQ(expectationFailure(c, runCase(c, mexFunction)), "");
}

INSTANTIATE_TEST_SUITE_P(Table, ReadMexTable, ::testing::ValuesIn(readMexCases()),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace kavrimo::testing
