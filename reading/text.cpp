// Header text (text.h): blanks, cases and columns, the Scan matcher and
// header numbers read and printed as Octave's str2double and sprintf do.
#include "text.h"

#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kavrimo::reading {

// --- Header text --------------------------------------------------------------

bool isBlank(unsigned char c) {
  // NUL counts as a blank, so a field padded with zero bytes trims to empty just as one padded
  // with spaces does.
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == 0;
}

bool isSpace(unsigned char c) { return c != 0 && isBlank(c); }

// The result is a view into the caller's characters, which must outlive it. Text of blanks alone
// gives an empty view, as the second loop stops at first.
std::string_view trim(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && isBlank(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && isBlank(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

std::string clean(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) > 127) c = '?';
  return out;
}

std::string trimmed(std::string_view text) { return clean(trim(text)); }

std::string_view columns(std::string_view text, std::size_t from, std::size_t count) {
  // Checked before the subtraction below: a from of 0 would wrap round, and substr throws for a
  // start beyond the end. With "ABCDE", from 4 and count 10 give "DE".
  if (from < 1 || from > text.size()) return {};
  return text.substr(from - 1, count);
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (upper(a[k]) != upper(b[k])) return false;
  return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// Tries each offset in turn and returns the leftmost match. An empty needle matches at from itself
// when from lies within text.
std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (std::size_t k = from; k + needle.size() <= text.size(); ++k)
    if (equalsNoCase(text.substr(k, needle.size()), needle)) return k;
  return std::string_view::npos;
}

bool containsNoCase(std::string_view text, std::string_view needle) {
  return findNoCase(text, needle) != std::string_view::npos;
}

bool numberOf(std::string_view field, double* value) {
  const std::string_view s = trim(field);
  // The pointer and length go together because a view has no terminating NUL. An empty field fails
  // before parseNumber is called.
  return !s.empty() &&
         parseNumber(reinterpret_cast<const unsigned char*>(s.data()), s.size(), value);
}

double decimalValue(std::string_view text) {
  // strtod alone would accept too much: it reads "1.2.3" as 1.2 and stops there. Hence the points
  // and digits are counted first.
  if (std::count(text.begin(), text.end(), '.') > 1 ||
      std::count_if(text.begin(), text.end(), [](char c) { return isDigit(c); }) == 0)
    return std::nan("");
  // The copy into a string supplies the NUL that strtod needs to find the end.
  return std::strtod(std::string(text).c_str(), nullptr);
}

std::size_t pastSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

// --- Scan -----------------------------------------------------------------------

std::size_t Scan::blanks() {
  const std::size_t from = at_;
  while (at_ < text_.size() && isSpace(static_cast<unsigned char>(text_[at_]))) ++at_;
  return at_ - from;
}

bool Scan::word(std::string_view literal) {
  // at_ stays at or below text_.size(), as seek clamps it and each step stops at the end, so this
  // substr cannot throw.
  if (!startsWithNoCase(text_.substr(at_), literal)) return false;
  at_ += literal.size();
  return true;
}

bool Scan::character(char c) {
  if (at_ >= text_.size() || text_[at_] != c) return false;
  ++at_;
  return true;
}

std::string_view Scan::digits(std::size_t least, std::size_t most) {
  // k runs ahead while at_ stays put, so too few digits leave the position unchanged. On "12345",
  // digits(2, 4) gives "1234" and leaves "5"; on "7" it gives nothing.
  std::size_t k = at_;
  while (k < text_.size() && k - at_ < most && text_[k] >= '0' && text_[k] <= '9') ++k;
  if (k - at_ < least) return {};
  const std::string_view out = text_.substr(at_, k - at_);
  at_ = k;
  return out;
}

std::string_view Scan::number() {
  const std::size_t from = at_;
  std::size_t k = at_;
  // Takes an index, not a character, and hides the isDigit of text.h; its bounds test lets the
  // code below look one past the current position.
  auto isDigit = [&](std::size_t i) { return i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; };
  if (k < text_.size() && (text_[k] == '+' || text_[k] == '-')) ++k;
  if (isDigit(k)) {
    while (isDigit(k)) ++k;
    if (k < text_.size() && text_[k] == '.') {
      ++k;
      while (isDigit(k)) ++k;
    }
  } else if (k < text_.size() && text_[k] == '.' && isDigit(k + 1)) {
    ++k;
    while (isDigit(k)) ++k;
  } else {
    return {};
  }
  if (k < text_.size() && (text_[k] == 'E' || text_[k] == 'e')) {
    // e looks ahead and k follows only once a digit is found, so "1.5E+" gives "1.5" and leaves
    // "E+" for the next step.
    std::size_t e = k + 1;
    if (e < text_.size() && (text_[e] == '+' || text_[e] == '-')) ++e;
    if (isDigit(e)) {
      while (isDigit(e)) ++e;
      k = e;
    }
  }
  at_ = k;
  return text_.substr(from, k - from);
}

std::string_view Scan::decimal() {
  const std::size_t from = at_;
  std::size_t k = at_;
  auto isDigit = [&](std::size_t i) { return i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; };
  while (isDigit(k)) ++k;
  // Unlike number(), a point is taken only with a digit after it: "12." gives "12" and leaves the
  // point, and "." alone gives nothing.
  if (k < text_.size() && text_[k] == '.' && isDigit(k + 1)) {
    ++k;
    while (isDigit(k)) ++k;
  } else if (k == from) {
    return {};
  }
  at_ = k;
  return text_.substr(from, k - from);
}

std::string_view Scan::run(bool (*is)(char)) {
  const std::size_t from = at_;
  while (at_ < text_.size() && is(text_[at_])) ++at_;
  return text_.substr(from, at_ - from);
}

std::string_view Scan::digitsAndPoints() {
  return run([](char c) { return isDigit(c) || c == '.'; });
}

std::string_view Scan::letters() { return run(isLetter); }

std::string_view Scan::wordChars() { return run(isWordChar); }

// Stops at isSpace, not isBlank, so a NUL byte becomes part of the token.
std::string_view Scan::token() {
  const std::size_t from = at_;
  while (at_ < text_.size() && !isSpace(static_cast<unsigned char>(text_[at_]))) ++at_;
  return text_.substr(from, at_ - from);
}
// --- Header numbers as str2double reads them and sprintf prints them ------------

namespace {

// One real component of str2double's text from s[k]: sign, blanks, then
// Inf, NaN, NA or a number (a second sign allowed, as a stream reads it);
// false where there is none. *imaginary: it is i or j, or followed by one.
bool component(const std::string& s, std::size_t& k, double* value, bool* imaginary, bool* sign) {
  *imaginary = false;
  *sign = false;
  while (k < s.size() && isSpace(s[k])) ++k;
  // Kept apart from the number's own sign and applied last, so it also serves Inf, and "--5" comes
  // out as 5.
  bool negative = false;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
    *sign = true;
    negative = s[k] == '-';
    ++k;
  }
  while (k < s.size() && isSpace(s[k])) ++k;
  double v = 0.0;
  if (k < s.size() && (s[k] == 'i' || s[k] == 'I' || s[k] == 'j' || s[k] == 'J')) {
    // Inf has to be tried before the imaginary unit, since both may start with i. "Infinity" still
    // fails: the i after "Inf" is taken as a unit further down.
    if (k + 2 < s.size() && (s[k] == 'i' || s[k] == 'I') && (s[k + 1] == 'n' || s[k + 1] == 'N') &&
        (s[k + 2] == 'f' || s[k + 2] == 'F')) {
      v = HUGE_VAL;
      k += 3;
    } else {
      *imaginary = true;  // i, j or i*number: complex, not read here
      return false;
    }
  } else if (k < s.size() && s[k] == 'N') {
    if (k + 1 < s.size() && s[k + 1] == 'A') {
      k += 2;
      if (k < s.size() && s[k] == 'N') ++k;
      v = std::nan("");
    } else {
      // "NaN" with a small a ends here too; textToDouble turns the failure into NaN, so the result
      // is the same.
      return false;
    }
  } else {
    // As a stream reads a double: sign, digits, point, digits, exponent.
    std::size_t e = k;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    bool mantissa = false;
    while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e, mantissa = true;
    if (e < s.size() && s[e] == '.') {
      ++e;
      while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e, mantissa = true;
    }
    // The exponent is taken even without digits: "1e" goes to strtod whole, which stops at the e,
    // and the check on *stop rejects it.
    if (mantissa && e < s.size() && (s[e] == 'e' || s[e] == 'E')) {
      ++e;
      if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
      while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e;
    }
    const std::string text = s.substr(k, e - k);
    char* stop = nullptr;
    v = text.empty() ? 0.0 : std::strtod(text.c_str(), &stop);
    // The empty test comes first because stop is still null then. A lone "." leaves stop at its
    // start and fails, and "1e999" fails as infinite; a spelled-out Inf never gets here.
    if (text.empty() || *stop != '\0' || std::isinf(v)) return false;
    k = e;
  }
  while (k < s.size() && isSpace(s[k])) ++k;
  if (k < s.size() && (s[k] == '*' || s[k] == 'i' || s[k] == 'j' || s[k] == 'I' || s[k] == 'J')) {
    *imaginary = true;
    return false;
  }
  *value = negative ? -v : v;
  return true;
}

}  // namespace

// Commas go wherever they stand, so "1,234.5" reads as 1234.5. component skips the blanks on both
// sides, so whatever is left after it is real text and makes the result NaN.
double textToDouble(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (const char c : text)
    if (c != ',') s += c;
  std::size_t k = 0;
  double value = 0.0;
  bool imaginary = false;
  bool sign = false;
  if (s.empty() || !component(s, k, &value, &imaginary, &sign)) return std::nan("");
  // Anything after the first component makes a complex number or nothing.
  if (k < s.size()) return std::nan("");
  return value;
}

std::string realText(double value) {
  // NaN and the infinities are handled before snprintf, whose %g would spell them in lower case.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  char out[32];
  std::snprintf(out, sizeof out, "%g", value);
  return out;
}

std::string integerText(double value, int width, bool zeros) {
  char out[64];
  if (!std::isfinite(value)) {
    // Padded with blanks even when zeros is set, as the text goes through %s.
    std::snprintf(out, sizeof out, "%*s", width, realText(value).c_str());
    return out;
  }
  // There is no lower limit here: a whole value below -2^63 saturates, while one above 2^63, such
  // as 1e19, goes to %g and prints as "1e+19".
  if (value == std::trunc(value) && value <= 9223372036854775808.0) {
    long long whole = 0;
    // This literal rounds to 2^63 as a double, one more than a long long holds. Converting that
    // value would be undefined, so 2^63 is set to the largest integer instead.
    if (value >= 9223372036854775807.0)
      whole = 9223372036854775807LL;
    else if (value <= -9223372036854775807.0 - 1.0)
      whole = -9223372036854775807LL - 1;
    else
      whole = static_cast<long long>(value);
    // The * takes the width from the arguments: 7 at width 3 prints as "007" with zeros and as "
    // 7" without.
    std::snprintf(out, sizeof out, zeros ? "%0*lld" : "%*lld", width, whole);
  } else {
    std::snprintf(out, sizeof out, zeros ? "%0*g" : "%*g", width, value);
  }
  return out;
}


}  // namespace kavrimo::reading
