#include "run/reference_selection.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <regex>

#include "stats/cai.h"
#include "stats/codon_score.h"
#include "stats/rca.h"
#include "stats/reference_tally.h"

namespace quorvane {

namespace {

constexpr auto kIgnoreCase = std::regex::ECMAScript | std::regex::icase;

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isKeyLetter(char c) { return isLetter(c) || c == '_'; }
bool isWordLetter(char c) { return isKeyLetter(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// White space as regular expressions' \s has it in the C locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool matches(const std::string& text, const std::regex& pattern) { return std::regex_match(text, pattern); }

// Reads a product name left to right, letters in either case, as the
// pattern of a ribosomal protein's name below states it.
class NameReader {
public:
    explicit NameReader(std::string_view text) : text_(text) {}

    [[nodiscard]] bool atEnd() const { return at_ == text_.size(); }
    // One or more white-space characters (those of \s: space, \t, \n, \v,
    // \f, \r); none: false, and nothing read.
    bool spaces() {
        const std::size_t start = at_;
        while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
        return at_ > start;
    }
    void optionalSpaces() { (void)spaces(); }
    // `word` (lower case) in any case.
    bool word(std::string_view word) {
        if (text_.size() - at_ < word.size()) return false;
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (lower(text_[at_ + k]) != word[k]) return false;
        }
        at_ += word.size();
        return true;
    }
    // One character of `set` (lower case), in any case.
    bool oneOf(std::string_view set) {
        if (atEnd() || set.find(lower(text_[at_])) == std::string_view::npos) return false;
        ++at_;
        return true;
    }
    // Up to `most` characters that `take` accepts; how many.
    template <typename Take>
    std::size_t run(std::size_t most, Take take) {
        std::size_t count = 0;
        while (count < most && at_ < text_.size() && take(text_[at_])) {
            ++at_;
            ++count;
        }
        return count;
    }
    [[nodiscard]] std::size_t position() const { return at_; }
    void moveTo(std::size_t position) { at_ = position; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// A product that names a ribosomal protein and nothing more, in any case:
//   ^((\d+S|large|small|mitochondrial|chloroplastic|plastid)\s+){0,2}
//   (acidic\s+)?(subunit\s+)?ribosomal\s+(subunit\s+)?protein\s+
//   ([ube]?[LS]\d+[A-Z]{0,3}(/[LS]?\d+[A-Z]{0,2})?|P[0-2][AB]?)
//   (\s+type\s+[A-Z0-9]{1,2})?(\s*,\s*(mitochondrial|chloroplastic|plastid|apicoplast))?$
// Read left to right without going back: the words of each part differ from
// those of the parts after it, so taking a part whenever it is there is the
// only way the whole can match.
bool namesRibosomalProteinOnly(std::string_view product) {
    NameReader name(product);
    const auto digits = [&] { return name.run(std::string_view::npos, isDigit) > 0; };
    for (int words = 0; words < 2; ++words) {
        const std::size_t start = name.position();
        const bool prefix = (digits() && name.oneOf("s")) ||
                            (name.moveTo(start), name.word("large") || name.word("small") ||
                                                     name.word("mitochondrial") || name.word("chloroplastic") ||
                                                     name.word("plastid"));
        if (!prefix || !name.spaces()) {
            name.moveTo(start);
            break;
        }
    }
    const auto optionalWord = [&](std::string_view word) {
        const std::size_t start = name.position();
        if (!(name.word(word) && name.spaces())) name.moveTo(start);
    };
    optionalWord("acidic");
    optionalWord("subunit");
    if (!(name.word("ribosomal") && name.spaces())) return false;
    optionalWord("subunit");
    if (!(name.word("protein") && name.spaces())) return false;
    if (name.word("p")) {
        if (!name.oneOf("012")) return false;
        (void)name.oneOf("ab");
    } else {
        (void)name.oneOf("ube");
        if (!name.oneOf("ls") || !digits()) return false;
        (void)name.run(3, isLetter);
        const std::size_t slash = name.position();
        if (name.word("/")) {
            (void)name.oneOf("ls");
            if (digits()) {
                (void)name.run(2, isLetter);
            } else {
                name.moveTo(slash);
            }
        }
    }
    const std::size_t type = name.position();
    if (!(name.spaces() && name.word("type") && name.spaces() &&
          name.run(2, [](char c) { return isLetter(c) || isDigit(c); }) > 0)) {
        name.moveTo(type);
    }
    const std::size_t comma = name.position();
    name.optionalSpaces();
    if (name.word(",")) {
        name.optionalSpaces();
        if (!(name.word("mitochondrial") || name.word("chloroplastic") || name.word("plastid") ||
              name.word("apicoplast"))) {
            return false;
        }
    } else {
        name.moveTo(comma);
    }
    return name.atEnd();
}

// A gene symbol as a description may start with one: ^[a-z]{3}[A-Z]?[0-9]*$.
bool isGeneSymbol(std::string_view word) {
    if (word.size() < 3) return false;
    for (std::size_t k = 0; k < 3; ++k) {
        if (word[k] < 'a' || word[k] > 'z') return false;
    }
    std::size_t at = 3;
    if (at < word.size() && word[at] >= 'A' && word[at] <= 'Z') ++at;
    while (at < word.size() && isDigit(word[at])) ++at;
    return at == word.size();
}

// A gene symbol rpl*, rps* or rpm*: ^rp[lsm][A-Z][0-9]?$, as written.
bool isRibosomalGeneSymbol(std::string_view gene) {
    if (gene.size() < 4 || gene.size() > 5 || !gene.starts_with("rp")) return false;
    if (gene[2] != 'l' && gene[2] != 's' && gene[2] != 'm') return false;
    if (gene[3] < 'A' || gene[3] > 'Z') return false;
    return gene.size() == 4 || isDigit(gene[4]);
}

const std::regex& elongationFactorProduct() {
    static const std::regex pattern(
        R"(^(?:(?:translation(?:al)?|protein\s+chain)\s+)?elongation\s+factor\s+(?:EF-?)?(?:Tu|Ts|G))"
        R"((?:\s*-?\s*(?:[12]|[AB]))?(?:\s*,\s*(?:GTP-binding|mitochondrial|chloroplastic))?$|^EF-(?:Tu|Ts|G)$)",
        kIgnoreCase);
    return pattern;
}

const std::regex& elongationFactorGene() {
    static const std::regex pattern(R"(^(?:tuf[AB]?|tsf|fusA[0-9]?)$)");
    return pattern;
}


// `text` starts with `word` (lower case), in any case.
bool startsWithInAnyCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(text[i]) != word[i]) return false;
    }
    return true;
}

bool containsInAnyCase(std::string_view text, std::string_view word) {
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (startsWithInAnyCase(text.substr(i), word)) return true;
    }
    return false;
}

bool equalInAnyCase(std::string_view text, std::string_view word) {
    return text.size() == word.size() && startsWithInAnyCase(text, word);
}

// The run of key letters ([A-Za-z_]) at `at`.
std::string_view keyAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isKeyLetter(text[end])) ++end;
    return text.substr(at, end - at);
}

// Calls take(key, value) for each "[key=value]" of `text`, in order: a key of
// key letters, a value up to the next ']'.
template <class Take>
void forEachBracketField(std::string_view text, Take&& take) {
    for (std::size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
        const std::string_view key = keyAt(text, at + 1);
        const std::size_t equals = at + 1 + key.size();
        if (key.empty() || equals >= text.size() || text[equals] != '=') continue;
        const std::size_t close = text.find(']', equals + 1);
        if (close == std::string_view::npos) return;  // no field can close after this
        take(key, text.substr(equals + 1, close - equals - 1));
        at = close;
    }
}

// Calls take(key, value) for each key="value" of `text` that starts the text
// or follows white space, '/' or ';', in order.
template <class Take>
void forEachQuotedQualifier(std::string_view text, Take&& take) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t keyBegin = at;
        if (at > 0 || !isKeyLetter(text[0])) {
            const char before = text[at];
            if (!isSpace(before) && before != '/' && before != ';') {
                ++at;
                continue;
            }
            keyBegin = at + 1;
        }
        const std::string_view key = keyAt(text, keyBegin);
        const std::size_t equals = keyBegin + key.size();
        if (key.empty() || equals + 1 >= text.size() || text[equals] != '=' || text[equals + 1] != '"') {
            ++at;
            continue;
        }
        const std::size_t close = text.find('"', equals + 2);
        if (close == std::string_view::npos) return;
        take(key, text.substr(equals + 2, close - equals - 2));
        at = close + 1;
    }
}

// A transl_except written as GenBank's flat files have it, without quotes
// (/transl_except=(pos:1..3,aa:Sec)): its value, up to white space or the
// end; one in brackets or quotes is read with those fields.
template <class Take>
void forEachBareTranslExcept(std::string_view text, Take&& take) {
    constexpr std::string_view kKey = "transl_except=";
    for (std::size_t at = text.find(kKey); at != std::string_view::npos; at = text.find(kKey, at + 1)) {
        const std::size_t value = at + kKey.size();
        if (at > 0 && isKeyLetter(text[at - 1])) continue;
        if ((value < text.size() && text[value] == '"') || (at > 0 && text[at - 1] == '[')) continue;
        std::size_t end = value;
        while (end < text.size() && !isSpace(text[end])) ++end;
        take(text.substr(value, end - value));
    }
}

bool namesSelenocysteine(std::string_view translExcept) { return containsInAnyCase(translExcept, "aa:sec"); }

// `text` with each bracketed note ("[Escherichia coli]") made one space.
std::string withoutBracketNotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', at)) {
        const std::size_t close = text.find(']', open + 1);
        if (close == std::string_view::npos) break;
        out.append(text.substr(at, open - at));
        out += ' ';
        at = close + 1;
    }
    out.append(text.substr(at));
    return out;
}

// The word "pseudo" or "pseudogene", in any case, standing alone.
bool hasPseudoWord(std::string_view text) {
    const auto wordEndsAt = [&](std::size_t at) { return at == text.size() || !isWordLetter(text[at]); };
    for (std::size_t at = 0; at + 6 <= text.size(); ++at) {
        if ((at > 0 && isWordLetter(text[at - 1])) || !startsWithInAnyCase(text.substr(at), "pseudo")) continue;
        if (wordEndsAt(at + 6)) return true;
        if (startsWithInAnyCase(text.substr(at + 6), "gene") && wordEndsAt(at + 10)) return true;
    }
    return false;
}

}  // namespace

HeaderAnnotation readHeaderAnnotation(std::string_view header) {
    if (header.starts_with('>')) header.remove_prefix(1);
    HeaderAnnotation annotation;
    bool structured = false;
    std::string_view product;
    std::string_view gene;
    const auto take = [&](std::string_view key, std::string_view value) {
        if (equalInAnyCase(key, "gene")) {
            structured = true;
            gene = value;
        } else if (equalInAnyCase(key, "protein") || equalInAnyCase(key, "product")) {
            structured = true;
            product = value;
        } else if (equalInAnyCase(key, "pseudo")) {
            structured = true;
            annotation.pseudo = !equalInAnyCase(value, "false");
        } else if (equalInAnyCase(key, "locus_tag")) {
            annotation.locusTag = trimmed(value);
        } else if (equalInAnyCase(key, "protein_id")) {
            annotation.proteinId = trimmed(value);
        } else if (equalInAnyCase(key, "transl_except")) {
            annotation.selenocysteine = annotation.selenocysteine || namesSelenocysteine(value);
        }
    };
    forEachBracketField(header, take);
    forEachQuotedQualifier(header, take);
    forEachBareTranslExcept(header, [&](std::string_view value) {
        annotation.selenocysteine = annotation.selenocysteine || namesSelenocysteine(value);
    });
    static constexpr std::string_view kBarePseudo = "/pseudo";
    for (std::size_t at = header.find(kBarePseudo); at != std::string_view::npos && !annotation.pseudo;
         at = header.find(kBarePseudo, at + 1)) {
        std::size_t end = at + kBarePseudo.size();
        if (header.substr(end).starts_with("gene")) end += 4;
        annotation.pseudo = (at == 0 || isSpace(header[at - 1])) && (end == header.size() || isSpace(header[end]));
    }

    std::string description;  // holds the product read from the description
    if (!structured) {
        // The description after the record's name, bracketed notes
        // ("[Escherichia coli]") removed.
        description = withoutBracketNotes(header);
        const std::size_t nameEnd = description.find_first_of(" \t");
        std::string_view rest =
            nameEnd == std::string::npos ? std::string_view() : trimmed(std::string_view(description).substr(nameEnd));
        const std::size_t firstEnd = rest.find_first_of(" \t");
        if (firstEnd != std::string_view::npos && isGeneSymbol(rest.substr(0, firstEnd))) {
            gene = rest.substr(0, firstEnd);
            rest = trimmed(rest.substr(firstEnd));
        }
        product = rest;
        if (hasPseudoWord(product)) annotation.pseudo = true;
    }
    annotation.product = trimmed(product.substr(0, std::min(product.size(), product.find(';'))));
    annotation.gene = trimmed(gene);
    return annotation;
}

bool namesSelenoprotein(const HeaderAnnotation& annotation) {
    if (annotation.pseudo) return false;
    if (annotation.selenocysteine) return true;
    for (const std::string_view word : {"selenoprotein", "selenopolypeptide", "selenocysteine-containing"}) {
        if (containsInAnyCase(annotation.product, word)) return true;
    }
    return annotation.gene == "fdhF" || annotation.gene == "fdnG" || annotation.gene == "fdoG";
}

namespace {

// The second name after "<ribosomal protein>/": one that names no enzyme, no
// fusion and nothing of the ribosome again.
bool isSecondNameOfTheSameProtein(std::string_view name) {
    name = trimmed(name);
    if (name.empty() || containsInAnyCase(name, "ribosom")) return false;
    for (std::size_t at = 0; at < name.size();) {
        if (!isLetter(name[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < name.size() && isLetter(name[end])) ++end;
        const std::string_view word = name.substr(at, end - at);
        if ((word.size() > 3 && startsWithInAnyCase(word.substr(word.size() - 3), "ase")) ||
            equalInAnyCase(word, "bifunctional") || equalInAnyCase(word, "fusion") ||
            equalInAnyCase(word, "domain")) {
            return false;
        }
        at = end;
    }
    return true;
}

bool namesRibosomalProduct(std::string_view product) {
    if (!containsInAnyCase(product, "ribosomal")) return false;
    if (namesRibosomalProteinOnly(product)) return true;
    for (std::size_t slash = product.find('/'); slash != std::string::npos; slash = product.find('/', slash + 1)) {
        if (namesRibosomalProteinOnly(trimmed(product.substr(0, slash)))) {
            return isSecondNameOfTheSameProtein(product.substr(slash + 1));
        }
    }
    return false;
}

bool namesElongationFactor(const std::string& product) {
    if (!containsInAnyCase(product, "elongation") && !containsInAnyCase(product, "ef-")) return false;
    return matches(product, elongationFactorProduct());
}

}  // namespace

bool namesRibosomalProtein(std::string_view header) {
    const HeaderAnnotation annotation = readHeaderAnnotation(header);
    if (annotation.pseudo) return false;
    return annotation.product.empty() ? isRibosomalGeneSymbol(annotation.gene) : namesRibosomalProduct(annotation.product);
}

HeaderKind classifyHeader(std::string_view header) {
    const HeaderAnnotation annotation = readHeaderAnnotation(header);
    if (annotation.pseudo) return HeaderKind::Other;
    if (!annotation.product.empty()) {
        if (namesRibosomalProduct(annotation.product)) return HeaderKind::RibosomalProtein;
        if (namesElongationFactor(annotation.product)) return HeaderKind::ElongationFactor;
        return HeaderKind::Other;
    }
    if (isRibosomalGeneSymbol(annotation.gene)) return HeaderKind::RibosomalProtein;
    if (matches(annotation.gene, elongationFactorGene())) return HeaderKind::ElongationFactor;
    return HeaderKind::Other;
}

AnnotationSelection annotationReference(std::span<const std::string> headers, const AnnotationOptions& options) {
    AnnotationSelection selection;
    selection.patterns = {
        "products that name a ribosomal protein and nothing more, such as \"50S ribosomal protein L2\", "
        "\"30S ribosomal subunit protein S20\", \"Large ribosomal subunit protein uL2\" or \"60S acidic "
        "ribosomal protein P0\"",
        "where a header gives no product: the gene symbols rpl*, rps* and rpm* (such as rplB)",
    };
    if (options.elongationFactors) {
        selection.patterns.push_back(
            "products that name elongation factor Tu, Ts or G, such as \"elongation factor Tu\", "
            "\"translation elongation factor EF-Ts\" or \"EF-G\"");
        selection.patterns.push_back("where a header gives no product: the gene symbols tuf, tufA, tufB, tsf, fusA");
    }
    selection.patterns.push_back(
        "read from [protein=...] and [gene=...] fields, product=\"...\" and gene=\"...\" qualifiers, or the "
        "description after the record's name; pseudo genes left out");
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const HeaderKind kind = classifyHeader(headers[i]);
        if (kind == HeaderKind::RibosomalProtein ||
            (kind == HeaderKind::ElongationFactor && options.elongationFactors)) {
            selection.records.push_back(i);
        }
    }
    return selection;
}

AnnotationSelection annotationReference(const RecordList& records, const AnnotationOptions& options) {
    std::vector<std::string> headers;
    headers.reserve(records.size());
    for (const SequenceRecord& record : records) headers.push_back(record.name);
    return annotationReference(headers, options);
}

IterativeReference iterativeReference(std::span<const std::string_view> sequences, const IterativeOptions& options,
                                      const GeneticCode& code) {
    const std::size_t n = sequences.size();
    // A fraction that is not above 0 (or not a number) asks for no share.
    const double wanted = options.fraction > 0.0 ? std::ceil(options.fraction * static_cast<double>(n)) : 0.0;
    const std::size_t share = wanted >= static_cast<double>(n) ? n : static_cast<std::size_t>(wanted);
    const std::size_t take = std::min(n, std::max(options.minimumGenes, share));

    IterativeReference result;
    std::vector<std::size_t> reference(n);
    std::iota(reference.begin(), reference.end(), std::size_t{0});
    std::vector<double> cai(n);
    std::vector<std::size_t> order(n);
    for (int round = 0; round < std::max(options.maxRounds, 1); ++round) {
        ReferenceTally tally(code);
        for (const std::size_t gene : reference) tally.add(sequences[gene]);
        AnalysisModel model;
        tally.finish(model, options.absentCodons);
        computeLogW(model, code, options.absentCodons);
        computeRcaWeights(model, options.absentCodons);
        const CodonScorer scorer(model.logW, model.logRca, code);
        for (std::size_t gene = 0; gene < n; ++gene) cai[gene] = scorer.score(sequences[gene]).cai;
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Highest first; a not-a-number (no scored codon) after every number.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (std::isnan(cai[a])) return false;
            return std::isnan(cai[b]) || cai[a] > cai[b];
        });
        std::vector<std::size_t> next(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(take));
        std::sort(next.begin(), next.end());
        result.converged = next == reference;
        result.rounds.push_back(next);
        if (result.converged) break;
        reference = std::move(next);
    }
    return result;
}

IterativeReference iterativeReference(const RecordList& records, const IterativeOptions& options,
                                      const GeneticCode& code) {
    std::vector<std::string_view> sequences;
    sequences.reserve(records.size());
    for (const SequenceRecord& record : records) sequences.push_back(record.sequence);
    return iterativeReference(sequences, options, code);
}

}  // namespace quorvane
