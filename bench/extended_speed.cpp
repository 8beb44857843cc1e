// The software extended real against the x87 hardware it reproduces: time per operation on
// normal operands of mixed sizes, and of the correctly rounded functions.
//
//   cmake -S . -B build-speed -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON
//   cmake --build build-speed --target extended_speed && build-speed/extended_speed
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "extended.h"
#include "trigonometry.h"
#include "x87_differential.h"

namespace {
// Each operand table holds this many values, and the loops index it modulo kCount, so long runs
// cycle through the same values.
constexpr std::size_t kCount = 1024;

// Normal values from 2^-20 to 2^20, either sign; the arguments of the functions within +-4.
const std::vector<Extended>& Operands(bool function_arguments = false) {
    // Exponents run from 0x3FFF - span to 0x3FFF + span - 1, so span 20 gives magnitudes from
    // 2^-20 to just below 2^20, and span 2 gives magnitudes from 0.25 to just below 4. Bit 15 sets
    // the sign, and the forced top significand bit keeps every value normal.
    static const auto make = [](int span) {
        // A fixed seed gives the same operands on every run, so timings of separate runs use
        // identical inputs.
        std::mt19937_64 random(7);
        std::vector<Extended> values;
        for (std::size_t i = 0; i < kCount; ++i) {
            const auto exponent = static_cast<std::uint16_t>(0x3FFF - span + random() % (2 * span));
            values.push_back(
                Extended::FromBits(static_cast<std::uint16_t>(exponent | (random() % 2) << 15),
                                   random() | std::uint64_t{1} << 63));
        }
        return values;
    };
    // Both tables are built once, on the first call, and shared by every benchmark.
    static const std::vector<Extended> wide = make(20), narrow = make(2);
    return function_arguments ? narrow : wide;
}

template <typename Operation> void Software(benchmark::State& state, Operation operation) {
    const std::vector<Extended>& values = Operands();
    std::size_t i = 0;
    for (auto _ : state) {
        // Each step pairs a value with its neighbour, wrapping at the table's end, and
        // DoNotOptimize keeps the result from being discarded.
        benchmark::DoNotOptimize(operation(values[i % kCount], values[(i + 1) % kCount]));
        ++i;
    }
}

template <typename Operation> void Hardware(benchmark::State& state, Operation operation) {
    std::vector<long double> values;
    // The hardware side times the same operands, converted once to long double before the timed
    // loop.
    for (const Extended x : Operands()) values.push_back(x87::ToHardware(x));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(operation(values[i % kCount], values[(i + 1) % kCount]));
        ++i;
    }
}

// Functions take one argument per step from the narrow table.
void Function(benchmark::State& state, Extended (*function)(Extended)) {
    const std::vector<Extended>& values = Operands(true);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(function(values[i++ % kCount]));
}
} // namespace

// Each operation is registered once for software and once for hardware under the same name after
// the slash, so the pair can be compared.
BENCHMARK_CAPTURE(Software, add, [](Extended a, Extended b) { return a + b; });
BENCHMARK_CAPTURE(Hardware, add, [](long double a, long double b) { return a + b; });
BENCHMARK_CAPTURE(Software, multiply, [](Extended a, Extended b) { return a * b; });
BENCHMARK_CAPTURE(Hardware, multiply, [](long double a, long double b) { return a * b; });
BENCHMARK_CAPTURE(Software, divide, [](Extended a, Extended b) { return a / b; });
BENCHMARK_CAPTURE(Hardware, divide, [](long double a, long double b) { return a / b; });
// The absolute value keeps the square root's argument non-negative, since operands come with
// either sign.
BENCHMARK_CAPTURE(Software, sqrt, [](Extended a, Extended) { return Sqrt(Abs(a)); });
BENCHMARK_CAPTURE(Hardware, sqrt,
                  [](long double a, long double) { return std::sqrt(std::fabs(a)); });
BENCHMARK_CAPTURE(Software, compare, [](Extended a, Extended b) { return a < b; });
BENCHMARK_CAPTURE(Hardware, compare, [](long double a, long double b) { return a < b; });
BENCHMARK_CAPTURE(Software, to_double, [](Extended a, Extended) { return a.ToDouble(); });
BENCHMARK_CAPTURE(Hardware, to_double,
                  [](long double a, long double) { return static_cast<double>(a); });
BENCHMARK_CAPTURE(Function, sin, Sin);
BENCHMARK_CAPTURE(Function, cos, Cos);
BENCHMARK_CAPTURE(Function, arctan, ArcTan);

BENCHMARK_MAIN();
