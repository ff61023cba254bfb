// The reference tallies, both weight tables and both scores over any text,
// each checked to the last bit against the naive forms, which walk the text
// codon by codon through the naive expansion. The input is the reference
// text, then "|" and query sequences separated by "|". The reference text is
// also handed to the tally in pieces, which must not change a bit. The
// genetic code is one of NCBI's tables, chosen from a digest of the input.

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "stats/cai.h"
#include "fuzz_support.h"
#include "naive/naive_rules.h"
#include "stats/codon.h"
#include "stats/codon_score.h"
#include "stats/genetic_code.h"
#include "stats/rca.h"
#include "stats/reference_tally.h"

namespace {

using namespace quorvane;

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

template <typename Table>
bool sameBits(const Table& a, const Table& b) {
    return std::memcmp(&a, &b, sizeof(Table)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane::fuzz;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t bar = input.find('|');
    const std::string_view reference = input.substr(0, bar);
    std::uint64_t choice = digest(input);
    const GeneticCode& code = geneticCodes()[(choice >> 40) % geneticCodes().size()];

    // The tallies, whole and in pieces; the naive walk over the whole text,
    // and over the pieces as a record list, which it joins.
    AnalysisModel wanted;
    wanted.records.push_back({"", std::string(reference)});
    naive::tallyReferenceSet(wanted, code);
    ReferenceTally whole(code);
    whole.add(reference);
    AnalysisModel model;
    whole.finish(model);
    ReferenceTally pieces(code);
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
    naive::tallyReferenceSet(listed, code);
    for (const AnalysisModel* m : {&model, &split, &listed}) {
        QUORVANE_FUZZ_CHECK(m->codonCount == wanted.codonCount, "codonCount");
        QUORVANE_FUZZ_CHECK(sameBits(m->codonFreq, wanted.codonFreq), "codonFreq");
        QUORVANE_FUZZ_CHECK(sameBits(m->baseFreq, wanted.baseFreq), "baseFreq");
    }

    // Both weight tables.
    computeLogW(model, code);
    QUORVANE_FUZZ_CHECK(sameBits(model.logW, naive::logWeights(model.codonFreq, code)), "logW");
    computeRcaWeights(model);
    QUORVANE_FUZZ_CHECK(sameBits(model.logRca, naive::logRcaWeights(model)), "logRca");

    // Both scores of every query, one at a time and as a pair.
    std::string_view rest = bar == std::string_view::npos ? std::string_view() : input.substr(bar + 1);
    while (bar != std::string_view::npos) {
        const std::size_t next = rest.find('|');
        const std::string_view query = rest.substr(0, next);
        const double cai = naive::caiScore(model, query, code);
        const double rca = naive::rcaScore(model, query, code);
        QUORVANE_FUZZ_CHECK(sameBits(codonTableScore(model.logW, query, code), cai), "codonTableScore with logW");
        QUORVANE_FUZZ_CHECK(sameBits(codonTableScore(model.logRca, query, code), rca), "codonTableScore with logRca");
        const ScorePair pair = scoreSequence(model.logW, model.logRca, query, code);
        QUORVANE_FUZZ_CHECK(sameBits(pair.cai, cai) && sameBits(pair.rca, rca), "scoreSequence");
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next + 1);
    }
    return 0;
}
