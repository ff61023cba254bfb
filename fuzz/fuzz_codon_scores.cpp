// The reference tallies, both weight tables and both scores over any text,
// each checked to the last bit against a plain restatement that walks the
// text codon by codon with expandCodon. The input is the reference text, then
// "|" and query sequences separated by "|". The reference text is also
// handed to the tally in pieces, which must not change a bit.

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cai/cai.h"
#include "cai/synonymous_families.h"
#include "fuzz_support.h"
#include "stats/codon.h"
#include "stats/codon_score.h"
#include "stats/rca.h"
#include "stats/reference_tally.h"

namespace {

using namespace quorvane;

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

template <typename Table>
bool sameBits(const Table& a, const Table& b) {
    return std::memcmp(&a, &b, sizeof(Table)) == 0;
}

// The walk over the joined reference text, one codon text at a time.
AnalysisModel plainTally(std::string_view text) {
    AnalysisModel model;
    std::int64_t counted = 0;
    std::vector<std::string> expansion;
    for (std::size_t p = 0; p + 3 <= text.size(); p += 3) {
        const std::string_view codon = text.substr(p, 3);
        if (!isExcludedCodonText(codon)) ++counted;
        if (!expandCodon(codon, expansion)) continue;
        const double share = 1.0 / static_cast<double>(expansion.size());
        for (const std::string& e : expansion) model.codonFreq[codonToIndex(e)] += share;
        for (const std::string& e : expansion) {
            if (isExcludedCodonText(e)) continue;
            for (int position = 0; position < 3; ++position) {
                model.baseFreq[std::string_view("ACGT").find(e[position])][position] += share;
            }
        }
    }
    model.codonCount = counted;
    const double pseudocount = 1.0 / static_cast<double>(counted);
    for (double& f : model.codonFreq) f += pseudocount;
    for (auto& row : model.baseFreq) {
        for (double& f : row) f += pseudocount;
    }
    return model;
}

// exp(S / C): C starts at the number of whole triplets and loses one per
// excluded expansion; S sums the table over the other expansions.
double plainScore(const CodonTable& table, std::string_view sequence) {
    std::int64_t c = static_cast<std::int64_t>(sequence.size() / 3);
    double s = 0.0;
    std::vector<std::string> expansion;
    for (std::size_t p = 0; p + 3 <= sequence.size(); p += 3) {
        if (!expandCodon(sequence.substr(p, 3), expansion)) continue;
        for (const std::string& e : expansion) {
            if (isExcludedCodonText(e)) {
                --c;
            } else {
                s += table[codonToIndex(e)];
            }
        }
    }
    return std::exp(s / static_cast<double>(c));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane::fuzz;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t bar = input.find('|');
    const std::string_view reference = input.substr(0, bar);
    std::uint64_t choice = digest(input);

    // The tallies, whole and in pieces, and as a record list.
    const AnalysisModel wanted = plainTally(reference);
    ReferenceTally whole;
    whole.add(reference);
    AnalysisModel model;
    whole.finish(model);
    ReferenceTally pieces;
    AnalysisModel listed;
    for (std::size_t p = 0; p < reference.size();) {
        const std::size_t n = std::min<std::size_t>(reference.size() - p, choice % 7);
        pieces.add(reference.substr(p, n));
        listed.records.push_back({"", std::string(reference.substr(p, n))});
        p += n;
        choice = choice * 6364136223846793005ull + 1442695040888963407ull;
        choice ^= choice >> 31;
    }
    AnalysisModel split;
    pieces.finish(split);
    tallyReferenceSet(listed);
    for (const AnalysisModel* m : {&model, &split, &listed}) {
        QUORVANE_FUZZ_CHECK(m->codonCount == wanted.codonCount, "codonCount");
        QUORVANE_FUZZ_CHECK(sameBits(m->codonFreq, wanted.codonFreq), "codonFreq");
        QUORVANE_FUZZ_CHECK(sameBits(m->baseFreq, wanted.baseFreq), "baseFreq");
    }

    // log(w): ln(freq / largest of the family), 1.0 for ATG and TGG.
    computeLogW(model);
    for (const SynonymousFamily& family : synonymousFamilies) {
        double largest = 0.0;
        for (const CodonIndex c : family.members()) {
            if (model.codonFreq[c] > largest) largest = model.codonFreq[c];
        }
        for (const CodonIndex c : family.members()) {
            QUORVANE_FUZZ_CHECK(sameBits(model.logW[c], std::log(model.codonFreq[c] / largest)), "logW");
        }
    }
    QUORVANE_FUZZ_CHECK(model.logW[kCodonAtg] == 1.0 && model.logW[kCodonTgg] == 1.0, "fixed logW entries");

    // log(RCAxyz): ln(t / d x (N + 1)^2), t passed through single precision.
    computeRcaWeights(model);
    const double factor = static_cast<double>(model.codonCount + 1) * static_cast<double>(model.codonCount + 1);
    for (CodonIndex i = 0; i < kCodonCount; ++i) {
        const double d = model.baseFreq[i % 4][2] * model.baseFreq[(i / 4) % 4][1] * model.baseFreq[i / 16][0];
        const double t = static_cast<double>(static_cast<float>(model.codonFreq[i]));
        QUORVANE_FUZZ_CHECK(sameBits(model.logRca[i], std::log(t / d * factor)), "logRca");
    }

    // Both scores of every query, one at a time and as a pair.
    std::string_view rest = bar == std::string_view::npos ? std::string_view() : input.substr(bar + 1);
    while (bar != std::string_view::npos) {
        const std::size_t next = rest.find('|');
        const std::string_view query = rest.substr(0, next);
        const double cai = plainScore(model.logW, query);
        const double rca = plainScore(model.logRca, query);
        QUORVANE_FUZZ_CHECK(sameBits(caiScore(model, std::string(query)), cai), "caiScore");
        QUORVANE_FUZZ_CHECK(sameBits(rcaScore(model, std::string(query)), rca), "rcaScore");
        const ScorePair pair = scoreSequence(model.logW, model.logRca, query);
        QUORVANE_FUZZ_CHECK(sameBits(pair.cai, cai) && sameBits(pair.rca, rca), "scoreSequence");
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next + 1);
    }
    return 0;
}
