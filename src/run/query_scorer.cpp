#include "run/query_scorer.h"

#include "results/gene_table.h"
#include "results/score_writer.h"
#include "stats/codon_counting.h"

namespace quorvane {

void QueryScorer::ScoredBatch::clear() {
    tails.clear();
    tailEnds.clear();
    geneRows.clear();
    figures = InputFigures();
    names.clear();
    compositions.clear();
    scores.clear();
    growth.clear();
}

QueryScorer::QueryScorer(const AnalysisModel& model, const GeneticCode& code, RunHost& host,
                         const QueryOutputs& outputs, std::size_t slots)
    : code_(code),
      host_(host),
      outputs_(outputs),
      scorer_(model.logW, model.logRca, code),
      composer_(code.aminoAcids()),
      observe_(host.observesGenes()),
      scored_(slots) {}

void QueryScorer::describe(const RecordBatch& batch, std::size_t i, const ScoredRecord& record,
                           ScoredBatch& out) const {
    const std::string_view name = geneName(batch.name(i), batch.firstRecord + i + 1, out.nameBuffer);
    out.figures.addRecord(name, record.length, batch.dropped[i], hasInternalStop(record.counts, record.lastCodon, code_));
    const bool writeGenes = outputs_.genes != nullptr;
    if (!writeGenes && !observe_) return;
    const GeneComposition composition =
        composer_.compose(record.counts.plain, record.length / 3, record.counts.ambiguous);
    if (writeGenes) {
        appendGeneRow(out.geneRows, {name, batch.name(i), record.length, batch.dropped[i].total, &composition,
                                     record.scores, record.scoreTail});
    }
    if (!observe_) return;
    out.names.emplace_back(name);
    out.compositions.push_back(composition);
    out.scores.push_back(record.scores);
}

void QueryScorer::tallyGrowth(std::string_view sequence, std::string_view header, const CodonCounts& counts,
                              CodonIndex lastCodon, bool pairsCounted, GrowthTally& tally, CodonPairCounts& pairs) const {
    if (pairsCounted && counts.ambiguous == 0) {
        tally.addCountedGene(counts.plain, plainCodonIndex(sequence.data()), lastCodon,
                             isHighlyExpressed(header, outputs_.growthGenes));
        return;
    }
    if (pairsCounted) uncountCodonPairs(sequence, pairs);
    tally.addFiltered();
}

void QueryScorer::work(const RecordBatch& batch) {
    ScoredBatch& out = scored_[batch.slot];
    out.clear();
    if (outputs_.growth != nullptr && !out.growthPairs) out.growthPairs = std::make_unique<CodonPairCounts>();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (batch.isPart(i)) {  // added up in file order by `finish`
            out.tailEnds.push_back(out.tails.size());
            continue;
        }
        const std::string_view sequence = batch.sequence(i);
        CodonCounts counts;
        // A record that may count for the growth statistics has its codon
        // pairs counted as it is scored (taken back if a codon is not plain).
        const bool growthPairs =
            outputs_.growth != nullptr && countsForGrowth(sequence.size(), 0, batch.dropped[i].total);
        const ScorePair pair = growthPairs ? scorer_.score(sequence, counts, *out.growthPairs)
                                           : scorer_.score(sequence, counts);
        const std::size_t used = out.tails.size();
        out.tails.resize(used + kScoreRowTailMaxLength);
        out.tails.resize(used + formatScoreRowTail(pair, out.tails.data() + used));
        out.tailEnds.push_back(out.tails.size());
        const CodonIndex lastCodon = lastWholeCodon(sequence);
        if (outputs_.growth != nullptr) {
            tallyGrowth(sequence, batch.name(i), counts, lastCodon, growthPairs, out.growth, *out.growthPairs);
        }
        describe(batch, i, {sequence.size(), counts, lastCodon, pair, std::string_view(out.tails).substr(used)}, out);
    }
    if (outputs_.growth != nullptr) out.growth.addInnerPairs(*out.growthPairs);
}

void QueryScorer::tellHost(const ScoredBatch& out) {
    for (std::size_t k = 0; k < out.names.size(); ++k) host_.geneScored({out.names[k], out.compositions[k], out.scores[k]});
}

void QueryScorer::addPart(const RecordBatch& batch, std::size_t i) {
    const std::string_view sequence = batch.sequence(i);
    scorer_.add(parts_.sums, sequence, parts_.counts);
    parts_.length += sequence.size();
    if (sequence.size() >= 3) parts_.lastCodon = lastWholeCodon(sequence);
    if (outputs_.keptRecords != nullptr) parts_.letters += sequence;
    if (outputs_.growth != nullptr) parts_.growth.addPiece(sequence);
    if (i + 1 == batch.size() && batch.lastContinues) return;
    // The record ends here, as the batch's first: its row goes before the
    // rows of the batch's other records.
    const ScorePair pair = parts_.sums.scores();
    partTail_.resize(kScoreRowTailMaxLength);
    partTail_.resize(formatScoreRowTail(pair, partTail_.data()));
    if (outputs_.scores != nullptr) rowPieces_.push_back(partTail_);
    partOut_.clear();
    describe(batch, i, {parts_.length, parts_.counts, parts_.lastCodon, pair, partTail_}, partOut_);
    outputs_.figures->add(partOut_.figures);
    if (outputs_.genes != nullptr) outputs_.genes->write(partOut_.geneRows);
    tellHost(partOut_);
    if (outputs_.keptRecords != nullptr) {
        outputs_.keptRecords->push_back({std::string(batch.name(i)), std::move(parts_.letters)});
    }
    if (outputs_.growth != nullptr) {
        // The reader's dropped letters of the last part cover the record.
        if (countsForGrowth(parts_.length, parts_.counts.ambiguous, batch.dropped[i].total)) {
            parts_.growth.endGene(parts_.counts.plain, isHighlyExpressed(batch.name(i), outputs_.growthGenes));
            outputs_.growth->append(parts_.growth);
        } else {
            outputs_.growth->addFiltered();
        }
    }
    // The next record in parts starts afresh, in the growth tally's room.
    GrowthTally growth = std::move(parts_.growth);
    growth.clear();
    parts_ = RecordInParts();
    parts_.growth = std::move(growth);
}

bool QueryScorer::finish(const RecordBatch& batch) {
    const ScoredBatch& out = scored_[batch.slot];
    ResultWriter* const scores = outputs_.scores;
    std::size_t tailBegin = 0;
    rowPieces_.clear();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const std::string_view sequence = batch.sequence(i);
        if (scores != nullptr) rowPieces_.push_back(sequence);
        if (batch.isPart(i)) {
            tailBegin = out.tailEnds[i];
            addPart(batch, i);
            continue;
        }
        if (scores != nullptr) rowPieces_.push_back(std::string_view(out.tails).substr(tailBegin, out.tailEnds[i] - tailBegin));
        tailBegin = out.tailEnds[i];
        if (outputs_.keptRecords != nullptr) outputs_.keptRecords->push_back({std::string(batch.name(i)), std::string(sequence)});
    }
    // A record in parts can only end as the batch's first, and was told of
    // in addPart: the batch's whole records follow it.
    tellHost(out);
    if (scores != nullptr) scores->writePieces(rowPieces_);
    if (outputs_.genes != nullptr) outputs_.genes->write(out.geneRows);
    outputs_.figures->add(out.figures);
    if (outputs_.growth != nullptr) outputs_.growth->append(out.growth);
    *outputs_.recordsScored += batch.recordsEnded();
    return (scores == nullptr || !scores->failed()) && (outputs_.genes == nullptr || !outputs_.genes->failed());
}

}  // namespace quorvane
