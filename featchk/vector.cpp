/*
 * Picks the byte-scanning routines once, while static objects are built before main. BestKernels
 * tries the levels from widest to narrowest, skips any above the build's ceiling, and keeps the
 * first one LevelKernels finds on this processor. ChosenKernels hands that choice to callers such
 * as CountMarks. UseLevel can replace it later, and kScalar gives nullptr, which sends callers to
 * their own byte loops.
 */
#include "vector.h"

// Each level's routines, in the level's own file.
extern const Kernels kSwarKernels;
extern const Kernels kSse2Kernels;
extern const Kernels kAvx2Kernels;
extern const Kernels kAvx512Kernels;
extern const Kernels kNeonKernels;

namespace {
// The highest level a build may choose (CMake's SIMD_CEILING); NEON counts as any level above
// the word-at-a-time one.
#ifdef SIMD_CEILING
constexpr Level kCeiling = Level::SIMD_CEILING;
#else
constexpr Level kCeiling = Level::kAvx512;
#endif

bool BelowCeiling(Level level) {
    // kNeon is last in the enum, so its number says nothing of its width: it passes whenever the
    // ceiling is above kSwar. A kSwar ceiling excludes it; a kSse2 one allows it.
    if (level == Level::kNeon) return static_cast<int>(kCeiling) > static_cast<int>(Level::kSwar);
    return static_cast<int>(level) <= static_cast<int>(kCeiling);
}

const Kernels* BestKernels() {
    // On each processor family, levels of the other family give nullptr, so listing kNeon among
    // the x86 levels costs nothing.
    for (const Level level :
         {Level::kAvx512, Level::kAvx2, Level::kNeon, Level::kSse2, Level::kSwar})
        if (BelowCeiling(level))
            if (const Kernels* kernels = LevelKernels(level)) return kernels;
    return nullptr;
}

const Kernels* chosen = BestKernels();
} // namespace

const Kernels* LevelKernels(Level level) {
#if defined(__x86_64__)
    __builtin_cpu_init(); // the choice is made before main, perhaps before the library's own
#endif
    switch (level) {
    case Level::kSwar:
        return &kSwarKernels;
#if defined(__x86_64__)
    case Level::kSse2:
        return &kSse2Kernels;
    case Level::kAvx2:
        // A level is offered only when every feature its LEVEL_TARGET names is present; otherwise
        // nullptr lets BestKernels go on to the next level.
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                       __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul")
                   ? &kAvx2Kernels
                   : nullptr;
    case Level::kAvx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                       __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
                       __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
                       __builtin_cpu_supports("pclmul")
                   ? &kAvx512Kernels
                   : nullptr;
#elif defined(__aarch64__)
    case Level::kNeon:
        return &kNeonKernels;
#endif
    default:
        return nullptr;
    }
}

const Kernels* ChosenKernels() {
    return chosen;
}

bool UseLevel(Level level) {
    chosen = LevelKernels(level);
    // kScalar has no routines, so it succeeds even though chosen becomes nullptr.
    return level == Level::kScalar || chosen != nullptr;
}
