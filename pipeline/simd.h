#pragma once

// SSE2 is part of every x86-64 processor: the pipeline's inner loops use it
// there. Elsewhere, or with FESTCARD_PORTABLE_KERNELS defined, plain loops do
// the same arithmetic.
#if !defined(FESTCARD_PORTABLE_KERNELS) && (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64))
#define FESTCARD_SSE2 1
#include <emmintrin.h>
#endif
