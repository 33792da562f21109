// The number parser of reading/ on a table of blocks: free and fixed-width,
// touching negative fields, D exponents, CR LF, a Ctrl-Z tail, short and
// blank lines, bad fields and where they are, counts beyond the data and the
// offset of the next line. Values are compared bit for bit with the
// compiler's own conversion of the same literals; the text sits in a buffer
// of exactly its size and values[] has exactly the room numbersBound gives,
// with guards after it, so that a read or write beyond either is caught
// (under AddressSanitizer at once).
#include "numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);  // no bad field

struct Case {
  const char* name;
  std::string text;
  std::size_t first;
  std::size_t count;
  std::size_t width;  // 0: free format
  std::size_t perLine;
  std::vector<double> values;
  std::size_t next;   // 0-based
  std::size_t badAt;  // kNone when no field was bad
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string digits(std::size_t n) { return "1" + std::string(n - 1, '0'); }

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      // Free format: blanks, tabs and line ends separate numbers.
      {"free_all", "  1.5 -2 3D2\r\n.5\t 5. -.8075668E-03\n+7\x1a\x1a", 0, 10, 0, 1,
       {1.5, -2.0, 3e2, .5, 5., -.8075668E-03, 7.0}, 39, kNone},
      {"free_stops_at_count_skips_rest_of_line", "  1.5 -2 3D2 junk\r\n.5\n", 0, 2, 0, 1,
       {1.5, -2.0}, 19, kNone},
      {"free_count_ends_at_line_end", "1 2\n3 4\n", 0, 2, 0, 1, {1.0, 2.0}, 4, kNone},
      {"free_tabs_runs", "1\t2 3 \t  4\n\n\n5", 0, 9, 0, 1, {1, 2, 3, 4, 5}, 14, kNone},
      // A decimal comma is no separator: the field holding it is bad.
      {"free_comma_is_bad", "1 0,25 3\n", 0, 3, 0, 1, {1.0}, 9, 2},
      {"free_exponents", "1.0D+03 2d-1 -3.5D0 4e2 5E-1 6.e1 .7d1", 0, 7, 0, 1,
       {1.0e3, 2e-1, -3.5, 4e2, 5e-1, 6e1, .7e1}, 38, kNone},
      {"free_signed_zero_and_plus", "-0 +.5 +0.0 -0.", 0, 4, 0, 1, {-0.0, .5, 0.0, -0.0}, 15, kNone},
      {"free_underflow_and_denormal", "1e-999 4.9e-324 2.2250738585072014E-308", 0, 3, 0, 1,
       {0.0, 4.9e-324, 2.2250738585072014E-308}, 39, kNone},
      {"free_long_mantissa", digits(300) + "\n2", 0, 2, 0, 1, {1e299, 2.0}, 302, kNone},
      {"free_long_with_D_too_long", digits(300) + "D0", 0, 1, 0, 1, {}, 0, 0},
      {"free_bad_after_two", "1 2 abc 4", 0, 4, 0, 1, {1.0, 2.0}, 9, 4},
      {"free_bad_on_next_line", "1 2\n3 ab\n", 0, 4, 0, 1, {1.0, 2.0, 3.0}, 9, 6},
      {"free_bad_first", "x", 0, 1, 0, 1, {}, 0, 0},
      {"free_lone_cr_is_junk", "1\r2\n", 0, 2, 0, 1, {}, 0, 0},
      {"free_ctrl_z_inside_is_bad", "1 \x1a 2\n", 0, 3, 0, 1, {1.0}, 6, 2},
      {"free_ctrl_z_tail_after_line_feed", "1 2\n\x1a\x1a", 0, 5, 0, 1, {1.0, 2.0}, 4, kNone},
      {"free_ctrl_z_tail_same_line", "1 2\x1a", 0, 5, 0, 1, {1.0, 2.0}, 4, kNone},
      {"free_only_ctrl_z", "\x1a\x1a", 0, 5, 0, 1, {}, 0, kNone},
      {"free_count_beyond_data", "1\n2\n", 0, 100, 0, 1, {1.0, 2.0}, 4, kNone},
      {"free_count_zero", "1 2\n", 2, 0, 0, 1, {}, 2, kNone},
      {"free_empty_block_at_end", "1 2\n", 4, 3, 0, 1, {}, 4, kNone},
      {"free_from_second_line", "skip me\n3 4\n", 8, 2, 0, 1, {3.0, 4.0}, 12, kNone},
      {"free_blank_lines_only", "\n  \r\n\t\n", 0, 2, 0, 1, {}, 0, kNone},
      // Fields that are not numbers, each bad on its own.
      {"bad_nan", "NaN", 0, 1, 0, 1, {}, 0, 0},
      {"bad_inf", "Inf", 0, 1, 0, 1, {}, 0, 0},
      {"bad_negative_infinity", "-infinity", 0, 1, 0, 1, {}, 0, 0},
      {"bad_hex", "0x10", 0, 1, 0, 1, {}, 0, 0},
      {"bad_overflow", "1 1e309", 0, 2, 0, 1, {1.0}, 7, 2},
      {"bad_overflow_D", "-1.8D308", 0, 1, 0, 1, {}, 0, 0},
      {"bad_exponent_without_digits", "1.0E", 0, 1, 0, 1, {}, 0, 0},
      {"bad_exponent_sign_only", "1.0E+", 0, 1, 0, 1, {}, 0, 0},
      {"bad_exponent_alone", "E5", 0, 1, 0, 1, {}, 0, 0},
      {"bad_point_alone", ".", 0, 1, 0, 1, {}, 0, 0},
      {"bad_sign_alone", "-", 0, 1, 0, 1, {}, 0, 0},
      {"bad_two_signs", "+-1", 0, 1, 0, 1, {}, 0, 0},
      {"bad_two_points", "1..2", 0, 1, 0, 1, {}, 0, 0},
      {"bad_trailing_junk", "1.5x", 0, 1, 0, 1, {}, 0, 0},
      {"bad_two_exponents", "1e2e3", 0, 1, 0, 1, {}, 0, 0},
      {"bad_Q_exponent", "1Q2", 0, 1, 0, 1, {}, 0, 0},

      // Fixed width: fields by column, so touching negatives read right.
      {"fixed_touching_negatives", " 1.5642E+0-8.8063E+0\n-2.0000E-1 3.0000E+2\n", 0, 4, 10, 2,
       {1.5642, -8.8063, -0.2, 300.0}, 42, kNone},
      {"fixed_D_exponents_touching", "-1.000D+01-2.500d-01", 0, 2, 10, 2, {-10.0, -0.25}, 20,
       kNone},
      {"fixed_crlf", "   1.0   2.0\r\n   3.0\r\n", 0, 3, 6, 2, {1.0, 2.0, 3.0}, 22, kNone},
      {"fixed_short_last_line", "   1.0   2.0\n   3.0", 0, 5, 6, 2, {1.0, 2.0, 3.0}, 19, kNone},
      {"fixed_short_last_field", "   1.0  2\n", 0, 2, 6, 2, {1.0, 2.0}, 10, kNone},
      {"fixed_blank_lines_skipped", "   1.0\n\n      \r\n   2.0\n", 0, 2, 6, 3, {1.0, 2.0}, 23,
       kNone},
      {"fixed_blank_field_ends_line", "   1.0      \n   2.0", 0, 2, 6, 3, {1.0, 2.0}, 19, kNone},
      {"fixed_field_after_blank_is_bad", "   1.0         3.0\n", 0, 3, 6, 3, {1.0}, 19, 12},
      {"fixed_columns_beyond_perLine_unread", "   1.0   2.0junk\n   3.0", 0, 3, 6, 2,
       {1.0, 2.0, 3.0}, 23, kNone},
      {"fixed_bad_field_position", "   1.0   2.0\n   3.0   x.0\n", 0, 4, 6, 2, {1.0, 2.0, 3.0},
       26, 19},
      {"fixed_count_mid_line", "   1.0   2.0   3.0\n   4.0\n", 0, 2, 6, 3, {1.0, 2.0}, 19,
       kNone},
      {"fixed_count_before_blank_then_field", "   1.0      3.0\n", 0, 1, 6, 3, {1.0}, 16,
       kNone},
      {"fixed_ctrl_z_inside_is_bad", "   1.0\n\x1a  2.0\n", 0, 2, 6, 1, {1.0}, 7, 7},
      {"fixed_ctrl_z_tail", "   1.0\n   2.0\x1a\x1a\x1a", 0, 3, 6, 1, {1.0, 2.0}, 16, kNone},
      {"fixed_width_one", "123\n45", 0, 5, 1, 3, {1, 2, 3, 4, 5}, 6, kNone},
      {"fixed_trailing_junk_in_field", "  1.5x   2.0", 0, 2, 6, 2, {}, 0, 0},
      {"fixed_count_beyond_data", "  1.0\n", 0, 1000, 5, 8, {1.0}, 6, kNone},
      {"fixed_from_second_line", "HEADER LINE\n  7.5  8.5\n", 12, 2, 5, 2, {7.5, 8.5}, 23,
       kNone},
      {"fixed_count_zero", "  1.0\n", 0, 0, 5, 1, {}, 0, kNone},
      {"fixed_empty_text", "", 0, 3, 5, 1, {}, 0, kNone},
  };
  return table;
}

class NumbersTable : public ::testing::TestWithParam<Case> {};

TEST_P(NumbersTable, ReadsTheBlock) {
  const Case& c = GetParam();
  // The text in a buffer of exactly its size.
  std::unique_ptr<unsigned char[]> text(new unsigned char[c.text.size() + (c.text.empty() ? 1 : 0)]);
  std::memcpy(text.get(), c.text.data(), c.text.size());

  const std::size_t bound = kavrimo::numbersBound(c.text.size() - c.first, c.width);
  const std::size_t room = c.count < bound ? c.count : bound;
  constexpr std::size_t kGuards = 4;
  constexpr double kGuard = -12345.0;
  std::vector<double> values(room + kGuards, kGuard);

  const kavrimo::NumberBlock block = kavrimo::readNumbers(
      text.get(), c.text.size(), c.first, c.count, c.width, c.perLine, values.data());

  ASSERT_EQ(block.read, c.values.size());
  for (std::size_t i = 0; i < c.values.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(values[i]), std::bit_cast<std::uint64_t>(c.values[i]))
        << "value " << i << ": " << values[i] << " not " << c.values[i];
  for (std::size_t i = room; i < values.size(); ++i) EXPECT_EQ(values[i], kGuard) << "beyond room";
  EXPECT_EQ(block.next, c.next);
  EXPECT_EQ(block.bad, c.badAt != kNone);
  if (c.badAt != kNone) {
    EXPECT_EQ(block.badAt, c.badAt);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NumbersTable, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return std::string(p.param.name); });

// numbersBound is reached by the densest blocks, so it is no looser than it
// needs to be, and never passed.
TEST(NumbersBound, DensestBlocksReachIt) {
  struct Dense {
    std::string text;
    std::size_t width;
    std::size_t perLine;
  };
  const Dense dense[] = {
      {"1 2 3", 0, 1}, {"1\n2\n3\n", 0, 1}, {"12345", 1, 5},
      {"1\n2\n3", 2, 1}, {"1 2 3", 2, 3}, {"1\n2\n3", 3, 1},
  };
  for (const Dense& d : dense) {
    const std::size_t bound = kavrimo::numbersBound(d.text.size(), d.width);
    std::vector<double> values(bound);
    const auto* text = reinterpret_cast<const unsigned char*>(d.text.data());
    const kavrimo::NumberBlock block =
        kavrimo::readNumbers(text, d.text.size(), 0, bound + 10, d.width, d.perLine, values.data());
    EXPECT_EQ(block.read, bound) << d.text;
    EXPECT_FALSE(block.bad) << d.text;
  }
}

}  // namespace
