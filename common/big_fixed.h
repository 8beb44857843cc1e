// Unsigned fixed-point numbers of several hundred bits for evaluating functions with a known
// error bound: one 32-bit integer limb and N 32-bit fraction limbs. 32-bit limbs with 64-bit
// products need no wider integer and no floating point on any processor.
//
// Every operation that cannot be exact rounds toward zero, so each is below the exact result by
// less than one unit of the last limb, 2^(-32N); callers add these units up into their bounds.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

template <int N> class BigFixed {
  public:
    static constexpr int kLimbs = N + 1;

    constexpr BigFixed() = default;
    // A small integer.
    explicit constexpr BigFixed(std::uint32_t integer) { limb_[N] = integer; }
    // The first N + 1 words of a table laid out integer part first, most significant first.
    static constexpr BigFixed FromWords(const std::uint32_t* words) {
        BigFixed result;
        for (int i = 0; i < kLimbs; ++i) result.limb_[N - i] = words[i];
        return result;
    }
    // significand * 2^exponent, which must fit: no bit below 2^(-32N), none above 2^31.
    static constexpr BigFixed FromScaled(std::uint64_t significand, int exponent) {
        BigFixed result;
        const int low = exponent + 32 * N; // bit index of the significand's last bit
        for (int i = 0; i < kLimbs; ++i) {
            const int shift = 32 * i - low; // the significand's bit that lands on limb i's bit 0
            if (shift >= 64 || shift <= -32) continue;
            result.limb_[i] = static_cast<std::uint32_t>(shift >= 0 ? significand >> shift
                                                                    : significand << -shift);
        }
        return result;
    }

    // Little-endian limbs: limb(N) is the integer part.
    constexpr std::uint32_t Limb(int i) const { return limb_[i]; }
    constexpr std::uint32_t& Limb(int i) { return limb_[i]; }
    constexpr const std::uint32_t* Limbs() const { return limb_.data(); }
    constexpr bool IsZero() const {
        for (std::uint32_t l : limb_)
            if (l != 0) return false;
        return true;
    }
    // The number of bits up to the highest one, counted from the last fraction bit; 0 for zero.
    constexpr int BitLength() const {
        for (int i = N; i >= 0; --i)
            if (limb_[i] != 0) return 32 * i + std::bit_width(limb_[i]);
        return 0;
    }

    // Exact; the sum must stay below 2^32.
    friend constexpr BigFixed operator+(BigFixed a, const BigFixed& b) {
        std::uint64_t carry = 0;
#pragma GCC unroll 17
        for (int i = 0; i < kLimbs; ++i) {
            carry += std::uint64_t{a.limb_[i]} + b.limb_[i];
            a.limb_[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        return a;
    }
    // Exact; a must not be below b.
    friend constexpr BigFixed operator-(BigFixed a, const BigFixed& b) {
        std::uint64_t borrow = 0;
#pragma GCC unroll 17
        for (int i = 0; i < kLimbs; ++i) {
            const std::uint64_t difference = std::uint64_t{a.limb_[i]} - b.limb_[i] - borrow;
            a.limb_[i] = static_cast<std::uint32_t>(difference);
            borrow = difference >> 63;
        }
        return a;
    }
    // Rounded toward zero; the product must stay below 2^32.
    friend constexpr BigFixed operator*(const BigFixed& a, const BigFixed& b) {
        std::array<std::uint32_t, 2 * kLimbs> product{};
        for (int i = 0; i < kLimbs; ++i) {
            if (a.limb_[i] == 0) continue;
            std::uint64_t carry = 0;
#pragma GCC unroll 17
            for (int j = 0; j < kLimbs; ++j) {
                carry += std::uint64_t{a.limb_[i]} * b.limb_[j] + product[i + j];
                product[i + j] = static_cast<std::uint32_t>(carry);
                carry >>= 32;
            }
            product[i + kLimbs] = static_cast<std::uint32_t>(carry);
        }
        BigFixed result;
        for (int i = 0; i < kLimbs; ++i) result.limb_[i] = product[i + N];
        return result;
    }
    // Exact; the product must stay below 2^32.
    constexpr BigFixed Times(std::uint32_t factor) const {
        BigFixed result;
        std::uint64_t carry = 0;
        for (int i = 0; i < kLimbs; ++i) {
            carry += std::uint64_t{limb_[i]} * factor;
            result.limb_[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        return result;
    }
    // Rounded toward zero; divisor > 0.
    constexpr BigFixed DividedBy(std::uint32_t divisor) const {
        BigFixed result;
        std::uint64_t remainder = 0;
#pragma GCC unroll 17
        for (int i = N; i >= 0; --i) {
            const std::uint64_t part = remainder << 32 | limb_[i];
            result.limb_[i] = static_cast<std::uint32_t>(part / divisor);
            remainder = part % divisor;
        }
        return result;
    }
    // Rounded toward zero: the bits shifted out are dropped.
    constexpr BigFixed ShiftedRight(int bits) const {
        BigFixed result;
        const int words = bits / 32;
        const int rest = bits % 32;
        for (int i = 0; i + words < kLimbs; ++i) {
            std::uint64_t pair = limb_[i + words];
            if (i + words + 1 < kLimbs) pair |= std::uint64_t{limb_[i + words + 1]} << 32;
            result.limb_[i] = static_cast<std::uint32_t>(pair >> rest);
        }
        return result;
    }
    // Rounded toward zero; the quotient must stay below 2^32 and the divisor must not be zero.
    friend BigFixed operator/(const BigFixed& a, const BigFixed& b) {
        // The integer quotient of a * 2^(32N) by b, by schoolbook long division in base 2^32
        // (quotient digits estimated from the top two digits and corrected, as usual).
        std::array<std::uint32_t, kLimbs + N + 1> u{}; // a * 2^(32N), plus one digit of headroom
        std::array<std::uint32_t, kLimbs> v{};
        int n = kLimbs;
        while (b.limb_[n - 1] == 0) --n;
        const int shift = std::countl_zero(b.limb_[n - 1]); // normalise: v's top bit set
        for (int i = n - 1; i >= 0; --i) {
            std::uint64_t pair = std::uint64_t{b.limb_[i]} << 32;
            if (i > 0) pair |= b.limb_[i - 1];
            v[i] = static_cast<std::uint32_t>(pair >> (32 - shift));
        }
        for (int i = kLimbs + N; i >= N; --i) {
            std::uint64_t pair = i - N < kLimbs ? std::uint64_t{a.limb_[i - N]} << 32 : 0;
            if (i - N - 1 >= 0) pair |= a.limb_[i - N - 1];
            u[i] = static_cast<std::uint32_t>(pair >> (32 - shift));
        }
        const int m = kLimbs + N; // digits of the shifted dividend below the headroom digit
        BigFixed quotient;
        for (int j = m - n; j >= 0; --j) {
            const std::uint64_t top = std::uint64_t{u[j + n]} << 32 | u[j + n - 1];
            std::uint64_t estimate = top / v[n - 1];
            std::uint64_t remainder = top % v[n - 1];
            while (estimate >> 32 != 0 ||
                   (n >= 2 && estimate * v[n - 2] > (remainder << 32 | u[j + n - 2]))) {
                --estimate;
                remainder += v[n - 1];
                if (remainder >> 32 != 0) break;
            }
            // u[j..j+n] -= estimate * v, adding v back once if that went below zero.
            std::int64_t borrow = 0;
            std::uint64_t carry = 0;
            for (int i = 0; i < n; ++i) {
                carry += estimate * v[i];
                const std::int64_t difference =
                    std::int64_t{u[i + j]} - borrow - static_cast<std::uint32_t>(carry);
                carry >>= 32;
                u[i + j] = static_cast<std::uint32_t>(difference);
                borrow = difference < 0 ? 1 : 0;
            }
            const std::int64_t top_difference =
                std::int64_t{u[j + n]} - borrow - static_cast<std::int64_t>(carry);
            u[j + n] = static_cast<std::uint32_t>(top_difference);
            if (top_difference < 0) {
                --estimate;
                std::uint64_t sum = 0;
                for (int i = 0; i < n; ++i) {
                    sum += std::uint64_t{u[i + j]} + v[i];
                    u[i + j] = static_cast<std::uint32_t>(sum);
                    sum >>= 32;
                }
                u[j + n] += static_cast<std::uint32_t>(sum);
            }
            if (j < kLimbs) quotient.limb_[j] = static_cast<std::uint32_t>(estimate);
        }
        return quotient;
    }

    friend constexpr bool operator==(const BigFixed&, const BigFixed&) = default;
    friend constexpr bool operator<(const BigFixed& a, const BigFixed& b) {
        for (int i = N; i >= 0; --i)
            if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i];
        return false;
    }

  private:
    std::array<std::uint32_t, kLimbs> limb_{};
};
