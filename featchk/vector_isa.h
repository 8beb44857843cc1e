// The one place that knows which processors featchk's vector code is built for: on x86-64 the
// sweep and the mark counting use 512-bit instructions where the processor has them; every
// other processor reads record by record.
#pragma once

#if defined(__x86_64__)
#define FEATCHK_X86_VECTORS 1
// The instructions of the x86 vector routines; they may run only when WideInstructions() says so.
#define WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt,pclmul")))
#endif

// Whether the processor has the instructions of the WIDE routines; never outside x86-64.
inline bool WideInstructions() {
#ifdef FEATCHK_X86_VECTORS
    static const bool supported =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
        __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
        __builtin_cpu_supports("pclmul");
    return supported;
#else
    return false;
#endif
}
