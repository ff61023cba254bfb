// Reading: raw bytes from a file (plain and gzip), the nucleotide filter, and
// whole FASTA records through FastaReader. Throughput is in bytes of FASTA
// text (decompressed bytes for gzip input).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "readers/byte_source.h"
#include "readers/fasta_reader.h"
#include "readers/nucleotide_filter.h"
#include "sample_data.h"

namespace {

using quorvane::bench::sampleData;

void readBytes(benchmark::State& state, const std::string& path) {
    const std::size_t block = 1u << 18;
    const auto buffer = std::make_unique<char[]>(block);
    std::uint64_t total = 0;
    for (auto _ : state) {
        quorvane::ByteSource source;
        if (source.open(path) != quorvane::ByteSource::OpenStatus::Opened) {
            state.SkipWithError("cannot open sample file");
            return;
        }
        std::size_t got = 0;
        while ((got = source.read(buffer.get(), block)) != 0) total += got;
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

void BM_ByteSource_Plain(benchmark::State& state) { readBytes(state, sampleData().queryPlainPath); }
void BM_ByteSource_Gzip(benchmark::State& state) { readBytes(state, sampleData().queryGzipPath); }

void readFasta(benchmark::State& state, const std::string& path) {
    std::string name;
    std::string sequence;
    sequence.reserve(1u << 20);
    std::int64_t records = 0;
    for (auto _ : state) {
        quorvane::ByteSource source;
        if (source.open(path) != quorvane::ByteSource::OpenStatus::Opened) {
            state.SkipWithError("cannot open sample file");
            return;
        }
        quorvane::FastaReader reader(source);
        for (;;) {
            sequence.clear();
            const quorvane::ReadStatus status = reader.next(name, sequence);
            if (status != quorvane::ReadStatus::Record) break;
            benchmark::DoNotOptimize(sequence.data());
            ++records;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sampleData().queryFastaBytes));
    state.SetItemsProcessed(records);
}

void BM_FastaReader_Plain(benchmark::State& state) { readFasta(state, sampleData().queryPlainPath); }
void BM_FastaReader_Gzip(benchmark::State& state) { readFasta(state, sampleData().queryGzipPath); }

// The per-byte filter that every sequence line passes through.
void BM_NucleotideFilter(benchmark::State& state) {
    const auto& sequences = sampleData().querySequences;
    std::string joined;
    for (const auto& s : sequences) joined += s;
    std::string out(joined.size(), '\0');
    for (auto _ : state) {
        const std::size_t kept = quorvane::kNucleotideFilter.apply(joined.data(), joined.size(), out.data());
        benchmark::DoNotOptimize(kept);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

}  // namespace

BENCHMARK(BM_ByteSource_Plain)->Unit(benchmark::kMillisecond);
// gzip files are inflated on a second thread: time by the clock, not by the
// CPU time of the reading thread.
BENCHMARK(BM_ByteSource_Gzip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FastaReader_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastaReader_Gzip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NucleotideFilter)->Unit(benchmark::kMillisecond);
