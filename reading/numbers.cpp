// Free-format and fixed-width blocks of numbers, by fast_float (numbers.h).
#include "numbers.h"

#include <fast_float/fast_float.h>

#include <cmath>
#include <cstring>
#include <system_error>

namespace kavrimo {
namespace {

constexpr unsigned char kLineFeed = '\n';
constexpr unsigned char kReturn = '\r';
constexpr unsigned char kEndOfFile = 0x1A;  // Ctrl-Z

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// The end of text: size without a trailing run of Ctrl-Z bytes.
std::size_t textEnd(const unsigned char text[], std::size_t size) {
  while (size > 0 && text[size - 1] == kEndOfFile) --size;
  return size;
}

// The offset of the LF that ends the line holding text[at], or end when the
// text ends first.
std::size_t lineFeedFrom(const unsigned char text[], std::size_t at, std::size_t end) {
  if (at >= end) return end;
  const void* lf = std::memchr(text + at, kLineFeed, end - at);
  return lf == nullptr ? end : static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - text);
}

// Where the next line starts after the line holding text[at]: after its LF,
// or size (past every byte) when the text ends first.
std::size_t nextLine(const unsigned char text[], std::size_t at, std::size_t end, std::size_t size) {
  const std::size_t lf = lineFeedFrom(text, at, end);
  return lf < end ? lf + 1 : size;
}

// A free-format separator at text[at]: blank, LF, or a CR just before an LF.
// A comma is not one: in a decimal comma ('0,25') it would make two numbers.
bool isSeparator(const unsigned char text[], std::size_t at, std::size_t end) {
  const unsigned char c = text[at];
  if (isBlank(c) || c == kLineFeed) return true;
  return c == kReturn && at + 1 < end && text[at + 1] == kLineFeed;
}

// The common case of a free-format field, read in one pass: a number
// without a leading '+' or a D exponent that fast_float reads from
// text[start] up to a separator or the end. True, *value set and *stop the
// offset after the number when it is one; otherwise the caller reads the
// field as a whole (parseNumber), which decides.
bool quickNumber(const unsigned char text[], std::size_t start, std::size_t end, double* value,
                 std::size_t* stop) {
  const std::size_t sign = text[start] == '-' ? 1 : 0;
  if (start + sign >= end || !(isDigit(text[start + sign]) || text[start + sign] == '.'))
    return false;
  const char* first = reinterpret_cast<const char*>(text);
  double parsed = 0.0;
  const fast_float::from_chars_result result =
      fast_float::from_chars(first + start, first + end, parsed);
  if (result.ec != std::errc() || !std::isfinite(parsed)) return false;
  const std::size_t after = static_cast<std::size_t>(result.ptr - first);
  if (after < end && !isSeparator(text, after, end)) return false;
  *value = parsed;
  *stop = after;
  return true;
}

NumberBlock freeFormat(const unsigned char text[], std::size_t size, std::size_t end,
                       std::size_t first, std::size_t count, double values[]) {
  NumberBlock block{0, first, false, 0};
  std::size_t at = first;
  std::size_t lastEnd = first;  // end of the last number read
  while (block.read < count) {
    while (at < end && isSeparator(text, at, end)) ++at;
    if (at >= end) break;
    const std::size_t start = at;
    if (!quickNumber(text, start, end, &values[block.read], &at)) {
      // A D exponent, a leading '+' or a bad field: the field as a whole.
      while (at < end && !isSeparator(text, at, end)) ++at;
      if (!parseNumber(text + start, at - start, &values[block.read])) {
        block.bad = true;
        block.badAt = start;
        break;
      }
    }
    ++block.read;
    lastEnd = at;
  }
  if (block.read > 0) block.next = nextLine(text, lastEnd, end, size);
  return block;
}

// A field's bytes without leading and trailing blanks: [*from, *to).
void trim(const unsigned char text[], std::size_t* from, std::size_t* to) {
  while (*from < *to && isBlank(text[*from])) ++*from;
  while (*to > *from && isBlank(text[*to - 1])) --*to;
}

NumberBlock fixedWidth(const unsigned char text[], std::size_t size, std::size_t end,
                       std::size_t first, std::size_t count, std::size_t width,
                       std::size_t perLine, double values[]) {
  NumberBlock block{0, first, false, 0};
  std::size_t lineStart = first;
  while (block.read < count && lineStart < end) {
    const std::size_t lf = lineFeedFrom(text, lineStart, end);
    std::size_t lineEnd = lf;  // the line's bytes, without LF and a CR before it
    if (lf < end && lineEnd > lineStart && text[lineEnd - 1] == kReturn) --lineEnd;
    const std::size_t following = lf < end ? lf + 1 : size;

    // Field j covers [fieldStart, fieldStart + width), clipped to the line.
    std::size_t fieldStart = lineStart;
    bool blankSeen = false;
    for (std::size_t j = 0; j < perLine && fieldStart < lineEnd && block.read < count; ++j) {
      const std::size_t fieldLength = lineEnd - fieldStart < width ? lineEnd - fieldStart : width;
      std::size_t from = fieldStart;
      std::size_t to = fieldStart + fieldLength;
      trim(text, &from, &to);
      if (from == to) {
        blankSeen = true;  // the line's fields end here
      } else if (blankSeen) {
        block.bad = true;
        block.badAt = fieldStart;
        return block;
      } else {
        if (!parseNumber(text + from, to - from, &values[block.read])) {
          block.bad = true;
          block.badAt = fieldStart;
          return block;
        }
        ++block.read;
        block.next = following;
      }
      fieldStart += fieldLength;
    }
    lineStart = following;
  }
  return block;
}

}  // namespace

std::size_t numbersBound(std::size_t remaining, std::size_t width) {
  return width == 1 ? remaining : remaining / 2 + remaining % 2;
}

bool parseNumber(const unsigned char text[], std::size_t length, double* value) {
  // fast_float reads the grammar's numbers and reports where each ends; what
  // it takes beyond the grammar is turned away first ("nan" and "inf" start
  // with neither a digit nor a point), and a field whose number ends before
  // the field does (a mantissa whose exponent has no digits, junk after it)
  // is bad. fast_float takes no leading '+', nor a Fortran D exponent, which
  // is turned into E in a copy of the field and read again.
  if (length == 0) return false;
  const std::size_t sign = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (sign == length || !(isDigit(text[sign]) || text[sign] == '.')) return false;
  const std::size_t skip = text[0] == '+' ? 1 : 0;
  const char* begin = reinterpret_cast<const char*>(text) + skip;
  const char* stop = reinterpret_cast<const char*>(text) + length;
  double parsed = 0.0;
  fast_float::from_chars_result result = fast_float::from_chars(begin, stop, parsed);
  if (result.ec != std::errc()) return false;
  if (result.ptr != stop) {
    if (*result.ptr != 'D' && *result.ptr != 'd') return false;
    if (length > kNumberFieldLimit) return false;
    char translated[kNumberFieldLimit];
    std::memcpy(translated, text, length);
    translated[result.ptr - reinterpret_cast<const char*>(text)] = 'E';
    begin = translated + skip;
    stop = translated + length;
    result = fast_float::from_chars(begin, stop, parsed);
    if (result.ec != std::errc() || result.ptr != stop) return false;
  }
  if (!std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

NumberBlock readNumbers(const unsigned char text[], std::size_t size, std::size_t first,
                        std::size_t count, std::size_t width, std::size_t perLine,
                        double values[]) {
  const std::size_t end = textEnd(text, size);
  if (count == 0) return NumberBlock{0, first, false, 0};
  if (width == 0) return freeFormat(text, size, end, first, count, values);
  return fixedWidth(text, size, end, first, count, width, perLine, values);
}

}  // namespace kavrimo
