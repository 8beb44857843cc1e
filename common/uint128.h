#pragma once

// UInt128: the one 128-bit unsigned integer of the project. It is the compiler's own type where
// there is one (64-bit targets) and PortableUInt128 elsewhere (32-bit targets). The class is
// compiled everywhere so that its tests can check it against the compiler's type.

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>

class PortableUInt128 {
  public:
    constexpr PortableUInt128() = default;
    // Like the built-in conversion: a negative value is taken modulo 2^128.
    template <std::integral T>
    constexpr PortableUInt128(T value) // implicit, as between built-in integers
        : high_(std::signed_integral<T> && value < T{0} ? ~std::uint64_t{0} : 0),
          low_(static_cast<std::uint64_t>(value)) {}

    // Like the built-in conversion: the low bits, or for bool whether any bit is set.
    template <std::integral T> explicit constexpr operator T() const {
        if constexpr (std::same_as<T, bool>) {
            return (high_ | low_) != 0;
        } else {
            return static_cast<T>(low_);
        }
    }

    friend constexpr bool operator==(const PortableUInt128&, const PortableUInt128&) = default;
    friend constexpr std::strong_ordering operator<=>(const PortableUInt128&,
                                                      const PortableUInt128&) = default;

    friend constexpr PortableUInt128 operator+(PortableUInt128 a, PortableUInt128 b) {
        const std::uint64_t low = a.low_ + b.low_;
        return Halves(a.high_ + b.high_ + (low < a.low_), low);
    }
    friend constexpr PortableUInt128 operator-(PortableUInt128 a, PortableUInt128 b) {
        return Halves(a.high_ - b.high_ - (a.low_ < b.low_), a.low_ - b.low_);
    }
    friend constexpr PortableUInt128 operator*(PortableUInt128 a, PortableUInt128 b) {
        PortableUInt128 product = Product(a.low_, b.low_);
        product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
        return product;
    }
    friend constexpr PortableUInt128 operator/(PortableUInt128 a, PortableUInt128 b) {
        PortableUInt128 remainder;
        return Divide(a, b, remainder);
    }
    friend constexpr PortableUInt128 operator%(PortableUInt128 a, PortableUInt128 b) {
        PortableUInt128 remainder;
        Divide(a, b, remainder);
        return remainder;
    }

    // Shift counts from 0 to 127, as for the built-in type.
    friend constexpr PortableUInt128 operator<<(PortableUInt128 a, int count) {
        if (count == 0) return a;
        if (count >= 64) return Halves(a.low_ << (count - 64), 0);
        return Halves(a.high_ << count | a.low_ >> (64 - count), a.low_ << count);
    }
    friend constexpr PortableUInt128 operator>>(PortableUInt128 a, int count) {
        if (count == 0) return a;
        if (count >= 64) return Halves(0, a.high_ >> (count - 64));
        return Halves(a.high_ >> count, a.low_ >> count | a.high_ << (64 - count));
    }

    friend constexpr PortableUInt128 operator&(PortableUInt128 a, PortableUInt128 b) {
        return Halves(a.high_ & b.high_, a.low_ & b.low_);
    }
    friend constexpr PortableUInt128 operator|(PortableUInt128 a, PortableUInt128 b) {
        return Halves(a.high_ | b.high_, a.low_ | b.low_);
    }
    friend constexpr PortableUInt128 operator^(PortableUInt128 a, PortableUInt128 b) {
        return Halves(a.high_ ^ b.high_, a.low_ ^ b.low_);
    }
    friend constexpr PortableUInt128 operator~(PortableUInt128 a) {
        return Halves(~a.high_, ~a.low_);
    }

    constexpr PortableUInt128& operator+=(PortableUInt128 b) { return *this = *this + b; }
    constexpr PortableUInt128& operator-=(PortableUInt128 b) { return *this = *this - b; }
    constexpr PortableUInt128& operator*=(PortableUInt128 b) { return *this = *this * b; }
    constexpr PortableUInt128& operator/=(PortableUInt128 b) { return *this = *this / b; }
    constexpr PortableUInt128& operator%=(PortableUInt128 b) { return *this = *this % b; }
    constexpr PortableUInt128& operator&=(PortableUInt128 b) { return *this = *this & b; }
    constexpr PortableUInt128& operator|=(PortableUInt128 b) { return *this = *this | b; }
    constexpr PortableUInt128& operator^=(PortableUInt128 b) { return *this = *this ^ b; }
    constexpr PortableUInt128& operator<<=(int count) { return *this = *this << count; }
    constexpr PortableUInt128& operator>>=(int count) { return *this = *this >> count; }

    constexpr PortableUInt128& operator++() { return *this += 1; }
    constexpr PortableUInt128& operator--() { return *this -= 1; }
    constexpr PortableUInt128 operator++(int) {
        const PortableUInt128 before = *this;
        ++*this;
        return before;
    }
    constexpr PortableUInt128 operator--(int) {
        const PortableUInt128 before = *this;
        --*this;
        return before;
    }

  private:
    static constexpr PortableUInt128 Halves(std::uint64_t high, std::uint64_t low) {
        PortableUInt128 value;
        value.high_ = high;
        value.low_ = low;
        return value;
    }

    // The full product of two 64-bit values from four 32-bit partial products.
    static constexpr PortableUInt128 Product(std::uint64_t a, std::uint64_t b) {
        constexpr std::uint64_t kLow32 = 0xFFFFFFFF;
        const std::uint64_t low_low = (a & kLow32) * (b & kLow32);
        const std::uint64_t high_low = (a >> 32) * (b & kLow32);
        const std::uint64_t low_high = (a & kLow32) * (b >> 32);
        const std::uint64_t high_high = (a >> 32) * (b >> 32);
        const std::uint64_t middle = (low_low >> 32) + (high_low & kLow32) + (low_high & kLow32);
        return Halves(high_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
                      middle << 32 | (low_low & kLow32));
    }

    constexpr int BitWidth() const {
        int width = 0;
        for (std::uint64_t rest = high_ != 0 ? high_ : low_; rest != 0; rest >>= 1) ++width;
        return high_ != 0 ? width + 64 : width;
    }

    // high:low divided by a divisor above high, in two steps of 32 quotient bits, each
    // estimated from the divisor's leading 32 bits and corrected (at most twice); the remainder
    // through the last argument.
    static constexpr std::uint64_t DivideWide(std::uint64_t high, std::uint64_t low,
                                              std::uint64_t divisor, std::uint64_t& remainder) {
        constexpr std::uint64_t kDigit = std::uint64_t{1} << 32;
        const int shift = std::countl_zero(divisor); // normalised: the divisor's top bit set
        divisor <<= shift;
        const std::uint64_t divisor_high = divisor >> 32, divisor_low = divisor & (kDigit - 1);
        const std::uint64_t top = shift == 0 ? high : high << shift | low >> (64 - shift);
        low <<= shift;
        // One quotient digit of (rest:next) / divisor, where rest < divisor.
        auto digit = [&](std::uint64_t rest, std::uint64_t next) {
            std::uint64_t q = rest / divisor_high;
            std::uint64_t r = rest - q * divisor_high;
            while (q >= kDigit || q * divisor_low > (r << 32 | next)) {
                --q;
                r += divisor_high;
                if (r >= kDigit) break;
            }
            return q;
        };
        const std::uint64_t q1 = digit(top, low >> 32);
        const std::uint64_t middle = (top << 32 | low >> 32) - q1 * divisor;
        const std::uint64_t q0 = digit(middle, low & (kDigit - 1));
        remainder = ((middle << 32 | (low & (kDigit - 1))) - q0 * divisor) >> shift;
        return q1 << 32 | q0;
    }

    // The quotient, and the remainder through the last argument; division by zero is undefined,
    // as for the built-in type.
    static constexpr PortableUInt128 Divide(PortableUInt128 a, PortableUInt128 b,
                                            PortableUInt128& remainder) {
        if (b.high_ == 0) {
            const std::uint64_t high = a.high_ / b.low_;
            std::uint64_t rest = 0;
            const std::uint64_t low = DivideWide(a.high_ % b.low_, a.low_, b.low_, rest);
            remainder = rest;
            return Halves(high, low);
        }
        // A divisor of 65 bits or more: a quotient of at most 64 bits, by long division, one
        // bit per step, from the divisor aligned under the dividend's leading bit.
        PortableUInt128 quotient;
        remainder = a;
        if (a < b) return quotient;
        int shift = a.BitWidth() - b.BitWidth();
        for (PortableUInt128 divisor = b << shift; shift >= 0; --shift, divisor >>= 1) {
            quotient <<= 1;
            if (remainder >= divisor) {
                remainder -= divisor;
                quotient.low_ |= 1;
            }
        }
        return quotient;
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 UInt128;
#else
using UInt128 = PortableUInt128;
#endif
