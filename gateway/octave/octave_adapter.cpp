// The Octave adapter: the matrix interface of matrix_interface.h on top of
// Octave's own MEX API (Octave's mex.h, Debian's liboctave-dev). Compiled only
// into the Octave module kavrimo.mex.
//
// Name by name:
//   mxGetDimensions_700       defined here: Octave's dimensions are 64-bit
//                             (mwSize is int64_t); they are narrowed to 32-bit
//                             signed integers, each checked, into storage from
//                             mxMalloc, which Octave frees when the call of
//                             mexFunction ends. A dimension above 2^31 - 1 is
//                             the error kavrimo:tooLarge.
//   mxGetNumberOfDimensions_700
//                             defined here: Octave's count (at least 2, the
//                             same that mxGetDimensions_700 keeps), narrowed.
//   mxCreateDoubleMatrix_700  defined here: widens rows and columns to mwSize
//                             and calls Octave's mxCreateDoubleMatrix, which
//                             zero-fills.
//   mxSetM_700                defined here: widens rows to mwSize and calls
//                             Octave's mxSetM, which keeps the data.
//   mxGetPr, mxIsDouble, mxIsComplex, mxIsSparse, mxGetNumberOfElements,
//   mxIsUint8, mxGetData, mxMalloc, mxFree, mexErrMsgIdAndTxt
//                             not defined here: Octave exports them under the
//                             same names with the same C ABI (checked below),
//                             so the gateway's calls resolve straight to
//                             Octave's. Octave's error routines leave the call
//                             by a C++ exception, which passes through the
//                             gateway's frames (they hold nothing to release:
//                             Octave frees what mxMalloc gave when the call
//                             ends, by an error included).
//
// Octave's mex.h declares mxArray as void and cannot sit in one translation
// unit with matrix_interface.h (whose mxArray is an opaque struct); the C
// linkage joins the two, and pointers to either are the same machine pointer.
#include "mex.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The C ABI of Octave's exports that the gateway calls directly, as
// matrix_interface.h declares them (with mxArray standing for void here).
static_assert(std::is_same_v<decltype(&mxGetPr), double* (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxIsDouble), bool (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxIsComplex), bool (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxIsSparse), bool (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxGetNumberOfElements), std::size_t (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxIsUint8), bool (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxGetData), void* (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxMalloc), void* (*)(std::size_t)>);
static_assert(std::is_same_v<decltype(&mxFree), void (*)(void*)>);
static_assert(
    std::is_same_v<decltype(&mexErrMsgIdAndTxt), void (*)(const char*, const char*, ...)>);
static_assert(std::is_same_v<decltype(&mexFunction),
                             void (*)(int, mxArray*[], int, const mxArray*[])>);
// What the three definitions below are built on.
static_assert(std::is_same_v<mwSize, std::int64_t>);
static_assert(std::is_same_v<decltype(&mxGetDimensions), const mwSize* (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxGetNumberOfDimensions), mwSize (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxCreateDoubleMatrix),
                             mxArray* (*)(mwSize, mwSize, mxComplexity)>);
static_assert(std::is_same_v<decltype(&mxSetM), void (*)(mxArray*, mwSize)>);
static_assert(mxREAL == 0 && mxCOMPLEX == 1);
static_assert(sizeof(mxComplexity) == sizeof(int));

extern "C" {

const int* mxGetDimensions_700(const mxArray* array) {
  const mwSize count = mxGetNumberOfDimensions(array);
  const mwSize* dims = mxGetDimensions(array);
  // Octave always reports at least two dimensions; keep two all the same.
  const mwSize kept = count < 2 ? 2 : count;
  auto* narrow = static_cast<int*>(mxMalloc(static_cast<std::size_t>(kept) * sizeof(int)));
  for (mwSize i = 0; i < kept; ++i) {
    const mwSize d = i < count ? dims[i] : 1;
    if (d < 0 || d > INT_MAX)
      mexErrMsgIdAndTxt("kavrimo:tooLarge",
                        "an input's dimension %lld is %lld, outside the 0 to 2147483647 that "
                        "kavrimo's 32-bit dimensions can hold",
                        static_cast<long long>(i) + 1, static_cast<long long>(d));
    narrow[i] = static_cast<int>(d);
  }
  return narrow;
}

int mxGetNumberOfDimensions_700(const mxArray* array) {
  // A count fits an int: each dimension is a stored 64-bit integer.
  const mwSize count = mxGetNumberOfDimensions(array);
  return count < 2 ? 2 : static_cast<int>(count);
}

mxArray* mxCreateDoubleMatrix_700(int rows, int columns, mxComplexity complexity) {
  if (rows < 0 || columns < 0)
    mexErrMsgIdAndTxt("kavrimo:internal", "negative output dimensions %d x %d", rows, columns);
  return mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(columns),
                              complexity);
}

void mxSetM_700(mxArray* array, int rows) {
  if (rows < 0) mexErrMsgIdAndTxt("kavrimo:internal", "negative output rows %d", rows);
  mxSetM(array, static_cast<mwSize>(rows));
}

}  // extern "C"
