// libFuzzer target: the input bytes become one call of kavrimo_match_mex's
// mexFunction through the stand-in matrix interface. The call must either
// return one output of its job's shape (job 0: numel(periods) x rows of
// columns; job 1: numel(record) x 1; job 2: the order of C x 1) for a job
// given with its number of inputs, or raise an error with a "kavrimo:"
// identifier and make no output; it never touches anything outside an array
// nor changes an input, and it frees the scratch it takes (the stand-in
// reclaims nothing). Any breach aborts with a message; ASan and UBSan report
// the rest. The values themselves are checked against the core by
// match_gateway_test.
//
// Byte layout, read front to back (missing bytes read as 0):
//   inputCount   1 byte: kInputCounts[byte % 4] below 0xE0, else byte % 12
//   outputCount  1 byte: kOutputCounts[byte % 4]
//   per input: class, flags, dimensions and values as for gateway_fuzz
//   (fuzz_input.h); the job is input 1's first value.
// Inputs whose double arrays would exceed a small budget, or that name a
// record of more than kMaxSamples samples, are skipped, so that no call
// allocates or computes for long.
#include "fuzz_call.h"
#include "fuzz_input.h"
#include "matrix_interface.h"
#include "standin.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace kavrimo::fuzz;

constexpr int kInputCounts[4] = {10, 6, 4, 10};
constexpr int kOutputCounts[4] = {1, 0, 2, 1};
constexpr std::uint64_t kMaxElements = 4096;
constexpr double kMaxSamples = 1 << 14;

// The inputs of each job, the job included.
constexpr int kJobInputs[3] = {10, 6, 4};

// A 2-D input's first two dimensions (every one beyond them 1), or -1.
int rowsOf(const Input& x) {
  for (std::size_t i = 2; i < x.dims.size(); ++i)
    if (x.dims[i] != 1 && x.elements != 0) return -1;
  return x.dims[0];
}

void checkReturned(const std::vector<Input>& inputs, mxArray* out) {
  if (out == nullptr) breach("returned without setting outputs[0]");
  const Input& job = inputs[0];
  if (!job.isRealFullDouble() || job.elements != 1) breach("returned without a scalar job");
  const double code = job.values[0];
  if (!(code == 0.0 || code == 1.0 || code == 2.0)) breach("returned for a job that is not 0, 1 or 2");
  const int j = static_cast<int>(code);
  if (static_cast<int>(inputs.size()) != kJobInputs[j]) breach("returned for a job's wrong number of inputs");
  if (standinNumberOfDimensions(out) != 2) breach("output is not two-dimensional");
  if (!mxIsDouble(out) || mxIsComplex(out) || mxIsSparse(out)) breach("output not real double");
  const int* dims = standinDimensions(out);
  int rows = 0, columns = 1;
  if (j == 0) {
    rows = static_cast<int>(inputs[7].elements);
    columns = inputs[9].elements == 0 ? 0 : rowsOf(inputs[9]);
  } else if (j == 1) {
    rows = static_cast<int>(inputs[1].elements);
  } else {
    rows = rowsOf(inputs[1]);
  }
  if (dims[0] != rows || dims[1] != columns) breach("the output is not the job's shape");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const std::uint8_t countByte = in.byte();
  const int inputCount = countByte < 0xE0 ? kInputCounts[countByte % 4] : countByte % 12;
  const int outputCount = kOutputCounts[in.byte() % 4];

  std::vector<Input> inputs = decodeShapes(in, inputCount);
  if (anyDoubleAbove(inputs, kMaxElements)) return 0;
  createArrays(in, inputs);
  // Job 0 makes scratch for the n samples it is told of: keep n small.
  if (inputCount >= 2 && inputs[0].isRealFullDouble() && inputs[0].elements == 1 && inputs[0].values[0] == 0.0 &&
      inputs[1].isRealFullDouble() && inputs[1].elements >= 1 && !(inputs[1].values[0] <= kMaxSamples)) {
    releaseInputs(inputs);
    return 0;
  }

  const GatewayCall call = callGateway(inputs, outputCount);
  if (standinReclaimedBlocks() != 0) breach("the call left scratch memory to the host");
  if (call.returned) {
    if (outputCount > 1) breach("returned with more than one output asked for");
    checkReturned(inputs, call.outputs[0]);
  } else {
    checkRaised(call);
  }
  finishCall(inputs, call, 1);
  return 0;
}
