// The project's own declaration of the MATLAB MEX and matrix interface: the
// operations that the gateways (kavrimo.cpp, kavrimo_spectra_mex.cpp,
// kavrimo_rotd_mex.cpp, kavrimo_numbers_mex.cpp) call, with the names and the
// C ABI under which MATLAB's libraries (libmex, libmx) export them, and the
// gateway's own entry point. Written from what the gateway relies on of each;
// it is not a vendor header and the gateway includes no other.
//
// Three implementations sit behind it:
//   - MATLAB's libmx and libmex (the kavrimo.mexw64 module);
//   - octave/octave_adapter.cpp, compiled only into the Octave module: it
//     defines the two _700 operations on top of Octave's 64-bit MEX API; the
//     other names resolve straight to Octave's own exports, whose C ABI is the
//     same (see the adapter);
//   - tests/standin/, a small C-ABI matrix interface for the tests (and, on Windows,
//     for libmx.dll and libmex.dll built from the same source).
//
// What the gateway relies on from each operation is written beside it.
// Dimensions and counts of the _700 forms are 32-bit signed integers.
#pragma once

#include <stddef.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// An array owned by the host (MATLAB, Octave or the stand-in). Opaque: only
// pointers to it cross the interface.
typedef struct mxArray_tag mxArray;

// The complexity flag of mxCreateDoubleMatrix_700; the gateway passes mxREAL.
typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

// The gateway's entry point, MATLAB's gateway signature: the number of outputs
// asked for, the output slots, the number of inputs, the inputs (read-only).
#if defined(_WIN32)
#define KAVRIMO_MEX_EXPORT __declspec(dllexport)
#else
#define KAVRIMO_MEX_EXPORT __attribute__((visibility("default")))
#endif
KAVRIMO_MEX_EXPORT void mexFunction(int outputCount, mxArray* outputs[], int inputCount,
                                    const mxArray* inputs[]);

// Prefix of every operation below: empty for the gateway; a build of the
// operations into a shared library (the stand-in as libmx.dll and libmex.dll)
// may define it, e.g. as __declspec(dllexport).
#ifndef KAVRIMO_MATRIX_API
#define KAVRIMO_MATRIX_API
#endif

// --- libmex -----------------------------------------------------------------

// Shows the message as an error of the host with an error identifier
// ("component:reason") and a printf-style message, and ends the call: control
// never comes back to the caller.
KAVRIMO_MATRIX_API void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...);

// --- libmx ------------------------------------------------------------------

// A pointer to the array's dimensions as 32-bit signed integers, at least two
// of them, valid until the call of mexFunction ends.
KAVRIMO_MATRIX_API const int* mxGetDimensions_700(const mxArray* array);

// The number of dimensions that mxGetDimensions_700 gives, at least 2;
// trailing singleton dimensions beyond the second are not counted.
KAVRIMO_MATRIX_API int mxGetNumberOfDimensions_700(const mxArray* array);

// A new real double matrix of rows x columns (both >= 0), every element 0.
KAVRIMO_MATRIX_API mxArray* mxCreateDoubleMatrix_700(int rows, int columns,
                                                      mxComplexity complexity);

// A pointer to the first real double element of a double array; elements
// follow in storage order (column by column). Only meaningful for an array for
// which mxIsDouble is true; may be null when the array has no element.
KAVRIMO_MATRIX_API double* mxGetPr(const mxArray* array);

// True when the array's class is double (dense or sparse, real or complex).
KAVRIMO_MATRIX_API bool mxIsDouble(const mxArray* array);

// True when the array's class is uint8 (real or complex).
KAVRIMO_MATRIX_API bool mxIsUint8(const mxArray* array);

// A pointer to the first real element of a numeric array, whatever its class;
// elements follow in storage order. May be null when the array has no element.
KAVRIMO_MATRIX_API void* mxGetData(const mxArray* array);

// Sets the first dimension of a two-dimensional array made by
// mxCreateDoubleMatrix_700 to rows (>= 0), without moving its data: the
// gateway only shrinks it, so that the elements kept are the first rows x
// columns of those made.
KAVRIMO_MATRIX_API void mxSetM_700(mxArray* array, int rows);

// True when the array has an imaginary part.
KAVRIMO_MATRIX_API bool mxIsComplex(const mxArray* array);

// True when the array is stored as a sparse matrix.
KAVRIMO_MATRIX_API bool mxIsSparse(const mxArray* array);

// The number of elements the array holds: the product of all its dimensions.
KAVRIMO_MATRIX_API size_t mxGetNumberOfElements(const mxArray* array);

// Memory for a call's scratch from the host's allocator: at least size bytes
// (size > 0), aligned for a double. Never returns null: where it cannot
// allocate, the host raises its own error, which ends the call. Whatever
// mxMalloc gave and mxFree has not freed is freed by the host when the call
// of mexFunction ends, by an error included.
KAVRIMO_MATRIX_API void* mxMalloc(size_t size);

// Frees memory that mxMalloc gave during the same call.
KAVRIMO_MATRIX_API void mxFree(void* pointer);

#ifdef __cplusplus
}
#endif
