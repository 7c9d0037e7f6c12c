#pragma once

// Compiles a function twice, for processors with AVX2 and for the rest, and
// runs the one the processor can run (chosen once, as the program starts).
// Its loops then take eight floats at a time instead of four. Both give
// bit-identical results: the same operations in the same order (AVX2 has no
// fused multiply-add, and -ffp-contract=off keeps products and sums apart).
// -DSELVANE_NO_WIDER_VECTORS builds the plain one only, to compare the two.
// GCC only: Clang (the fuzzing build) refuses to clone a member function
// declared in a header before. Not under ThreadSanitizer: the resolver that
// picks a clone runs as the program is loaded, before the sanitizer's
// runtime is ready, and the program crashes at once.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_THREAD__) && !defined(SELVANE_NO_WIDER_VECTORS)
#define SELVANE_WIDER_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define SELVANE_WIDER_VECTORS
#endif
