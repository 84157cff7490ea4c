#pragma once

// SSE2 is part of every x86-64 processor. Elsewhere, or with
// FESTCARD_PORTABLE_KERNELS defined, plain loops do the same arithmetic.
#if !defined(FESTCARD_PORTABLE_KERNELS) && (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64))
#define FESTCARD_SSE2 1
#include <emmintrin.h>
#endif

// With GCC on x86-64 the kernels are built twice, for SSE2 and for AVX2, and
// the processor picks one when the program starts: the AVX2 build runs the
// same SSE2 code in VEX form, which saves register copies and folds loads.
#if defined(FESTCARD_SSE2) && defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) && !defined(FESTCARD_SSE2_ONLY)
#define FESTCARD_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define FESTCARD_KERNEL
#endif
