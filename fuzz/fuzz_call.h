// The fuzz targets' shared call of mexFunction and the checks that follow it
// whatever the gateway: an error's identifier and message, no output slot set
// beyond those made, every input left as it was, every array handed back.
#pragma once

#include "fuzz_input.h"
#include "matrix_interface.h"
#include "standin.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace kavrimo::fuzz {

// A vector or empty: no element, or every dimension beyond the second 1 (the
// stand-in drops them) and one of the first two 1.
inline bool isVector(const Input& x) {
  if (x.elements == 0) return true;
  for (std::size_t i = 2; i < x.dims.size(); ++i)
    if (x.dims[i] != 1) return false;
  return x.dims[0] == 1 || x.dims[1] == 1;
}

// One call of mexFunction: its output slots and whether it returned.
struct GatewayCall {
  std::size_t outputSlotCount = 1;
  std::unique_ptr<mxArray*[]> outputs;
  bool returned = false;
};

// Calls mexFunction with the inputs' arrays. Exactly as many input slots as
// there are inputs, so ASan sees a read past them; at least one output slot,
// as MATLAB always provides.
inline GatewayCall callGateway(const std::vector<Input>& inputs, int outputCount) {
  std::unique_ptr<const mxArray*[]> inputSlots(new const mxArray*[inputs.size()]);
  for (std::size_t i = 0; i < inputs.size(); ++i) inputSlots[i] = inputs[i].array;
  GatewayCall call;
  call.outputSlotCount = outputCount > 1 ? static_cast<std::size_t>(outputCount) : 1;
  call.outputs.reset(new mxArray*[call.outputSlotCount]());
  call.returned = standinCall(mexFunction, outputCount, call.outputs.get(),
                              static_cast<int>(inputs.size()), inputSlots.get());
  return call;
}

// Checks a raised error: a "kavrimo:" identifier, a message, no output.
inline void checkRaised(const GatewayCall& call) {
  if (std::strncmp(standinErrorIdentifier(), "kavrimo:", 8) != 0)
    breach("error without kavrimo: identifier");
  if (standinErrorMessage()[0] == '\0') breach("error without a message");
  if (call.outputs[0] != nullptr) breach("an error left an output behind");
}

// Checks that the call set no output slot beyond the first `made`, left every
// input and the guards of every output as they were, and handed back every
// array it made; destroys the arrays.
inline void finishCall(const std::vector<Input>& inputs, const GatewayCall& call,
                       std::size_t made) {
  for (std::size_t i = made; i < call.outputSlotCount; ++i)
    if (call.outputs[i] != nullptr) breach("an output slot that was not asked for was set");
  releaseInputs(inputs);
  for (std::size_t i = 0; i < made; ++i) {
    if (call.outputs[i] == nullptr) continue;
    if (!standinGuardsIntact(call.outputs[i])) breach("a guard element of an output was written");
    standinDestroyArray(call.outputs[i]);
  }
  if (standinLiveArrays() != 0) breach("an array was made and not handed back");
}

}  // namespace kavrimo::fuzz
