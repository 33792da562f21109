// kavrimo_numbers_mex's mexFunction through the stand-in matrix interface:
// every call of its shared table (mex_cases.h) gives its exact outputs or its
// kavrimo: error; values is made once, never for more numbers than the bytes
// could hold, whatever count asks for.
#include "matrix_interface.h"
#include "mex_cases.h"
#include "numbers.h"
#include "standin.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace kavrimo::testing {

void PrintTo(const MexCase& c, std::ostream* os) { *os << c.name; }

namespace {

class NumbersMexTable : public ::testing::TestWithParam<MexCase> {};

TEST_P(NumbersMexTable, GivesTheExpectedOutcome) {
  const MexCase& c = GetParam();
  EXPECT_EQ(expectationFailure(c, runCase(c, mexFunction)), "");
}

INSTANTIATE_TEST_SUITE_P(Table, NumbersMexTable, ::testing::ValuesIn(numbersMexCases()),
                         [](const auto& p) { return p.param.name; });

// Notes the rows of every matrix the gateway makes.
void noteRows(const char* operation, const mxArray* array, void* context) {
  if (std::string(operation) == "mxCreateDoubleMatrix_700:result")
    static_cast<std::vector<int>*>(context)->push_back(standinDimensions(array)[0]);
}

TEST(NumbersMex, MakesValuesOnceForWhatTheBytesCanHold) {
  struct Block {
    std::string text;
    double first, count, width, perLine;
    int room;  // rows values is made with
  };
  const Block blocks[] = {
      {"1 2 3 4 5 6 7 8 9", 1, 9007199254740992.0, 0, 1, 9},
      {"1 2 3 4 5 6 7 8 9", 9, 1e15, 0, 1, 5},
      {"123456789", 1, 1e15, 1, 9, 9},
      {"   1.0   2.0", 1, 1e15, 6, 2, 6},
      {"   1.0   2.0", 1, 1, 6, 2, 1},
      {"", 1, 1e15, 0, 1, 0},
  };
  for (const Block& b : blocks) {
    const MexCase c{"room", 3,
                    {bytesRow(b.text), scalar(b.first), scalar(b.count), scalar(b.width),
                     scalar(b.perLine)},
                    nullptr, "", 0, 0, 0, 0};
    std::vector<int> rows;
    standinSetObserver(noteRows, &rows);
    const MexOutcome outcome = runCase(c, mexFunction);
    standinSetObserver(nullptr, nullptr);
    ASSERT_TRUE(outcome.returned) << b.text << ": " << outcome.message;
    EXPECT_EQ(outcome.problem, "");
    ASSERT_EQ(rows.size(), 3u) << b.text;
    EXPECT_EQ(rows[0], b.room) << b.text;
  }
}

}  // namespace
}  // namespace kavrimo::testing
