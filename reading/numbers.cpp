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

NumberBlock freeFormat(const unsigned char text[], std::size_t size, std::size_t end,
                       std::size_t first, std::size_t count, double values[]) {
  NumberBlock block{0, first, false, 0};
  std::size_t at = first;
  std::size_t lastEnd = first;  // end of the last number read
  while (block.read < count) {
    while (at < end && isSeparator(text, at, end)) ++at;
    if (at >= end) break;
    const std::size_t start = at;
    while (at < end && !isSeparator(text, at, end)) ++at;
    if (!parseNumber(text + start, at - start, &values[block.read])) {
      block.bad = true;
      block.badAt = start;
      break;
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
  // The grammar, checked here: fast_float also takes "nan", "inf" and a
  // mantissa whose exponent has no digits (stopping before the E).
  std::size_t at = 0;
  if (at < length && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t digits = 0;
  while (at < length && isDigit(text[at])) ++at, ++digits;
  if (at < length && text[at] == '.') {
    ++at;
    while (at < length && isDigit(text[at])) ++at, ++digits;
  }
  if (digits == 0) return false;
  std::size_t exponentAt = length;  // where a D exponent's letter sits
  if (at < length) {
    const unsigned char e = text[at];
    if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return false;
    if (e == 'D' || e == 'd') exponentAt = at;
    ++at;
    if (at < length && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t exponentDigits = 0;
    while (at < length && isDigit(text[at])) ++at, ++exponentDigits;
    if (exponentDigits == 0 || at != length) return false;
  }

  // fast_float takes no leading '+'.
  const std::size_t skip = text[0] == '+' ? 1 : 0;
  const char* begin = reinterpret_cast<const char*>(text) + skip;
  const char* stop = reinterpret_cast<const char*>(text) + length;
  char translated[kNumberFieldLimit];
  if (exponentAt != length) {
    if (length > kNumberFieldLimit) return false;
    std::memcpy(translated, text, length);
    translated[exponentAt] = 'E';
    begin = translated + skip;
    stop = translated + length;
  }
  double parsed = 0.0;
  const fast_float::from_chars_result result = fast_float::from_chars(begin, stop, parsed);
  if (result.ec != std::errc() || result.ptr != stop || !std::isfinite(parsed)) return false;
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
