#include "marks.h"
#include "vector_isa.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef FEATCHK_X86_VECTORS
#include <immintrin.h>
#endif

#ifdef FEATCHK_X86_VECTORS
namespace {
// 64 bytes at a time, the quote marks and the commas as bit masks.
WIDE Counts CountWide(std::string_view dataline) {
    const __m512i quote = _mm512_set1_epi8('"');
    const __m512i comma = _mm512_set1_epi8(',');
    int quotecount = 0, commacount = 0;
    for (std::size_t at = 0; at < dataline.size(); at += 64) {
        const auto size = static_cast<unsigned>(std::min<std::size_t>(dataline.size() - at, 64));
        const __m512i bytes = _mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, size), dataline.data() + at);
        const std::uint64_t quotes = _mm512_cmpeq_epi8_mask(bytes, quote);
        std::uint64_t commas = _mm512_cmpeq_epi8_mask(bytes, comma);
        if (quotecount < 2) {
            // Only the commas after the second quote mark, the lowest of second, count.
            const std::uint64_t second = quotecount == 0 ? _blsr_u64(quotes) : quotes;
            commas &= ~_blsmsk_u64(second);
        }
        quotecount += static_cast<int>(_mm_popcnt_u64(quotes));
        commacount += static_cast<int>(_mm_popcnt_u64(commas));
    }
    return {quotecount, commacount};
}
} // namespace
#endif

Counts CountMarks(std::string_view dataline) {
#ifdef FEATCHK_X86_VECTORS
    if (WideInstructions()) return CountWide(dataline);
#endif
    const char* const end = dataline.data() + dataline.size();
    const auto first = static_cast<const char*>(std::memchr(dataline.data(), '"', dataline.size()));
    if (first == nullptr) return {0, 0};
    const auto second = static_cast<const char*>(std::memchr(first + 1, '"', end - first - 1));
    if (second == nullptr) return {1, 0};
    // A record holds at most 255 bytes, so byte-wide counts cannot overflow; they let the
    // compiler count 16 bytes at a time.
    std::uint8_t quotes = 2, commas = 0;
    for (const char* c = second + 1; c < end; ++c) {
        quotes += *c == '"';
        commas += *c == ',';
    }
    return {quotes, commas};
}
