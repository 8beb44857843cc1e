// The AVX2 level: 32 bytes compared at a time, the carry-less multiplication for parities.
#if defined(__x86_64__)
#include <immintrin.h>

#define LEVEL_TARGET __attribute__((target("avx2,bmi,popcnt,pclmul")))
#include "vector.h"
#include "vector_masks.h"

namespace {
struct Avx2 {
    // Two 32-byte loads cover one 64-byte chunk: the first gives bits 0–31, the second bits 32–63.
    static LEVEL_TARGET Masks Classify(const char* bytes) {
        const __m256i quote = _mm256_set1_epi8('"');
        const __m256i comma = _mm256_set1_epi8(',');
        const __m256i cr = _mm256_set1_epi8('\r');
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes) + 1);
        return {Bits(low, high, quote), Bits(low, high, comma), Bits(low, high, cr)};
    }
    static LEVEL_TARGET std::uint64_t Bits(__m256i low, __m256i high, __m256i mark) {
        const auto low_bits =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, mark)));
        const auto high_bits =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, mark)));
        // For example, a quote mark at byte 33 sets bit 1 of high_bits, which becomes bit 33 of
        // the result.
        return std::uint64_t{high_bits} << 32 | low_bits;
    }
    static LEVEL_TARGET Masks ClassifyPart(const char* bytes, std::size_t size) {
        // AVX2 has no byte-masked load, so a short tail goes through the zero-padded copy and
        // nothing past size is read.
        return ClassifyCopy<Avx2>(bytes, size);
    }
    static LEVEL_TARGET int PopCount(std::uint64_t bits) { return std::popcount(bits); }
    // Multiplying by all ones without carries leaves each bit the parity of those up to it.
    static LEVEL_TARGET std::uint64_t PrefixXor(std::uint64_t bits) {
        // Immediate 0 multiplies the low halves of both operands. For example, bits 0b100 give
        // bits 2 through 63 set.
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_clmulepi64_si128(
            _mm_cvtsi64_si128(static_cast<long long>(bits)), _mm_set1_epi8(-1), 0)));
    }
};
} // namespace

// Both entries come from the templates in vector_masks.h, built with this struct's instructions,
// in the order prove_lines, count_marks.
extern const Kernels kAvx2Kernels{ProveLinesOnMasks<Avx2>, CountMarksOnMasks<Avx2>};
#endif
