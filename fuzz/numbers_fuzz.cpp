// libFuzzer target: the input bytes become one call of readNumbers (the
// number parser behind kavrimo_read's compiled reader): a few bytes choose
// the block, the rest is the text, copied to a buffer of exactly its size so
// that a read past it is caught (ASan). The block agrees with its definition:
// no more numbers than count or than numbersBound, every value finite, next
// and bad inside the text, a bad field only when the block stopped short; in
// free format, the values and the bad field are those of the fields between
// separators, each read by parseNumber, which checks the one-pass reading of
// the common case.
//
// Byte layout, read front to back (missing bytes read as 0):
//   width    1 byte: kWidths[byte % 8] (0 is free format)
//   perLine  1 byte: 1 + byte % 8
//   count    1 byte: byte % 80, from 0xF0 on one of kHugeCounts
//   first    1 byte: byte % (numel(text) + 1), 0-based
//   text     the remaining bytes
#include "fuzz_input.h"
#include "numbers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace kavrimo::fuzz;

constexpr std::size_t kWidths[8] = {0, 0, 0, 1, 2, 6, 10, 15};
constexpr double kHugeCounts[4] = {1e15, 9007199254740992.0, 2147483648.0, 4096.0};

// Free format by its definition: the fields between separators (blank, tab,
// LF, a CR before an LF) up to the trailing Ctrl-Z bytes, each read on its
// own by parseNumber; the block holds their values up to the first bad one.
void checkFreeFormat(const std::uint8_t* text, std::size_t size, std::size_t first,
                     std::size_t wanted, const kavrimo::NumberBlock& block,
                     const double* values) {
  std::size_t end = size;
  while (end > 0 && text[end - 1] == 0x1A) --end;
  const auto separator = [&](std::size_t at) {
    const std::uint8_t c = text[at];
    return c == ' ' || c == '\t' || c == '\n' || (c == '\r' && at + 1 < end && text[at + 1] == '\n');
  };
  std::size_t at = first;
  std::size_t read = 0;
  while (read < wanted) {
    while (at < end && separator(at)) ++at;
    if (at >= end) break;
    const std::size_t start = at;
    while (at < end && !separator(at)) ++at;
    double value = 0.0;
    if (!kavrimo::parseNumber(text + start, at - start, &value)) {
      if (!block.bad || block.badAt != start || block.read != read)
        breach("free format: not stopped at the first field that is not a number");
      return;
    }
    if (read >= block.read || !sameBits(&value, values + read, 1))
      breach("free format: a value differs from its field's");
    ++read;
  }
  if (block.bad || block.read != read) breach("free format: not as many values as fields");
}

void checkBlock(const std::uint8_t* text, std::size_t size, std::size_t first, std::size_t wanted,
                std::size_t width, const kavrimo::NumberBlock& block, const double* values) {
  if (block.read > wanted) breach("more values than count");
  if (block.read > kavrimo::numbersBound(size - first, width)) breach("more values than the bound");
  for (std::size_t i = 0; i < block.read; ++i)
    if (!std::isfinite(values[i])) breach("a value is not finite");
  if (width == 0) checkFreeFormat(text, size, first, wanted, block, values);
  if (block.next < first || block.next > size) breach("next is outside the block");
  if (block.read == 0 && block.next != first) breach("next moved with no value");
  if (block.bad && (block.read == wanted || block.badAt < first || block.badAt >= size))
    breach("bad is outside the block or the block was full");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const std::size_t width = kWidths[in.byte() % 8];
  const std::size_t perLine = 1 + in.byte() % 8;
  const std::uint8_t countByte = in.byte();
  const std::uint8_t firstByte = in.byte();
  const std::vector<std::uint8_t> text(in.data, in.data + in.size);
  const std::size_t textSize = text.size();

  const double count = countByte < 0xF0 ? countByte % 80 : kHugeCounts[countByte % 4];
  const auto wanted = static_cast<std::size_t>(count);
  const std::size_t first = firstByte % (textSize + 1);
  const std::size_t room = kavrimo::numbersBound(textSize - first, width);
  std::vector<double> values(wanted < room ? wanted : room);
  const kavrimo::NumberBlock block = kavrimo::readNumbers(
      text.data(), textSize, first, wanted, width, perLine, values.data());
  checkBlock(text.data(), textSize, first, wanted, width, block, values.data());
  return 0;
}
