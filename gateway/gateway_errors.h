// The gateways' error reporting: an error of the host with a "kavrimo:"
// identifier and a printf-style message, which ends the call.
#pragma once

#include "matrix_interface.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kavrimo::gateway {

// Raises the error through mexErrMsgIdAndTxt; never returns.
[[noreturn]]
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
inline void fail(const char* identifier, const char* format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  mexErrMsgIdAndTxt(identifier, "%s", message);
  std::abort();  // not reached: the error routine never returns
}

// How a message names a value that is not finite.
inline const char* nonFiniteName(double x) {
  return std::isnan(x) ? "NaN" : (x < 0 ? "-Inf" : "Inf");
}

}  // namespace kavrimo::gateway
