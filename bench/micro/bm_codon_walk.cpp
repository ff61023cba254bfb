// The codon walk that tallies a reference set: codon, base and count tallies
// over every sequence. Throughput is in sequence letters.
#include <benchmark/benchmark.h>

#include "stats/analysis_model.h"
#include "sample_data.h"
#include "stats/reference_tally.h"

namespace {

using quorvane::bench::sampleData;

// The whole E. coli gene set walked as if it were a reference set.
void BM_ReferenceTally_Genome(benchmark::State& state) {
    const auto& data = sampleData();
    for (auto _ : state) {
        quorvane::ReferenceTally tally;
        for (const auto& s : data.querySequences) tally.add(s);
        benchmark::DoNotOptimize(tally.codonCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.queryLetters));
}

// The same walk fed in pieces of 70 letters (one FASTA line each), so that the
// reading frame runs on across calls.
void BM_ReferenceTally_Lines(benchmark::State& state) {
    const auto& data = sampleData();
    for (auto _ : state) {
        quorvane::ReferenceTally tally;
        for (const auto& s : data.querySequences) {
            for (std::size_t p = 0; p < s.size(); p += 70) tally.add(std::string_view(s).substr(p, 70));
        }
        benchmark::DoNotOptimize(tally.codonCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.queryLetters));
}

// Tallies plus the pseudocount step that writes them into a model.
void BM_ReferenceTally_Finish(benchmark::State& state) {
    const auto& data = sampleData();
    std::uint64_t letters = 0;
    for (const auto& s : data.referenceSequences) letters += s.size();
    for (auto _ : state) {
        quorvane::ReferenceTally tally;
        for (const auto& s : data.referenceSequences) tally.add(s);
        quorvane::AnalysisModel model;
        tally.finish(model);
        benchmark::DoNotOptimize(model.codonFreq.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * letters));
}

}  // namespace

BENCHMARK(BM_ReferenceTally_Genome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceTally_Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceTally_Finish)->Unit(benchmark::kMicrosecond);
