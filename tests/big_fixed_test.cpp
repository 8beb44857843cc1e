/*
 * Checks BigFixed<N> against exact GMP integers. Exact reads limb i as weight 2^(32i), so limb N
 * holds the integer part. Operand builds operands whose limbs favour carry-prone patterns. The
 * typed test runs 20000 random cases for N = 3 and N = 8 and expects each operation to equal the
 * exact result floored back to the same scale. It stops at the first failing case.
 */
#include "big_fixed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include <gmp.h>

namespace {

// Exact integer arithmetic on the limbs: the fixed-point value times 2^(32N).
template <int N> class Exact {
  public:
    Exact() { mpz_init(value_); }
    // Builds the value from the top limb down, shifting 32 bits before each add, so limb i ends up
    // weighted 2^(32i).
    explicit Exact(const BigFixed<N>& x) : Exact() {
        for (int i = N; i >= 0; --i) {
            mpz_mul_2exp(value_, value_, 32);
            mpz_add_ui(value_, value_, x.Limb(i));
        }
    }
    ~Exact() { mpz_clear(value_); }
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;
    mpz_ptr get() { return value_; }
    // Whether it fits the type (below 2^32 once scaled back), and the fixed-point number.
    bool Fits() const { return mpz_sizeinbase(value_, 2) <= 32 * (N + 1) || mpz_sgn(value_) == 0; }
    BigFixed<N> Value() const {
        BigFixed<N> x;
        for (int i = 0; i <= N; ++i) x.Limb(i) = static_cast<std::uint32_t>(mpz_getlimbn_32(i));
        return x;
    }

  private:
    // Takes the low 32 bits of value_ shifted down by 32i. The mask is needed because mpz_get_ui
    // can return more than 32 bits.
    std::uint32_t mpz_getlimbn_32(int i) const {
        mpz_t part;
        mpz_init(part);
        mpz_fdiv_q_2exp(part, value_, 32 * i);
        const auto low = static_cast<std::uint32_t>(mpz_get_ui(part) & 0xFFFFFFFF);
        mpz_clear(part);
        return low;
    }
    mpz_t value_;
};

// Limbs drawn from the patterns that trip carries, borrows and quotient-digit corrections.
template <int N> BigFixed<N> Operand(std::mt19937_64& random, int integer_limit) {
    static constexpr std::uint32_t kPatterns[] = {0,          1,          0x7FFFFFFF,
                                                  0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    BigFixed<N> x;
    for (int i = 0; i <= N; ++i) {
        const std::uint32_t r = static_cast<std::uint32_t>(random());
        x.Limb(i) = random() % 3 == 0 ? r : kPatterns[random() % 6];
    }
    x.Limb(N) %= static_cast<std::uint32_t>(integer_limit);
    return x;
}

template <typename T> class BigFixedTest : public testing::Test {};
template <int N> struct Limbs { static constexpr int kN = N; };
using Sizes = testing::Types<Limbs<3>, Limbs<8>>;
TYPED_TEST_SUITE(BigFixedTest, Sizes);

// Each operation is exact or below the exact result by less than one unit of the last limb:
// exactly the truncated exact result.
TYPED_TEST(BigFixedTest, OperationsTruncateTheExactResult) {
    constexpr int N = TypeParam::kN;
    std::mt19937_64 random(N);
    for (int i = 0; i < 20000; ++i) {
        // Integer parts below 4 keep a + b below 8 and a * b below 16, so no result outgrows limb
        // N.
        const BigFixed<N> a = Operand<N>(random, 4), b = Operand<N>(random, 4);
        Exact<N> exact_a(a), exact_b(b);
        Exact<N> expected;
        mpz_add(expected.get(), exact_a.get(), exact_b.get());
        EXPECT_EQ(a + b, expected.Value());
        // Only when a is not below b, since otherwise the exact difference would be negative.
        if (!(a < b)) {
            mpz_sub(expected.get(), exact_a.get(), exact_b.get());
            EXPECT_EQ(a - b, expected.Value());
        }
        mpz_mul(expected.get(), exact_a.get(), exact_b.get());
        // The product of two values each scaled by 2^(32N) is scaled by 2^(64N). The floor shift
        // by 32N restores the scale and truncates.
        mpz_fdiv_q_2exp(expected.get(), expected.get(), 32 * N);
        EXPECT_EQ(a * b, expected.Value());
        // The random draw is shifted down by 0 to 63 bits, which spreads divisor sizes. Setting
        // the low bit keeps the divisor from ever being zero.
        const auto small = static_cast<std::uint32_t>(random() >> (random() % 64)) | 1;
        mpz_fdiv_q_ui(expected.get(), exact_a.get(), small);
        EXPECT_EQ(a.DividedBy(small), expected.Value()) << small;
        const auto factor = static_cast<std::uint32_t>(random() % (1u << 28));
        mpz_mul_ui(expected.get(), exact_a.get(), factor);
        EXPECT_EQ(a.Times(factor), expected.Value()) << factor;
        const std::uint64_t significand = random();
        // The exponent runs from -32N to -32 (for example -96 to -32 for N = 3). The scaled value
        // significand·2^(exponent+32N) is then below 2^(32(N+1)) and fits the limbs.
        const int exponent = -32 * N + static_cast<int>(random() % (32 * N - 31));
        mpz_set_ui(expected.get(), static_cast<unsigned long>(significand >> 32));
        mpz_mul_2exp(expected.get(), expected.get(), 32);
        mpz_add_ui(expected.get(), expected.get(),
                   static_cast<unsigned long>(significand & 0xFFFFFFFF));
        mpz_mul_2exp(expected.get(), expected.get(), exponent + 32 * N);
        EXPECT_EQ(BigFixed<N>::FromScaled(significand, exponent), expected.Value()) << exponent;
        // Shifts go up to 32N+39, beyond the 32N+32-bit width, so fully shifted-out zero results
        // are covered.
        const int shift = static_cast<int>(random() % (32 * N + 40));
        mpz_fdiv_q_2exp(expected.get(), exact_a.get(), shift);
        EXPECT_EQ(a.ShiftedRight(shift), expected.Value()) << shift;
        if (!b.IsZero()) {
            // The quotient at the same scale is a·2^(32N) floored over b. It is checked only when
            // it fits, since a tiny b overflows the limbs.
            mpz_mul_2exp(expected.get(), exact_a.get(), 32 * N);
            mpz_fdiv_q(expected.get(), expected.get(), exact_b.get());
            if (expected.Fits()) {
                EXPECT_EQ(a / b, expected.Value());
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
}

} // namespace
