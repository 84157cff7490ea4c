#pragma once

// SSE2 is part of every x86-64 processor. Elsewhere, or with
// FESTCARD_PORTABLE_KERNELS defined, plain loops do the same arithmetic.
#if !defined(FESTCARD_PORTABLE_KERNELS) && (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64))
#define FESTCARD_SSE2 1
#include <emmintrin.h>
#endif

// Where the toolkit is built with its AVX2 files (GCC or Clang on x86-64,
// FESTCARD_AVX2), the kernels run twice as wide on processors that have AVX2.
#ifdef FESTCARD_AVX2
inline bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
