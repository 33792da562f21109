// The stand-in matrix interface: a small host for the gateway in tests. It
// implements every operation of matrix_interface.h (the same names, the same
// C ABI) and adds the few functions below, with which a test makes arrays,
// calls mexFunction and looks at what happened. Plain C ABI throughout, so
// that the same source can also be built into libmx and libmex libraries
// (the Windows build).
//
// Arrays. An array has a class, a complexity and sparsity flag, at least two
// dimensions (trailing singleton dimensions beyond the second are dropped, as
// MATLAB does) and, for the double class, exactly as many real doubles as its
// dimensions hold, zero-filled (the uint8 class: as many bytes, between guard
// bytes of their own). The dimensions are allocated exactly; the data
// sit between guard elements (a signalling NaN pattern) which the gateway
// never has a reason to touch: standinGuardsIntact tells whether any was
// written, a read of one poisons the result with NaN, and in an
// AddressSanitizer build the guards are poisoned so any access is reported.
// mxGetPr returns null for an array with no element or of another class;
// mxGetData the doubles or the bytes. mxSetM_700 shrinks an array in place
// (the guards stay where the array was made to end); growing one is an error
// of the stand-in.
//
// Scratch memory. mxMalloc works only inside standinCall and never returns
// null; each block is tracked, and whatever mxFree has not freed when the
// call ends (by a return or an error) is freed then, as MATLAB and Octave do:
// standinReclaimedBlocks tells how many blocks that was. mxMalloc of 0 bytes,
// and mxFree of a pointer that no mxMalloc of this call gave, are errors of
// the stand-in (identifiers "standin:..."), never a gateway's intent.
//
// Errors. mexErrMsgIdAndTxt never returns: inside
// standinCall it records the identifier and message and jumps back out of
// mexFunction (longjmp; the gateway holds nothing that needs unwinding).
// Outside standinCall it prints the message and aborts the process.
//
// State. The stand-in keeps its error record, observer and array count in
// process-wide variables: one call at a time, on one thread.
#pragma once

#include "matrix_interface.h"

// Prefix of the stand-in's own functions, like KAVRIMO_MATRIX_API.
#ifndef KAVRIMO_STANDIN_API
#define KAVRIMO_STANDIN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
  standinDouble,
  standinSingle,
  standinInt32,
  standinLogical,
  standinChar,
  standinCell,
  standinStruct,
  standinUint8
} StandinClass;

// A new array of the class with ndims >= 1 dimensions (one dimension d means
// d x 1), all elements 0. Null when a dimension is negative.
KAVRIMO_STANDIN_API mxArray* standinCreateArray(StandinClass classId, bool isComplex,
                                                bool isSparse, int ndims, const int dims[]);

// A new real dense double rows x columns matrix holding values[0 ..
// rows*columns-1] in storage order (zeros when values is null).
KAVRIMO_STANDIN_API mxArray* standinCreateDouble(int rows, int columns, const double values[]);

// Frees an array made by the stand-in (also one made by the gateway through
// mxCreateDoubleMatrix_700). Null is ignored.
KAVRIMO_STANDIN_API void standinDestroyArray(mxArray* array);

// The array's real double storage (null for no element or another class),
// the same pointer as mxGetPr but not seen by the observer.
KAVRIMO_STANDIN_API double* standinData(mxArray* array);
// The bytes of a uint8 array (null for no element or another class).
KAVRIMO_STANDIN_API unsigned char* standinBytes(mxArray* array);

// The number of dimensions (>= 2), the dimensions and the number of elements,
// not seen by the observer.
KAVRIMO_STANDIN_API int standinNumberOfDimensions(const mxArray* array);
KAVRIMO_STANDIN_API const int* standinDimensions(const mxArray* array);
KAVRIMO_STANDIN_API size_t standinNumberOfElements(const mxArray* array);

// True when no guard element before or after the array's data was changed.
KAVRIMO_STANDIN_API bool standinGuardsIntact(const mxArray* array);

// Arrays made and not yet destroyed.
KAVRIMO_STANDIN_API int standinLiveArrays(void);

// The number of mxMalloc blocks that the last call of standinCall left
// unfreed, which the stand-in freed at the call's end.
KAVRIMO_STANDIN_API int standinReclaimedBlocks(void);

// The gateway's signature.
typedef void (*StandinMexFunction)(int outputCount, mxArray* outputs[], int inputCount,
                                   const mxArray* inputs[]);

// Calls function with the arguments. True when it returned, false when it
// raised an error; the error's identifier and message
// are then in standinErrorIdentifier and standinErrorMessage (both "" after a
// call that returned).
KAVRIMO_STANDIN_API bool standinCall(StandinMexFunction function, int outputCount,
                                     mxArray* outputs[], int inputCount,
                                     const mxArray* inputs[]);
KAVRIMO_STANDIN_API const char* standinErrorIdentifier(void);
KAVRIMO_STANDIN_API const char* standinErrorMessage(void);

// An observer, called at the start of every interface operation with the
// operation's name ("mxGetPr", "mxCreateDoubleMatrix_700", ...) and its array
// argument (null for the operations that take none), and once more at the end
// of mxCreateDoubleMatrix_700 as "mxCreateDoubleMatrix_700:result" with the
// new array. Null switches it off.
typedef void (*StandinObserver)(const char* operation, const mxArray* array, void* context);
KAVRIMO_STANDIN_API void standinSetObserver(StandinObserver observer, void* context);

#ifdef __cplusplus
}
#endif
