#include "run/input_figures.h"

namespace quorvane {

namespace {

void note(InputFigures::Kind& kind, std::string_view name) {
    if (kind.records++ == 0) kind.first = name;
}

std::string countOf(std::uint64_t records) {
    return std::to_string(records) + (records == 1 ? " record" : " records");
}

}  // namespace

void InputFigures::addRecord(std::string_view name, std::uint64_t length, const DroppedLetters& dropped,
                             bool internalStop) {
    ++records;
    letters += length;
    codons += length / 3;
    droppedLetters += dropped.total;
    // A protein sequence has a tenth or more of its letters from E, F, I,
    // L, P and Q; a DNA sequence has none.
    if (dropped.proteinLetters > 0 && 10 * dropped.proteinLetters >= length + dropped.total) {
        note(protein, name);
    } else if (dropped.total > 0) {
        note(droppedInside, name);
    }
    if (length % 3 != 0) note(notWholeCodons, name);
    if (internalStop) note(internalStops, name);
}

void InputFigures::add(const InputFigures& later) {
    records += later.records;
    codons += later.codons;
    letters += later.letters;
    droppedLetters += later.droppedLetters;
    for (auto [kind, laterKind] : {std::pair{&protein, &later.protein}, std::pair{&droppedInside, &later.droppedInside},
                                   std::pair{&notWholeCodons, &later.notWholeCodons},
                                   std::pair{&internalStops, &later.internalStops}}) {
        if (kind->records == 0) kind->first = laterKind->first;
        kind->records += laterKind->records;
    }
}

std::vector<std::string> InputFigures::warnings(std::string_view side) const {
    std::vector<std::string> lines;
    const std::string where = std::string(side) + " " + label;
    if (protein.records > 0 && !likelyProtein()) {
        lines.push_back(where + ": " + countOf(protein.records) + (protein.records == 1 ? " looks" : " look") +
                        " like protein, not DNA, the first " + protein.first);
    }
    if (droppedInside.records > 0) {
        lines.push_back(where + ": letters that are not nucleotide codes (gaps, X and others, " +
                        std::to_string(droppedLetters) + " in all) dropped from " + countOf(droppedInside.records) +
                        ", the first " + droppedInside.first);
    }
    if (notWholeCodons.records > 0) {
        lines.push_back(where + ": " + countOf(notWholeCodons.records) +
                        " with a length that is not a multiple of three, the first " + notWholeCodons.first);
    }
    if (internalStops.records > 0) {
        lines.push_back(where + ": " + countOf(internalStops.records) +
                        " with a stop codon before the last codon, the first " + internalStops.first);
    }
    return lines;
}

}  // namespace quorvane
