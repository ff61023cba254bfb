// Number formatting: a double as "%f" text (six decimals), the form of every
// number in the result files. The C library's snprintf and std::to_chars in
// fixed notation, and the formatter of the result files.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sample_data.h"
#include "results/number_format.h"
#include "stats/codon_score.h"

namespace {

using quorvane::bench::sampleData;

// The numbers a run writes: CAI and RCA of the sample genes, and the per-codon
// weights (w and RCA values, and their logarithms) of the reference set.
const std::vector<double>& values() {
    static const std::vector<double> list = [] {
        const auto& data = sampleData();
        std::vector<double> v;
        for (const auto& s : data.querySequences) {
            const quorvane::ScorePair pair = quorvane::scoreSequence(data.model.logW, data.model.logRca, s);
            v.push_back(pair.cai);
            v.push_back(pair.rca);
        }
        for (int i = 0; i < quorvane::kCodonCount; ++i) {
            v.push_back(data.model.logW[i]);
            v.push_back(std::exp(data.model.logW[i]));
            v.push_back(data.model.logRca[i]);
            v.push_back(std::exp(data.model.logRca[i]));
            v.push_back(data.model.codonFreq[i]);
        }
        return v;
    }();
    return list;
}

template <typename Format>
void formatAll(benchmark::State& state, Format format) {
    const std::vector<double>& list = values();
    std::string text;
    text.reserve(list.size() * 16);
    for (auto _ : state) {
        text.clear();
        char buffer[400];
        for (const double value : list) {
            text.append(buffer, format(value, buffer));
            text.push_back(',');
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Format_Snprintf(benchmark::State& state) {
    formatAll(state, [](double value, char* out) {
        const int n = std::snprintf(out, 400, "%f", value);
        return static_cast<std::size_t>(n);
    });
}

void BM_Format_ToChars(benchmark::State& state) {
    formatAll(state, [](double value, char* out) {
        const auto result = std::to_chars(out, out + 400, value, std::chars_format::fixed, 6);
        return static_cast<std::size_t>(result.ptr - out);
    });
}

void BM_Format_Fixed6(benchmark::State& state) {
    formatAll(state, [](double value, char* out) { return quorvane::formatFixed6(value, out); });
}

}  // namespace

BENCHMARK(BM_Format_Snprintf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Format_ToChars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Format_Fixed6)->Unit(benchmark::kMicrosecond);
