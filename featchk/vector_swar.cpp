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

// Bit i set where byte i of word is mark, exactly: the top bit of each byte of v is set only when
// all of that byte is zero, with no carry from one byte into the next (the low seven bits plus
// 0x7F never leave the byte).
constexpr unsigned ByteBits(std::uint64_t word, unsigned char mark) {
    const std::uint64_t v = word ^ (kOnes * mark);
    const std::uint64_t zero_tops = ~(((v & kLow7) + kLow7) | v | kLow7);
    // The eight top bits, at bits 7, 15, ..., 63, each to its byte's place among the product's
    // top eight bits; the partial products fall on distinct bits, so none carries into another.
    return static_cast<unsigned>((zero_tops >> 7) * 0x0102040810204080ull >> 56);
}

struct Swar {
    static Masks Classify(const char* bytes) {
        Masks m{0, 0, 0};
        for (int word = 0; word < 8; ++word) {
            std::uint64_t x;
            std::memcpy(&x, bytes + 8 * word, sizeof x);
            // Byte i of the data the i-th byte from the bottom of x, whatever the byte order.
            if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
            m.quotes |= std::uint64_t{ByteBits(x, '"')} << (8 * word);
            m.commas |= std::uint64_t{ByteBits(x, ',')} << (8 * word);
            m.ends |= std::uint64_t{ByteBits(x, '\r')} << (8 * word);
        }
        return m;
    }
    static std::uint64_t PrefixXor(std::uint64_t bits) { return PrefixXorByShifts(bits); }
    static Masks ClassifyPart(const char* bytes, std::size_t size) {
        return ClassifyCopy<Swar>(bytes, size);
    }
    static int PopCount(std::uint64_t bits) { return PopCountByShifts(bits); }
};

// 0x2D just above a comma: a borrow from the comma's byte must not mark it too.
static_assert(ByteBits(0x2C2C00002C2C2D2Cull, ',') == 0b11001101);
static_assert(ByteBits(0x8080808080808022ull, '"') == 0b00000001);
static_assert(ByteBits(0x0D0D0D0D0D0D0D0Dull, '\r') == 0xFF);
} // namespace

extern const Kernels kSwarKernels{ProveLinesOnMasks<Swar>, CountMarksOnMasks<Swar>};
