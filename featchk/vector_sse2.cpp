// The SSE2 level, which every x86-64 processor has: 16 bytes compared at a time.
#if defined(__x86_64__)
#include <emmintrin.h>

#define LEVEL_TARGET
#include "vector.h"
#include "vector_masks.h"

namespace {
// Level hooks for the templates in vector_masks.h: Classify reads a full 64 bytes, and
// ClassifyPart hands a shorter tail to ClassifyCopy.
struct Sse2 {
    static Masks Classify(const char* bytes) {
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i comma = _mm_set1_epi8(',');
        const __m128i cr = _mm_set1_epi8('\r');
        Masks m{0, 0, 0};
        // Four unaligned 16-byte loads cover the 64 bytes. Part p's compare bits land at bits 16p
        // to 16p+15, so a quote at byte 37 (part 2, lane 5) sets bit 37.
        for (int part = 0; part < 4; ++part) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes) + part);
            const auto bits = [&](__m128i mark) {
                // Widened to 64 bits before shifting, because a shift of 48 would not fit an int.
                return std::uint64_t{
                           static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, mark)))}
                       << (16 * part);
            };
            m.quotes |= bits(quote);
            m.commas |= bits(comma);
            m.ends |= bits(cr);
        }
        return m;
    }
    static std::uint64_t PrefixXor(std::uint64_t bits) { return PrefixXorByShifts(bits); }
    static Masks ClassifyPart(const char* bytes, std::size_t size) {
        return ClassifyCopy<Sse2>(bytes, size);
    }
    // Not every x86-64 processor has POPCNT.
    static int PopCount(std::uint64_t bits) { return PopCountByShifts(bits); }
};
} // namespace

extern const Kernels kSse2Kernels{ProveLinesOnMasks<Sse2>, CountMarksOnMasks<Sse2>};
#endif
