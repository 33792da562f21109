// The MEX entry behind kavrimo_read's parsers: a block of numbers out of a
// file's bytes,
//   [values, next, bad] = kavrimo_numbers_mex(bytes, first, count, width, perLine)
//
// bytes is the file as fread(fid, Inf, '*uint8') gives it (a uint8 vector);
// the block starts at bytes(first) (1-based; numel(bytes) + 1 is an empty
// block). count numbers are read, free-format for width 0, else in fixed
// fields of width columns, perLine to a line (perLine is not used for width
// 0). values is a k x 1 double column, k = count unless the text ends or a
// field that is not a number comes first; next is the index of the first
// byte after the line of the last number read (first when none was read,
// numel(bytes) + 1 at the end); bad is 0, or the index of the first byte of
// the field that stopped the block. The rules of lines and fields are
// reading/numbers.h's.
//
// mexFunction runs in two blocks. The first checks every argument and
// reports the first problem as an error whose identifier starts with
// "kavrimo:" and whose message names the argument; nothing is made before it
// ends. The second makes values once, for as many numbers as the bytes after
// first could hold (numbersBound) if fewer than count, reads the block into
// it, shrinks it to the numbers read (mxSetM_700, no copy) and makes next and
// bad. It raises no error of its own.
#include "gateway_arguments.h"
#include "gateway_errors.h"
#include "matrix_interface.h"
#include "numbers.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

using kavrimo::gateway::fail;
using kavrimo::gateway::requireRealFullDoubles;
using kavrimo::gateway::wholeNumberValue;

// The inputs, in the order the caller passes them.
enum Input : int {
  inputBytes = 0,
  inputFirst,
  inputHowMany,
  inputWidth,
  inputPerLine,
  inputCountExpected
};

// The outputs: values always, next and bad when asked for.
enum Output : int { outputValues = 0, outputNext, outputBad, outputCountMost };

// How the messages name each input.
constexpr const char* kInputNames[inputCountExpected] = {
    "bytes (argument 1)", "first (argument 2)", "count (argument 3)", "width (argument 4)",
    "perLine (argument 5)"};

// The largest whole number that every double below it holds exactly.
constexpr double kWholeLimit = 9007199254740992.0;  // 2^53

// What the second block needs, established by the first.
struct Call {
  const unsigned char* bytes;
  std::size_t size;     // numel(bytes)
  std::size_t first;    // 0-based offset of the block
  std::size_t count;    // numbers wanted
  std::size_t width;    // 0 free format, else the field width
  std::size_t perLine;  // fields per line (fixed width)
  std::int32_t room;    // numbers values is made for
};

Call checkArguments(int outputCount, int inputCount, const mxArray* inputs[]) {
  if (inputCount != inputCountExpected)
    fail("kavrimo:inputCount",
         "expected 5 inputs (bytes, first, count, width, perLine), got %d", inputCount);
  if (outputCount > outputCountMost)
    fail("kavrimo:outputCount", "returns at most 3 outputs, %d were asked for", outputCount);

  Call call{};
  const mxArray* bytes = inputs[inputBytes];
  if (!mxIsUint8(bytes) || mxIsComplex(bytes))
    fail("kavrimo:bytes", "%s must be a real uint8 vector, as fread(fid, Inf, '*uint8') gives",
         kInputNames[inputBytes]);
  call.size = static_cast<std::size_t>(
      kavrimo::gateway::vectorLength(bytes, kInputNames[inputBytes], "kavrimo:bytes"));
  call.bytes = static_cast<const unsigned char*>(mxGetData(bytes));

  requireRealFullDoubles(inputs + inputFirst, kInputNames + inputFirst,
                         inputCountExpected - inputFirst);
  call.first = static_cast<std::size_t>(wholeNumberValue(inputs[inputFirst],
                                                         kInputNames[inputFirst], "kavrimo:first",
                                                         1.0, static_cast<double>(call.size) + 1.0)) -
               1;
  call.count = static_cast<std::size_t>(wholeNumberValue(
      inputs[inputHowMany], kInputNames[inputHowMany], "kavrimo:count", 0.0, kWholeLimit));
  call.width = static_cast<std::size_t>(wholeNumberValue(
      inputs[inputWidth], kInputNames[inputWidth], "kavrimo:width", 0.0, kWholeLimit));
  // perLine matters only for fixed-width fields.
  call.perLine = 1;
  if (call.width > 0)
    call.perLine = static_cast<std::size_t>(wholeNumberValue(
        inputs[inputPerLine], kInputNames[inputPerLine], "kavrimo:perLine", 1.0, kWholeLimit));
  else
    kavrimo::gateway::scalarValue(inputs[inputPerLine], kInputNames[inputPerLine],
                                  "kavrimo:perLine");

  // values is made once: never for more numbers than the bytes could hold.
  const std::size_t bound = kavrimo::numbersBound(call.size - call.first, call.width);
  const std::size_t room = call.count < bound ? call.count : bound;
  if (room > static_cast<std::size_t>(INT32_MAX))
    fail("kavrimo:tooLarge", "%s asks for more than the 2147483647 numbers a column can hold",
         kInputNames[inputHowMany]);
  call.room = static_cast<std::int32_t>(room);
  return call;
}

void run(const Call& call, int outputCount, mxArray* outputs[]) {
  mxArray* values = mxCreateDoubleMatrix_700(call.room, 1, mxREAL);
  const kavrimo::NumberBlock block =
      kavrimo::readNumbers(call.bytes, call.size, call.first, call.count, call.width,
                           call.perLine, mxGetPr(values));
  if (block.read < static_cast<std::size_t>(call.room))
    mxSetM_700(values, static_cast<int>(block.read));
  outputs[outputValues] = values;
  if (outputCount > outputNext) {
    outputs[outputNext] = mxCreateDoubleMatrix_700(1, 1, mxREAL);
    mxGetPr(outputs[outputNext])[0] = static_cast<double>(block.next) + 1.0;
  }
  if (outputCount > outputBad) {
    outputs[outputBad] = mxCreateDoubleMatrix_700(1, 1, mxREAL);
    mxGetPr(outputs[outputBad])[0] = block.bad ? static_cast<double>(block.badAt) + 1.0 : 0.0;
  }
}

}  // namespace

extern "C" void mexFunction(int outputCount, mxArray* outputs[], int inputCount,
                            const mxArray* inputs[]) {
  const Call call = checkArguments(outputCount, inputCount, inputs);
  run(call, outputCount, outputs);
}
