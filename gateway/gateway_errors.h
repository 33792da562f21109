// The gateways' error reporting: an error of the host with a "kavrimo:"
// identifier and a printf-style message, which ends the call.
#pragma once

#include "matrix_interface.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kavrimo::gateway {

// Raises the error through mexErrMsgIdAndTxt; never returns. The message is
// formatted by the C++ library's vsnprintf: MinGW's uses its own C99 printf
// (%zu, %lld), which GCC checks as gnu_printf there.
[[noreturn]]
#if defined(__MINGW32__)
__attribute__((format(gnu_printf, 2, 3)))
#elif defined(__GNUC__)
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
