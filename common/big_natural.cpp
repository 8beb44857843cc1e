/*
 * Implements BigNatural on little-endian 32-bit limbs in a fixed array, with size_ counting the
 * limbs in use. Every operation that can shrink the value ends with Trim, so the top limb in use
 * is never zero. BitWidth and the ordering rely on this, since the ordering compares size_ first.
 */
#include "big_natural.h"

#include <bit>
#include <cstring>

BigNatural::BigNatural(std::uint64_t value) {
    // Each step stores 32 bits, so a value of zero leaves no limbs and size_ stays 0.
    for (; value != 0; value >>= 32) limbs_[size_++] = static_cast<std::uint32_t>(value);
}

void BigNatural::Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
}

int BigNatural::BitWidth() const {
    if (size_ == 0) return 0;
    // For example, limbs {0, 5} give 32 + 3 = 35 bits.
    return 32 * (size_ - 1) + std::bit_width(limbs_[size_ - 1]);
}

UInt128 BigNatural::ShiftedRight(int shift) const {
    UInt128 result = 0;
    const int first = shift / 32, offset = shift % 32;
    // Five limbs cover the 128 bits that remain from any bit offset.
    for (int i = first + 4; i >= first; --i) {
        if (i >= size_) continue;
        const UInt128 limb = limbs_[i];
        const int place = 32 * (i - first) - offset;
        if (place >= 128) continue;
        result |= place >= 0 ? limb << place : limb >> -place;
    }
    return result;
}

bool BigNatural::LowBitsZero(int count) const {
    const int whole = count / 32;
    for (int i = 0; i < whole && i < size_; ++i)
        if (limbs_[i] != 0) return false;
    const int part = count % 32;
    // Once whole reaches size_, every remaining bit is an implicit zero.
    if (part == 0 || whole >= size_) return true;
    return (limbs_[whole] & ((std::uint32_t{1} << part) - 1)) == 0;
}

void BigNatural::MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (int i = 0; i < size_; ++i) {
        const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
        limbs_[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    // Since limb * factor + carry stays below 2^64, at most one new limb is added. Trim then
    // removes zero limbs when factor is 0.
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
    Trim();
}

void BigNatural::MultiplyByPower(std::uint32_t base, int exponent) {
    // Powers gathered while they fit 32 bits.
    while (exponent > 0) {
        std::uint32_t factor = 1;
        // The factor grows only while it is at most UINT32_MAX / base, so it never overflows. For
        // example, base 10 gathers 10^9 per pass, and exponent 20 takes passes of 9, 9 and 2.
        for (; exponent > 0 && factor <= UINT32_MAX / base; --exponent) factor *= base;
        MultiplyAdd(factor, 0);
    }
}

void BigNatural::ShiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int whole = bits / 32, part = bits % 32;
    // Bits inside limbs move first, with the top limb's carry becoming a new limb. Whole limbs
    // then move up, and the vacated low limbs are zeroed.
    if (part != 0) {
        std::uint32_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const std::uint32_t next = limbs_[i] >> (32 - part);
            limbs_[i] = limbs_[i] << part | carry;
            carry = next;
        }
        if (carry != 0) limbs_[size_++] = carry;
    }
    std::memmove(&limbs_[whole], &limbs_[0], sizeof limbs_[0] * size_);
    std::memset(&limbs_[0], 0, sizeof limbs_[0] * whole);
    size_ += whole;
}

void BigNatural::ShiftRight(int bits) {
    const int whole = bits / 32, part = bits % 32;
    // Shifting out every limb leaves zero.
    if (whole >= size_) {
        size_ = 0;
        return;
    }
    size_ -= whole;
    std::memmove(&limbs_[0], &limbs_[whole], sizeof limbs_[0] * size_);
    if (part != 0) {
        for (int i = 0; i < size_; ++i) {
            const std::uint32_t above = i + 1 < size_ ? limbs_[i + 1] : 0;
            // Here part is nonzero, so the shift count 32 - part stays below 32.
            limbs_[i] = limbs_[i] >> part | above << (32 - part);
        }
    }
    Trim();
}

void BigNatural::Subtract(const BigNatural& other) {
    std::int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
        std::int64_t difference = std::int64_t{limbs_[i]} - borrow;
        if (i < other.size_) difference -= other.limbs_[i];
        borrow = difference < 0;
        // When the difference is negative, adding 2^32 turns it into a limb value and carries the
        // borrow of 1 into the next limb.
        limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    Trim();
}

std::uint32_t BigNatural::Divide(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    // This works from the top limb down, carrying each remainder into the next lower limb. For
    // example, {1, 1} (2^32 + 1) divided by 2 gives 0 rest 1 at the top, then 2^31 rest 1.
    for (int i = size_; i-- > 0;) {
        const std::uint64_t current = rest << 32 | limbs_[i];
        limbs_[i] = static_cast<std::uint32_t>(current / divisor);
        rest = current % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(rest);
}

std::strong_ordering operator<=>(const BigNatural& a, const BigNatural& b) {
    // Trimmed values have no leading zero limb, so more limbs always means a larger value.
    if (a.size_ != b.size_) return a.size_ <=> b.size_;
    for (int i = a.size_; i-- > 0;)
        if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
    return std::strong_ordering::equal;
}
