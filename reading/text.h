// Header text as every format's parser reads it: blanks, letter cases and
// columns, the Scan matcher in place of regular expressions, and header
// numbers read as Octave's str2double reads them and printed as its sprintf
// prints them. Internal to reading/; no file, no Reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavrimo::reading {

// c in upper case where it is an ASCII letter.
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Blanks as header fields have them: space, tab, CR, LF, VT, FF and NUL.
bool isBlank(unsigned char c);
// White space as a regular expression's \s matches it: isBlank without NUL.
bool isSpace(unsigned char c);
inline bool isSpace(char c) { return isSpace(static_cast<unsigned char>(c)); }
// A digit; an ASCII letter; a regular expression's word character (\w: letter, digit, '_').
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isWordChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
// The first position at or after at that is not white space (isSpace).
std::size_t pastSpaces(std::string_view text, std::size_t at);
// text without its leading and trailing blanks.
std::string_view trim(std::string_view text);
// text as the readers return it: bytes outside ASCII read as '?'.
std::string clean(std::string_view text);
// clean(trim(text)).
std::string trimmed(std::string_view text);
// Columns [from, from + count) of text, 1-based, as far as the text goes
// (count npos: to its end); empty past its end.
std::string_view columns(std::string_view text, std::size_t from,
                         std::size_t count = std::string_view::npos);
bool startsWith(std::string_view text, std::string_view prefix);
bool startsWithNoCase(std::string_view text, std::string_view prefix);
// The offset of needle in text, letters in any case; npos when absent.
std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);
bool containsNoCase(std::string_view text, std::string_view needle);
bool equalsNoCase(std::string_view a, std::string_view b);
// A whole field as a finite number by numbers.h's grammar (after trimming).
bool numberOf(std::string_view field, double* value);
// Digits with at most one point (what Scan::digits and Scan::decimal give)
// as a double, as str2double reads them; NaN without a digit or with two
// points.
double decimalValue(std::string_view text);

// A left-to-right matcher over one header line, in place of regular
// expressions: each step consumes what it matches and returns whether it
// did; a step that fails consumes nothing.
class Scan {
 public:
  explicit Scan(std::string_view text) : text_(text) {}
  bool done() const { return at_ >= text_.size(); }
  std::size_t position() const { return at_; }
  void seek(std::size_t at) { at_ = at < text_.size() ? at : text_.size(); }
  std::string_view rest() const { return text_.substr(at_); }
  // \s*: white space (isSpace); how many.
  std::size_t blanks();
  // \s+.
  bool someBlanks() { return blanks() > 0; }
  // A literal, letters in any case.
  bool word(std::string_view literal);
  // One given character (exact case).
  bool character(char c);
  // \d{least,most}: the digits, empty when fewer than least.
  std::string_view digits(std::size_t least = 1, std::size_t most = std::string_view::npos);
  // [+-]?(\d+\.?\d*|\.\d+)([Ee][+-]?\d+)?: the number's text, empty when none.
  std::string_view number();
  // [0-9]*\.?[0-9]+ (a decimal without sign or exponent): its text or empty.
  std::string_view decimal();
  // [0-9.]*: digits and points as a header writes a number before its
  // label ('0.005 SEC'), checked afterwards (decimalValue); empty when none.
  std::string_view digitsAndPoints();
  // [A-Za-z]*: the letters, empty when none.
  std::string_view letters();
  // \w*: the word characters (isWordChar), empty when none.
  std::string_view wordChars();
  // \S+: the text up to the next blank, empty when at a blank or the end.
  std::string_view token();

 private:
  // The run of characters that is accepts from here, consumed.
  std::string_view run(bool (*is)(char));

  std::string_view text_;
  std::size_t at_ = 0;
};

// --- Header numbers as str2double reads them and sprintf prints them ----------

// A header value as Octave's str2double reads it: blanks around it, commas
// dropped, a sign (and blanks after it), Inf, NaN and NA, digits with a
// point and an E exponent; NaN for anything else, a value beyond a double's
// range and a complex number among them.
double textToDouble(std::string_view text);

// A double as Octave's sprintf prints it with %g (NaN, Inf and -Inf so spelled).
std::string realText(double value);

// A double as Octave's sprintf prints it with %<width>d (zeros: %0<width>d):
// a whole value up to 2^63 as an integer (saturated), any other as %g.
std::string integerText(double value, int width = 0, bool zeros = false);

}  // namespace kavrimo::reading
