// The gateways' shared argument checks: every input a real, full double
// array; an input that must be a vector (or empty), or a scalar. Each failure
// raises a "kavrimo:" error whose message names the argument (names[i] for
// input i, as the gateway spells it).
#pragma once

#include "gateway_errors.h"
#include "matrix_interface.h"

#include <cstddef>
#include <cstdint>

namespace kavrimo::gateway {

// Checks that each of the count inputs is a real, full double array.
inline void requireRealFullDoubles(const mxArray* const inputs[], const char* const names[],
                                   int count) {
  for (int i = 0; i < count; ++i) {
    const mxArray* input = inputs[i];
    if (!mxIsDouble(input)) fail("kavrimo:notDouble", "%s must be a double array", names[i]);
    if (mxIsComplex(input)) fail("kavrimo:complex", "%s must be real, not complex", names[i]);
    if (mxIsSparse(input)) fail("kavrimo:sparse", "%s must be full, not sparse", names[i]);
  }
}

// The number of elements of an input that must be a vector or empty: at most
// two dimensions, one of them 1 unless the array is empty.
inline std::int32_t vectorLength(const mxArray* array, const char* name, const char* identifier) {
  const int* dims = mxGetDimensions_700(array);
  const std::size_t elements = mxGetNumberOfElements(array);
  const bool twoDimensional =
      elements == static_cast<std::size_t>(dims[0]) * static_cast<std::size_t>(dims[1]);
  if (elements != 0 && (!twoDimensional || (dims[0] != 1 && dims[1] != 1)))
    fail(identifier, "%s must be a vector", name);
  // A vector's length is one of its two dimensions, so it fits 32 bits.
  return static_cast<std::int32_t>(elements);
}

// The value of an input that must hold exactly one element.
inline double scalarValue(const mxArray* array, const char* name, const char* identifier) {
  if (mxGetNumberOfElements(array) != 1) fail(identifier, "%s must be a scalar", name);
  return mxGetPr(array)[0];
}

}  // namespace kavrimo::gateway
