// kavrimo_read_mex's mexFunction through the stand-in matrix interface:
// every call of its shared table (mex_cases.h) reads the files written for
// it and gives its exact outputs, or its kavrimo: error, leaving no array
// behind.
#include "matrix_interface.h"
#include "mex_cases.h"
#include "standin.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

namespace kavrimo::testing {

void PrintTo(const MexCase& c, std::ostream* os) { *os << c.name; }

namespace {

class ReadMexTable : public ::testing::TestWithParam<MexCase> {};

TEST_P(ReadMexTable, GivesTheExpectedOutcome) {
  const MexCase& c = GetParam();
  EXPECT_EQ(expectationFailure(c, runCase(c, mexFunction)), "");
}

// ctest runs the cases side by side in one working directory, so a file that
// two cases write and remove can vanish under either of them.
TEST(ReadMexCases, WriteFilesOfTheirOwn) {
  std::set<std::string> names;
  for (const MexCase& c : readMexCases())
    for (const CaseFile& file : c.files)
      EXPECT_TRUE(names.insert(file.name).second) << c.name << " writes " << file.name;
}

INSTANTIATE_TEST_SUITE_P(Table, ReadMexTable, ::testing::ValuesIn(readMexCases()),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace kavrimo::testing
