// The NEON level, which every 64-bit ARM processor has: 16 bytes compared at a time.
#if defined(__aarch64__)
#include <arm_neon.h>

#define LEVEL_TARGET
#include "vector.h"
#include "vector_masks.h"

namespace {
struct Neon {
    // The comparison results of 64 bytes (all ones or zero a byte) as a bit a byte: each byte
    // keeps its bit of its group of eight, and pairwise sums gather the groups.
    static std::uint64_t Bits(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
        const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        const uint8x16_t ab = vpaddq_u8(vandq_u8(a, weights), vandq_u8(b, weights));
        const uint8x16_t cd = vpaddq_u8(vandq_u8(c, weights), vandq_u8(d, weights));
        const uint8x16_t abcd = vpaddq_u8(ab, cd);
        return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(abcd, abcd)), 0);
    }
    static Masks Classify(const char* bytes) {
        const uint8x16x4_t v = vld1q_u8_x4(reinterpret_cast<const std::uint8_t*>(bytes));
        const auto bits = [&v](std::uint8_t mark) {
            const uint8x16_t m = vdupq_n_u8(mark);
            return Bits(vceqq_u8(v.val[0], m), vceqq_u8(v.val[1], m), vceqq_u8(v.val[2], m),
                        vceqq_u8(v.val[3], m));
        };
        return {bits('"'), bits(','), bits('\r')};
    }
    static std::uint64_t PrefixXor(std::uint64_t bits) { return PrefixXorByShifts(bits); }
    static Masks ClassifyPart(const char* bytes, std::size_t size) {
        return ClassifyCopy<Neon>(bytes, size);
    }
    static int PopCount(std::uint64_t bits) { return std::popcount(bits); }
};
} // namespace

extern const Kernels kNeonKernels{ProveLinesOnMasks<Neon>, CountMarksOnMasks<Neon>};
#endif
