#include "well_formed.h"

#include <algorithm>
#include <bit>
#ifdef FEATCHK_X86_VECTORS
#include <immintrin.h>
#endif

#ifdef FEATCHK_X86_VECTORS
// The sweep works a stretch of lines at a time. It first gathers the stretch's quote marks,
// commas and carriage returns in their order (the marks), then checks that the marks of every
// line read: quote marks and commas with exactly one quote mark among them, then a quote mark,
// four commas and the carriage return. That is exactly a record with two quote marks and four
// commas after the second.
namespace {
constexpr std::size_t kChunk = 64; // bytes compared at once
static_assert(kProofStretch <= 64 * kChunk, "one bit of history a chunk");
static_assert((kRecordSize + 1) / kChunk - 1 >= 3,
              "a line longer than a record leaves three whole chunks without a line end");

// A stretch's marks, with zeros in front and behind for the checks that look 5 marks back or
// ahead.
alignas(64) char marks[kChunk + kProofStretch + 2 * kChunk];
char* const gathered = marks + kChunk;

// Each bit the parity of the set bits up to and including it.
WIDE std::uint64_t PrefixXor(std::uint64_t bits) {
    const __m128i ones = _mm_set1_epi8(-1);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(
        _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(bits)), ones, 0)));
}

WIDE std::uint64_t LowBits(std::size_t count) {
    return _bzhi_u64(~0ull, static_cast<unsigned>(std::min(count, kChunk)));
}

// Returns the length of data[0, size) up to and including its last carriage return when every
// line there holds a well-formed record; else 0.
WIDE std::size_t ProveStretch(const char* data, std::size_t size, std::uint64_t& records) {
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
    // A line longer than 255 bytes leaves three whole chunks in a row without a line end. (So
    // do some shorter ones; they are left to the exact reader.) Otherwise the last line end is
    // in the last 192 bytes.
    const std::uint64_t no_end = ~history;
    if ((no_end & no_end >> 1 & no_end >> 2) != 0) return 0;
    const std::uint64_t last_marks =
        _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(gathered + count - kChunk), cr);
    if (last_marks == 0) return 0;
    const std::size_t line_marks = count - static_cast<std::size_t>(std::countl_zero(last_marks));
    std::size_t length = size;
    for (;;) {
        const std::size_t from = length > kChunk ? length - kChunk : 0;
        const std::uint64_t valid = LowBits(length - from);
        const std::uint64_t found =
            _mm512_cmpeq_epi8_mask(_mm512_maskz_loadu_epi8(valid, data + from), cr) & valid;
        if (found != 0) {
            length = from + kChunk - static_cast<std::size_t>(std::countl_zero(found));
            break;
        }
        length = from;
    }
    _mm512_storeu_si512(gathered + line_marks, _mm512_setzero_si512());

    std::uint64_t faults = 0;
    std::uint64_t open = 0; // all ones while a line's first quote mark waits for its line end
    std::uint64_t lines = 0;
    for (std::size_t at = 0; at < line_marks; at += kChunk) {
        const char* const m = gathered + at;
        const std::uint64_t valid = LowBits(line_marks - at);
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
        const std::uint64_t inside = PrefixXor(first | ends) ^ open;
        open ^= -(_mm_popcnt_u64(first | ends) & 1);
        faults |= (tail ^ ends) | (first & ~inside) | (ends & inside);
        lines += _mm_popcnt_u64(ends);
    }
    if (faults != 0) return 0;
    records += lines;
    return length;
}
} // namespace
#endif

// Without the sweep's instructions every record is read on its own.
std::size_t WellFormedPrefix([[maybe_unused]] const char* data, [[maybe_unused]] std::size_t size,
                             [[maybe_unused]] std::uint64_t& records) {
    std::size_t proved = 0;
#ifdef FEATCHK_X86_VECTORS
    if (!WideInstructions()) return proved;
    while (proved < size) {
        const std::size_t stretch = std::min(size - proved, kProofStretch);
        const std::size_t length = ProveStretch(data + proved, stretch, records);
        if (length == 0) break;
        proved += length;
    }
#endif
    return proved;
}
