/*
 * Checks PortableUInt128 against the compiler's unsigned __int128 by moving each operand into both
 * types and comparing the arithmetic, bitwise, comparison, shift, stepping and conversion results.
 * Operands() supplies one shared set of values to both tests, and ToPortable and ToBuiltin carry
 * values across as two 64-bit halves. Fixed seeds give every run the same operands and pairings,
 * so a reported failure can be repeated.
 */
#include "uint128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// The portable class against the compiler's own 128-bit type, which only 64-bit targets have.
#ifdef __SIZEOF_INT128__
namespace {
// __extension__ lets GCC and Clang accept the non-standard type without a pedantic warning.
__extension__ typedef unsigned __int128 Builtin;

// The high half (value >> 64) is shifted back into place and ORed with the low half that the
// 64-bit cast keeps. This relies on the class's own shift and conversion, which the first test
// checks as well.
Builtin ToBuiltin(PortableUInt128 value) {
    return Builtin{static_cast<std::uint64_t>(value >> 64)} << 64 |
           static_cast<std::uint64_t>(value);
}

PortableUInt128 ToPortable(Builtin value) {
    return PortableUInt128{static_cast<std::uint64_t>(value >> 64)} << 64 |
           static_cast<std::uint64_t>(value);
}

// 32 hex digits, high half first, plus the terminator fit in 40 bytes.
std::string Hex(Builtin value) {
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(value >> 64),
                  static_cast<unsigned long long>(value));
    return text;
}

// Operands of every width from 0 to 128 bits, so that both halves and the carries between them
// take part, with runs of ones and zeros at the ends where carries and borrows travel.
std::vector<Builtin> Operands() {
    std::vector<Builtin> values;
    const Builtin ones = ~Builtin{0};
    // Gives 257 values: for width 5, the mask 0x1F and the power 0x20. At width 128 the mask is
    // all ones and no power is added, since a shift by 128 is undefined.
    for (int width = 0; width <= 128; ++width) {
        const Builtin mask = width == 128 ? ones : (Builtin{1} << width) - 1;
        values.push_back(mask);
        if (width < 128) values.push_back(Builtin{1} << width);
    }
    std::mt19937_64 random(20261212);
    for (int i = 0; i < 4000; ++i) {
        const Builtin value = Builtin{random()} << 64 | random();
        // The random shift of 0 to 127 bits also yields narrow values, so carries between the
        // halves sometimes don't occur.
        values.push_back(value >> (random() % 128));
    }
    return values;
}

// Each operation of the class against the built-in one on the same operands.
TEST(PortableUInt128, AgreesWithBuiltinOnEveryOperation) {
    const std::vector<Builtin> values = Operands();
    // Each operand is paired with 40 partners drawn at random from the same set.
    std::mt19937_64 random(7);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Builtin a = values[i];
        const PortableUInt128 pa = ToPortable(a);
        for (int n = 0; n < 40; ++n) {
            const Builtin b = values[random() % values.size()];
            const PortableUInt128 pb = ToPortable(b);
            const std::string at = Hex(a) + " and " + Hex(b);
            EXPECT_EQ(ToBuiltin(pa + pb), a + b) << at;
            EXPECT_EQ(ToBuiltin(pa - pb), a - b) << at;
            EXPECT_EQ(ToBuiltin(pa * pb), a * b) << at;
            EXPECT_EQ(ToBuiltin(pa & pb), a & b) << at;
            EXPECT_EQ(ToBuiltin(pa | pb), a | b) << at;
            EXPECT_EQ(ToBuiltin(pa ^ pb), a ^ b) << at;
            EXPECT_EQ(pa == pb, a == b) << at;
            EXPECT_EQ(pa != pb, a != b) << at;
            EXPECT_EQ(pa < pb, a < b) << at;
            EXPECT_EQ(pa <= pb, a <= b) << at;
            EXPECT_EQ(pa > pb, a > b) << at;
            EXPECT_EQ(pa >= pb, a >= b) << at;
            // Division by zero is undefined for the built-in type, so it is left out.
            if (b != 0) {
                EXPECT_EQ(ToBuiltin(pa / pb), a / b) << at;
                EXPECT_EQ(ToBuiltin(pa % pb), a % b) << at;
            }
        }
        // The count stays below 128 because shifting by 128 or more is undefined for the built-in
        // type.
        const int count = static_cast<int>(random() % 128);
        EXPECT_EQ(ToBuiltin(pa << count), a << count) << Hex(a) << " by " << count;
        EXPECT_EQ(ToBuiltin(pa >> count), a >> count) << Hex(a) << " by " << count;
        EXPECT_EQ(ToBuiltin(~pa), ~a) << Hex(a);
        EXPECT_EQ(static_cast<std::uint64_t>(pa), static_cast<std::uint64_t>(a)) << Hex(a);
        EXPECT_EQ(static_cast<bool>(pa), static_cast<bool>(a)) << Hex(a);
    }
}

// Mixed with small and negative built-in integers, compound assignment and stepping, as the
// number code writes them.
TEST(PortableUInt128, MixesWithBuiltinIntegersLikeTheBuiltinType) {
    const std::vector<Builtin> values = Operands();
    for (const Builtin a : values) {
        const PortableUInt128 pa = ToPortable(a);
        const std::string at = Hex(a);
        EXPECT_EQ(ToBuiltin(pa + 1), a + 1) << at;
        EXPECT_EQ(ToBuiltin(10 * pa), 10 * a) << at;
        EXPECT_EQ(ToBuiltin(pa % 10u), a % 10u) << at;
        EXPECT_EQ(ToBuiltin(pa / std::uint64_t{1000000007}), a / std::uint64_t{1000000007}) << at;
        // Wraps modulo 2^128 whenever a exceeds 5, as the built-in subtraction does.
        EXPECT_EQ(ToBuiltin(std::uint64_t{5} - pa), std::uint64_t{5} - a) << at;
        EXPECT_EQ(ToBuiltin(pa + true), a + true) << at;
        EXPECT_EQ(pa == 0, a == 0) << at;
        // -3 must widen to all ones except bit 1, which is the two's-complement value of -3 in 128
        // bits.
        EXPECT_EQ(ToBuiltin(PortableUInt128{-3} & pa), (Builtin(-3)) & a) << at;

        PortableUInt128 p = pa;
        Builtin q = a;
        // Both values go through the same chain of compound operators, so a difference at any step
        // still shows in the final comparison.
        p *= 10, q *= 10;
        p += 7, q += 7;
        p <<= 3, q <<= 3;
        p -= pa, q -= a;
        p >>= 1, q >>= 1;
        p |= 1, q |= 1;
        p ^= pa, q ^= a;
        p &= ~std::uint64_t{0}, q &= ~std::uint64_t{0};
        p /= 3, q /= 3;
        p %= 1000, q %= 1000;
        EXPECT_EQ(ToBuiltin(p), q) << at;

        p = pa;
        q = a;
        // Postfix forms must return the old value and prefix forms the new one.
        EXPECT_EQ(ToBuiltin(p++), q++) << at;
        EXPECT_EQ(ToBuiltin(++p), ++q) << at;
        EXPECT_EQ(ToBuiltin(p--), q--) << at;
        EXPECT_EQ(ToBuiltin(--p), --q) << at;
    }
}

// The class computes the same at compile time.
static_assert(static_cast<std::uint64_t>((PortableUInt128{1} << 100) / 3 >> 64) ==
              static_cast<std::uint64_t>((Builtin{1} << 100) / 3 >> 64));
} // namespace
#endif
