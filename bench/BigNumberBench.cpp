// The big-number formatter against snprintf over the same values. Two baselines: "%.3f" of the raw
// value (which writes every integer digit, up to 300 of them) and "%.3f" of the mantissa the
// formatter writes (value / 1000^k), the closer measure of the same work.

#include "board/BigNumberText.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int VALUE_COUNT = 1024;

// Values spread evenly in magnitude over 1 .. 1e300, from a fixed seed.
const std::vector<double>& Values() {
    static const std::vector<double> values = [] {
        std::mt19937_64 rng(12345);
        std::uniform_real_distribution<double> exponent(0.0, 300.0);
        std::vector<double> v(VALUE_COUNT);
        for (double& x : v) x = std::pow(10.0, exponent(rng));
        return v;
    }();
    return values;
}

const std::vector<double>& Mantissas() {
    static const std::vector<double> mantissas = [] {
        std::vector<double> m;
        m.reserve(VALUE_COUNT);
        for (double x : Values()) {
            const int e = static_cast<int>(std::log10(x));
            m.push_back(e < 3 ? x : x / std::pow(10.0, 3 * (e / 3)));
        }
        return m;
    }();
    return mantissas;
}

void BM_FormatBigNumber(benchmark::State& state) {
    const auto& values = Values();
    std::size_t i = 0;
    for (auto _ : state) {
        std::string text = anvil::FormatBigNumber(values[i]);
        benchmark::DoNotOptimize(text);
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatBigNumber);

void BM_SnprintfRawValue(benchmark::State& state) {
    const auto& values = Values();
    std::size_t i = 0;
    char buf[400];
    for (auto _ : state) {
        const int n = std::snprintf(buf, sizeof buf, "%.3f", values[i]);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfRawValue);

void BM_SnprintfMantissa(benchmark::State& state) {
    const auto& mantissas = Mantissas();
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        const int n = std::snprintf(buf, sizeof buf, "%.3f", mantissas[i]);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
        i = (i + 1) % mantissas.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfMantissa);

}  // namespace
