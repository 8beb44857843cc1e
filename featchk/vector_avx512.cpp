// The AVX-512 level (with VBMI2): 64 bytes compared at a time, and the marks of a stretch
// gathered in their order so that each line is checked on its few marks.
#if defined(__x86_64__)
#include <algorithm>
#include <immintrin.h>

#define LEVEL_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt,pclmul")))
#include "vector.h"
#include "vector_masks.h"

namespace {
struct Avx512 {
    static LEVEL_TARGET Masks Classify(const char* bytes) {
        return Compare(_mm512_loadu_si512(bytes));
    }
    static LEVEL_TARGET Masks Compare(__m512i v) {
        return {_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('"')),
                _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(',')),
                _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r'))};
    }
    static LEVEL_TARGET Masks ClassifyPart(const char* bytes, std::size_t size) {
        return Compare(
            _mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, static_cast<unsigned>(size)), bytes));
    }
    static LEVEL_TARGET int PopCount(std::uint64_t bits) { return std::popcount(bits); }
    // Multiplying by all ones without carries leaves each bit the parity of those up to it.
    static LEVEL_TARGET std::uint64_t PrefixXor(std::uint64_t bits) {
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_clmulepi64_si128(
            _mm_cvtsi64_si128(static_cast<long long>(bits)), _mm_set1_epi8(-1), 0)));
    }
};

// The sweep first gathers a stretch's quote marks, commas and carriage returns in their order
// (the marks), then checks that the marks of every line read: quote marks and commas with
// exactly one quote mark among them, then a quote mark, four commas and the carriage return.
// That is exactly a record with two quote marks and four commas after the second.

// A stretch's marks, with zeros in front and behind for the checks that look 5 marks back or
// ahead.
alignas(64) char marks[kChunk + kProofStretch + 2 * kChunk];
char* const gathered = marks + kChunk;

LEVEL_TARGET std::uint64_t LowBits(std::size_t count) {
    return _bzhi_u64(~0ull, static_cast<unsigned>(std::min(count, kChunk)));
}

LEVEL_TARGET bool ProveLines(const char* data, std::size_t size, std::uint64_t& records) {
    const __m512i quote = _mm512_set1_epi8('"');
    const __m512i comma = _mm512_set1_epi8(',');
    const __m512i cr = _mm512_set1_epi8('\r');

    std::size_t count = 0;         // marks gathered
    std::uint64_t history = ~0ull; // a bit a chunk, the latest lowest: whether it held a line end
    for (std::size_t at = 0; at < size; at += kChunk) {
        const __m512i bytes = size - at >= kChunk
                                  ? _mm512_loadu_si512(data + at)
                                  : _mm512_maskz_loadu_epi8(LowBits(size - at), data + at);
        const __mmask64 ends = _mm512_cmpeq_epi8_mask(bytes, cr);
        const __mmask64 kept = _kor_mask64(ends, _kor_mask64(_mm512_cmpeq_epi8_mask(bytes, quote),
                                                             _mm512_cmpeq_epi8_mask(bytes, comma)));
        _mm512_storeu_si512(gathered + count, _mm512_maskz_compress_epi8(kept, bytes));
        count += _mm_popcnt_u64(_cvtmask64_u64(kept));
        history = history << 1 | !_ktestz_mask64_u8(ends, ends);
    }
    if (MayHoldLongLine(history)) return false;
    _mm512_storeu_si512(gathered + count, _mm512_setzero_si512());

    std::uint64_t faults = 0;
    std::uint64_t open = 0; // all ones while a line's first quote mark waits for its line end
    std::uint64_t lines = 0;
    for (std::size_t at = 0; at < count; at += kChunk) {
        const char* const m = gathered + at;
        const std::uint64_t valid = LowBits(count - at);
        const __m512i here = _mm512_loadu_si512(m);
        const std::uint64_t ends = _mm512_cmpeq_epi8_mask(here, cr) & valid;
        // Each line end comes after a quote mark and four commas.
        __mmask64 tail = _mm512_mask_cmpeq_epi8_mask(ends, _mm512_loadu_si512(m - 1), comma);
        tail = _mm512_mask_cmpeq_epi8_mask(tail, _mm512_loadu_si512(m - 2), comma);
        tail = _mm512_mask_cmpeq_epi8_mask(tail, _mm512_loadu_si512(m - 3), comma);
        tail = _mm512_mask_cmpeq_epi8_mask(tail, _mm512_loadu_si512(m - 4), comma);
        tail = _mm512_mask_cmpeq_epi8_mask(tail, _mm512_loadu_si512(m - 5), quote);
        // The other quote marks and the line ends take turns, a quote mark first.
        const std::uint64_t closing = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(m + 5), cr);
        const std::uint64_t first = _mm512_cmpeq_epi8_mask(here, quote) & ~closing & valid;
        const std::uint64_t inside = Avx512::PrefixXor(first | ends) ^ open;
        open ^= -(_mm_popcnt_u64(first | ends) & 1);
        faults |= (tail ^ ends) | (first & ~inside) | (ends & inside);
        lines += _mm_popcnt_u64(ends);
    }
    if (faults != 0) return false;
    records += lines;
    return true;
}
} // namespace

extern const Kernels kAvx512Kernels{ProveLines, CountMarksOnMasks<Avx512>};
#endif
