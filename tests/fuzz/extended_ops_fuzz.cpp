// The extended real against the x87 unit: any two 80-bit patterns (denormals, infinities,
// not-a-numbers and the encodings the hardware refuses among them) through every operation and
// comparison, any double and 32-bit integer through the conversions, and the value's decimal
// digits; every result must have the hardware's bits.
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

#include "check.h"
#include "x87_differential.h"

namespace {
Extended AnyExtended(FuzzedDataProvider& data) {
    const auto sign_exponent = data.ConsumeIntegral<std::uint16_t>();
    return Extended::FromBits(sign_exponent, data.ConsumeIntegral<std::uint64_t>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const Extended a = AnyExtended(data), b = AnyExtended(data);
    const auto double_bits = data.ConsumeIntegral<std::uint64_t>();
    const auto integer = data.ConsumeIntegral<std::int32_t>();
    for (const std::string& difference :
         {x87::Disagreement(a, b), x87::ConversionDisagreement(double_bits, integer),
          x87::DigitsDisagreement(a)})
        FUZZ_CHECK(difference.empty(), "%s", difference.c_str());
    return 0;
}
