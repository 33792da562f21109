// libFuzzer target: the input bytes become one call of kavrimo_numbers_mex's
// mexFunction through the stand-in matrix interface: a few bytes choose the
// arguments, the rest is the text. With arguments that keep every rule the
// call returns values, next and bad that agree with readNumbers called on its
// own and with each other (no more numbers than count or than numbersBound,
// every value finite, next and bad inside the bytes, a bad field only when
// the block stopped short; in free format, the values and the bad field are
// those of the fields between separators, each read by parseNumber, which
// checks the one-pass reading of the common case); with a broken argument it
// raises a kavrimo:
// error and makes no output. It never touches anything outside an array nor
// changes an input (the stand-in's guard bytes, poisoned under ASan).
//
// Byte layout, read front to back (missing bytes read as 0):
//   width    1 byte: kWidths[byte % 8] (0 is free format)
//   perLine  1 byte: 1 + byte % 8; from 0xF0 on, argument (byte % 8) broken
//   count    1 byte: byte % 80, from 0xF0 on one of kHugeCounts
//   first    1 byte: 1 + byte % (numel(text) + 1)
//   outputs  1 byte: kOutputCounts[byte % 4]
//   text     the remaining bytes
#include "fuzz_call.h"
#include "fuzz_input.h"
#include "matrix_interface.h"
#include "numbers.h"
#include "standin.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace kavrimo::fuzz;

constexpr std::size_t kWidths[8] = {0, 0, 0, 1, 2, 6, 10, 15};
constexpr double kHugeCounts[4] = {1e15, 9007199254740992.0, 2147483648.0, 4096.0};
constexpr int kOutputCounts[4] = {3, 1, 0, 2};

// A real double scalar input.
Input scalarInput(double value) {
  Input x;
  x.dims = {1, 1};
  x.elements = 1;
  x.values = {value};
  return x;
}

void makeArray(Input& x, const std::uint8_t* bytes) {
  x.array = standinCreateArray(x.classId, x.isComplex, x.isSparse, static_cast<int>(x.dims.size()),
                               x.dims.data());
  if (x.array == nullptr) breach("stand-in refused an array");
  if (!x.values.empty())
    std::memcpy(standinData(x.array), x.values.data(), x.values.size() * sizeof(double));
  if (x.classId == standinUint8 && x.elements > 0)
    std::memcpy(standinBytes(x.array), bytes, static_cast<std::size_t>(x.elements));
}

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

void checkReturned(const GatewayCall& call, int outputCount, const std::uint8_t* text,
                   std::size_t size, std::size_t first, double count, std::size_t width,
                   std::size_t perLine) {
  mxArray* values = call.outputs[0];
  if (values == nullptr) breach("returned without values");
  const int* dims = standinDimensions(values);
  if (standinNumberOfDimensions(values) != 2 || dims[1] != 1) breach("values is not a column");
  const auto read = static_cast<std::size_t>(dims[0]);
  if (static_cast<double>(read) > count) breach("more values than count");
  if (read > kavrimo::numbersBound(size - first, width)) breach("more values than the bound");

  // The core on its own, on a copy of exactly the text's size.
  std::vector<std::uint8_t> copy(text, text + size);
  const std::size_t room = kavrimo::numbersBound(size - first, width);
  std::vector<double> expected(room + 1);
  const auto wanted = static_cast<std::size_t>(count);
  const kavrimo::NumberBlock block =
      kavrimo::readNumbers(copy.data(), size, first, wanted, width, perLine, expected.data());
  if (block.read != read) breach("not as many values as readNumbers reads");
  if (!sameBits(standinData(values), expected.data(), read)) breach("values differ from readNumbers'");
  for (std::size_t i = 0; i < read; ++i)
    if (!std::isfinite(expected[i])) breach("a value is not finite");
  if (width == 0) checkFreeFormat(copy.data(), size, first, wanted, block, expected.data());

  const double next = static_cast<double>(block.next) + 1.0;
  const double bad = block.bad ? static_cast<double>(block.badAt) + 1.0 : 0.0;
  if (next < static_cast<double>(first) + 1.0 || next > static_cast<double>(size) + 1.0)
    breach("next is outside the block");
  if (read == 0 && next != static_cast<double>(first) + 1.0) breach("next moved with no value");
  if (block.bad && (read == wanted || bad < static_cast<double>(first) + 1.0 ||
                    bad > static_cast<double>(size)))
    breach("bad is outside the block or the block was full");
  if (outputCount >= 2 && standinData(call.outputs[1])[0] != next) breach("next differs");
  if (outputCount >= 3 && standinData(call.outputs[2])[0] != bad) breach("bad differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const std::size_t width = kWidths[in.byte() % 8];
  const std::uint8_t perLineByte = in.byte();
  const std::uint8_t countByte = in.byte();
  const std::uint8_t firstByte = in.byte();
  const int outputCount = kOutputCounts[in.byte() % 4];
  const std::uint8_t* text = in.data;
  const std::size_t textSize = in.size;

  const std::size_t perLine = 1 + perLineByte % 8;
  const double count = countByte < 0xF0 ? countByte % 80 : kHugeCounts[countByte % 4];
  const std::size_t first = firstByte % (textSize + 1);  // 0-based

  std::vector<Input> inputs(5);
  inputs[0].classId = standinUint8;
  inputs[0].dims = {1, static_cast<int>(textSize)};
  inputs[0].elements = textSize;
  inputs[1] = scalarInput(static_cast<double>(first) + 1.0);
  inputs[2] = scalarInput(count);
  inputs[3] = scalarInput(static_cast<double>(width));
  inputs[4] = scalarInput(static_cast<double>(perLine));
  const bool broken = perLineByte >= 0xF0;
  if (broken) {
    switch (perLineByte % 8) {
      case 0: inputs[1].values[0] = 0.0; break;
      case 1: inputs[1].values[0] = static_cast<double>(textSize) + 2.0; break;
      case 2: inputs[2].values[0] = -1.0; break;
      case 3: inputs[2].values[0] = 0.5; break;
      case 4: inputs[3].values[0] = kNaN; break;
      case 5: inputs[3].values[0] = 3.0; inputs[4].values[0] = 0.0; break;
      case 6: inputs[0].classId = standinInt32; break;
      default: inputs[0].isComplex = true; break;
    }
  }
  for (Input& x : inputs) makeArray(x, text);

  const GatewayCall call = callGateway(inputs, outputCount);
  if (call.returned) {
    if (broken) breach("returned for a broken argument");
    checkReturned(call, outputCount, text, textSize, first, count, width, perLine);
  } else {
    if (!broken) breach("raised an error for good arguments");
    checkRaised(call);
  }
  if (inputs[0].classId == standinUint8 && textSize > 0 &&
      std::memcmp(standinBytes(inputs[0].array), text, textSize) != 0)
    breach("the bytes were changed");
  // values always (also with no output asked for), next and bad when asked.
  const std::size_t made = call.returned && outputCount > 1 ? static_cast<std::size_t>(outputCount) : 1;
  finishCall(inputs, call, made);
  return 0;
}
