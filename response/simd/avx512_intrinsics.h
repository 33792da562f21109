// The AVX-512 intrinsics, for the files compiled with -mavx512f -mavx512dq.
//
// GCC 12's AVX-512 intrinsics pass a deliberately undefined vector
// (`__m512d __Y = __Y;`) through their unmasked forms, which it then reports
// once inlined into the including file; the pragmas come before the header's
// lines and hold for the rest of that file.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
