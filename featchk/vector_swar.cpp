// The word-at-a-time level, in plain C++ for every processor: eight bytes in each 64-bit word,
// compared all at once with integer arithmetic. The level chosen where there is no vector one.
#include <bit>
#include <cstring>

#define LEVEL_TARGET
#include "vector.h"
#include "vector_masks.h"

namespace {
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// The eight bytes from bytes on, byte i the i-th from the bottom whatever the byte order.
std::uint64_t LoadWord(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The top bit of each byte of word set where the byte is mark (below 0x80), all other bits
// clear. Exact: adding 0x7F to the low seven bits of a byte never carries into the next byte,
// and sets the top bit unless they are all zero.
constexpr std::uint64_t MarkTops(std::uint64_t low7, std::uint64_t or_low7, unsigned char mark) {
    return ~(((low7 ^ (kOnes * mark)) + kLow7) | or_low7);
}

// Swaps bit 8 * i + j with bit 8 * j + i: the 8 by 8 bit matrix of a word transposed.
constexpr std::uint64_t Transpose(std::uint64_t bits) {
    std::uint64_t t = (bits ^ (bits >> 7)) & 0x00AA00AA00AA00AAull;
    bits ^= t ^ (t << 7);
    t = (bits ^ (bits >> 14)) & 0x0000CCCC0000CCCCull;
    bits ^= t ^ (t << 14);
    t = (bits ^ (bits >> 28)) & 0x00000000F0F0F0F0ull;
    return bits ^ t ^ (t << 28);
}

struct Swar {
    // The marks of word w go to bit w of each byte, and one transposition then puts byte i of
    // word w at bit 8 * w + i.
    static Masks Classify(const char* bytes) {
        std::uint64_t quotes = 0, commas = 0, ends = 0;
        for (int word = 0; word < 8; ++word) {
            const std::uint64_t x = LoadWord(bytes + 8 * word);
            const std::uint64_t low7 = x & kLow7, or_low7 = x | kLow7;
            quotes |= MarkTops(low7, or_low7, '"') >> (7 - word);
            commas |= MarkTops(low7, or_low7, ',') >> (7 - word);
            ends |= MarkTops(low7, or_low7, '\r') >> (7 - word);
        }
        return {Transpose(quotes), Transpose(commas), Transpose(ends)};
    }
    static std::uint64_t PrefixXor(std::uint64_t bits) { return PrefixXorByShifts(bits); }
    static Masks ClassifyPart(const char* bytes, std::size_t size) {
        return ClassifyCopy<Swar>(bytes, size);
    }
    static int PopCount(std::uint64_t bits) { return PopCountByShifts(bits); }
};

// 0x2D just above a comma: a borrow or carry from the comma's byte must not mark it too.
static_assert(MarkTops(0x2C2C00002C2C2D2Cull & kLow7, 0x2C2C00002C2C2D2Cull | kLow7, ',') ==
              0x8080000080800080ull);
static_assert(MarkTops(0xAC2C00002C2C2D2Cull & kLow7, 0xAC2C00002C2C2D2Cull | kLow7, ',') ==
              0x0080000080800080ull);
static_assert(Transpose(0x8000000000000001ull) == 0x8000000000000001ull);
static_assert(Transpose(0x0000000000000006ull) == 0x0000000000010100ull);
static_assert(Transpose(0x4000000000000000ull) == 0x0080000000000000ull);
} // namespace

extern const Kernels kSwarKernels{ProveLinesOnMasks<Swar>, CountMarksOnMasks<Swar>};
