// The header matcher every format's parser reads its lines with (Scan in
// reading/text.h): what each step takes from a line and where it leaves the
// matcher, a failed step taking nothing, and the decimals its steps give as
// decimalValue reads them.
#include "text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using kavrimo::reading::Scan;
using namespace std::string_view_literals;

enum class Step { digits, digits2to4, decimal, number, digitsAndPoints, letters, wordChars, token, blanks, word };

struct StepCase {
  const char* name;
  Step step;
  std::string_view text;
  std::string_view taken;  // what the step takes from the text's start ("" where it fails)
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// The step on s; what it returns, which is what it takes (a word or blanks:
// the text it passed over).
std::string_view take(Scan& s, Step step) {
  const std::string_view rest = s.rest();
  switch (step) {
    case Step::digits: return s.digits();
    case Step::digits2to4: return s.digits(2, 4);
    case Step::decimal: return s.decimal();
    case Step::number: return s.number();
    case Step::digitsAndPoints: return s.digitsAndPoints();
    case Step::letters: return s.letters();
    case Step::wordChars: return s.wordChars();
    case Step::token: return s.token();
    case Step::blanks: return rest.substr(0, s.blanks());
    case Step::word: return s.word("pts/sec") ? rest.substr(0, 7) : rest.substr(0, 0);
  }
  return {};
}

class ScanStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ScanStep, TakesItsGrammarAndNoMore) {
  const StepCase& c = GetParam();
  Scan s(c.text);
  EXPECT_EQ(take(s, c.step), c.taken);
  EXPECT_EQ(s.position(), c.taken.size());  // a failed step takes nothing
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanStep,
    ::testing::Values(
        StepCase{"digits", Step::digits, "13200 Accel", "13200"},
        StepCase{"digits_none", Step::digits, " 13200", ""},
        StepCase{"digits_fewer_than_least", Step::digits2to4, "7/", ""},
        StepCase{"digits_at_most", Step::digits2to4, "198910", "1989"},
        StepCase{"decimal_leaves_a_final_point", Step::decimal, "5. SEC", "5"},
        StepCase{"decimal_from_its_point", Step::decimal, ".005 SEC", ".005"},
        StepCase{"decimal_no_sign", Step::decimal, "-1.5", ""},
        StepCase{"number_sign_and_exponent", Step::number, "-1.5E+03,", "-1.5E+03"},
        StepCase{"number_bare_exponent_left", Step::number, "2e", "2"},
        StepCase{"points_and_digits", Step::digitsAndPoints, "1.2.3 sec", "1.2.3"},
        StepCase{"points_alone", Step::digitsAndPoints, ". sec", "."},
        StepCase{"points_no_sign", Step::digitsAndPoints, "+.01", ""},
        StepCase{"letters", Step::letters, "PDT)", "PDT"},
        StepCase{"letters_not_digits", Step::letters, "9KM", ""},
        StepCase{"word_chars", Step::wordChars, "accel_2 data", "accel_2"},
        StepCase{"word_chars_stop_at_slash", Step::wordChars, "cm/s", "cm"},
        StepCase{"token_to_a_blank", Step::token, "G/10.\tx", "G/10."},
        StepCase{"token_keeps_nul", Step::token, "g\0 x"sv, "g\0"sv},
        StepCase{"blanks_not_nul", Step::blanks, " \t\v\f\r\n\0x"sv, " \t\v\f\r\n"},
        StepCase{"word_any_case", Step::word, "PTS/SEC in", "PTS/SEC"},
        StepCase{"word_failed_takes_nothing", Step::word, "pts/se", ""}));

// The decimals the steps give, as the parsers read them: str2double's value
// with one point, NaN with two or with no digit.
TEST(DecimalValue, OfWhatTheStepsGive) {
  EXPECT_EQ(kavrimo::reading::decimalValue(".005"), 0.005);
  EXPECT_EQ(kavrimo::reading::decimalValue("5."), 5.0);
  EXPECT_EQ(kavrimo::reading::decimalValue("0200"), 200.0);
  EXPECT_TRUE(std::isnan(kavrimo::reading::decimalValue("1.2.3")));
  EXPECT_TRUE(std::isnan(kavrimo::reading::decimalValue(".")));
  EXPECT_TRUE(std::isnan(kavrimo::reading::decimalValue("")));
}

}  // namespace
