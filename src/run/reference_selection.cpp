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

std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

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

    static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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
    const auto digits = [&] { return name.run(std::string_view::npos, NameReader::isDigit) > 0; };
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
        (void)name.run(3, NameReader::isLetter);
        const std::size_t slash = name.position();
        if (name.word("/")) {
            (void)name.oneOf("ls");
            if (digits()) {
                (void)name.run(2, NameReader::isLetter);
            } else {
                name.moveTo(slash);
            }
        }
    }
    const std::size_t type = name.position();
    if (!(name.spaces() && name.word("type") && name.spaces() &&
          name.run(2, [](char c) { return NameReader::isLetter(c) || NameReader::isDigit(c); }) > 0)) {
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
    while (at < word.size() && NameReader::isDigit(word[at])) ++at;
    return at == word.size();
}

// A gene symbol rpl*, rps* or rpm*: ^rp[lsm][A-Z][0-9]?$, as written.
bool isRibosomalGeneSymbol(std::string_view gene) {
    if (gene.size() < 4 || gene.size() > 5 || !gene.starts_with("rp")) return false;
    if (gene[2] != 'l' && gene[2] != 's' && gene[2] != 'm') return false;
    if (gene[3] < 'A' || gene[3] > 'Z') return false;
    return gene.size() == 4 || NameReader::isDigit(gene[4]);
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

// Calls take(key, value) for every "[key=value]" of `text`, in order: what
// the pattern \[([A-Za-z_]+)=([^\]]*)\] finds searched from the start and
// on after each match (a key of letters and '_', a value up to the first ']').
template <typename Take>
void forEachBracketedField(std::string_view text, Take&& take) {
    const auto keyLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    for (std::size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', open + 1)) {
        std::size_t equals = open + 1;
        while (equals < text.size() && keyLetter(text[equals])) ++equals;
        if (equals == open + 1 || equals == text.size() || text[equals] != '=') continue;
        const std::size_t close = text.find(']', equals + 1);
        if (close == std::string_view::npos) continue;
        take(text.substr(open + 1, equals - open - 1), text.substr(equals + 1, close - equals - 1));
        open = close;  // the search goes on after the match
    }
}

// Whether `text` is `word` (lower case) in any case.
bool isWordIgnoringCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (NameReader::lower(text[k]) != word[k]) return false;
    }
    return true;
}

// Whether `text` holds `word` (lower case) in any case.
bool holdsIgnoringCase(std::string_view text, std::string_view word) {
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        if (isWordIgnoringCase(text.substr(at, word.size()), word)) return true;
    }
    return false;
}

// The gene symbol, product and pseudo flag of a header as readHeaderAnnotation
// reads them, as views into the header, for the forms that need no copy: no
// qualifier (="...") and no bare /pseudo; bracketed fields, or else a
// description without bracketed notes and without the word "pseudo".
// Nothing for the other forms.
struct AnnotationViews {
    std::string_view gene;
    std::string_view product;
    bool pseudo = false;
};

std::optional<AnnotationViews> readAnnotationViews(std::string_view header) {
    if (header.starts_with('>')) header.remove_prefix(1);
    if (header.find("=\"") != std::string_view::npos || header.find("/pseudo") != std::string_view::npos) {
        return std::nullopt;
    }
    AnnotationViews views;
    bool structured = false;
    forEachBracketedField(header, [&](std::string_view key, std::string_view value) {
        if (isWordIgnoringCase(key, "gene")) {
            structured = true;
            views.gene = value;
        } else if (isWordIgnoringCase(key, "protein") || isWordIgnoringCase(key, "product")) {
            structured = true;
            views.product = value;
        } else if (isWordIgnoringCase(key, "pseudo")) {
            structured = true;
            views.pseudo = !isWordIgnoringCase(value, "false");
        }
    });
    if (!structured) {
        if (header.find('[') != std::string_view::npos) return std::nullopt;  // notes to blank out
        const std::size_t nameEnd = header.find_first_of(" \t");
        std::string_view rest = nameEnd == std::string_view::npos ? std::string_view() : trimmed(header.substr(nameEnd));
        const std::size_t firstEnd = rest.find_first_of(" \t");
        if (firstEnd != std::string_view::npos && isGeneSymbol(rest.substr(0, firstEnd))) {
            views.gene = rest.substr(0, firstEnd);
            rest = trimmed(rest.substr(firstEnd));
        }
        if (holdsIgnoringCase(rest, "pseudo")) return std::nullopt;
        views.product = rest;
    }
    views.product = trimmed(views.product.substr(0, views.product.find(';')));
    views.gene = trimmed(views.gene);
    return views;
}

}  // namespace

HeaderAnnotation readHeaderAnnotation(std::string_view header) {
    if (header.starts_with('>')) header.remove_prefix(1);
    const std::string text(header);
    HeaderAnnotation annotation;
    bool structured = false;
    const auto take = [&](std::string_view keyText, std::string_view valueText) {
        const std::string key = lowerCase(std::string(keyText));
        const std::string value(valueText);
        if (key == "gene") {
            structured = true;
            annotation.gene = value;
        } else if (key == "protein" || key == "product") {
            structured = true;
            annotation.product = value;
        } else if (key == "pseudo") {
            structured = true;
            annotation.pseudo = lowerCase(value) != "false";
        }
    };

    // Each pattern is tried only where the text holds the characters it
    // cannot match without: a regex search tries every position, and most
    // headers hold none of them.
    const bool brackets = text.find('[') != std::string::npos;
    forEachBracketedField(text, take);
    if (text.find("=\"") != std::string::npos) {
        static const std::regex qualifier(R"((?:^|[\s/;])([A-Za-z_]+)=\"([^\"]*)\")");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), qualifier); it != std::sregex_iterator(); ++it) {
            take((*it)[1].str(), (*it)[2].str());
        }
    }
    static const std::regex barePseudo(R"((?:^|\s)/pseudo(?:gene)?(?:\s|$))");
    if (text.find("/pseudo") != std::string::npos && std::regex_search(text, barePseudo)) annotation.pseudo = true;

    if (!structured) {
        // The description after the record's name, bracketed notes
        // ("[Escherichia coli]") removed.
        static const std::regex notes(R"(\[[^\]]*\])");
        std::string description = brackets ? std::regex_replace(text, notes, " ") : text;
        const std::size_t nameEnd = description.find_first_of(" \t");
        description = nameEnd == std::string::npos ? std::string() : description.substr(nameEnd);
        std::string_view rest = trimmed(description);
        const std::size_t firstEnd = rest.find_first_of(" \t");
        if (firstEnd != std::string_view::npos && isGeneSymbol(rest.substr(0, firstEnd))) {
            annotation.gene = std::string(rest.substr(0, firstEnd));
            rest = trimmed(rest.substr(firstEnd));
        }
        annotation.product = std::string(rest);
        static const std::regex pseudoWord(R"(\bpseudo(?:gene)?\b)", kIgnoreCase);
        if (lowerCase(annotation.product).find("pseudo") != std::string::npos &&
            std::regex_search(annotation.product, pseudoWord)) {
            annotation.pseudo = true;
        }
    }
    annotation.product = std::string(trimmed(std::string_view(annotation.product).substr(
        0, std::min(annotation.product.size(), annotation.product.find(';')))));
    annotation.gene = std::string(trimmed(annotation.gene));
    return annotation;
}

bool namesRibosomalProtein(std::string_view header) {
    if (const std::optional<AnnotationViews> views = readAnnotationViews(header)) {
        if (views->pseudo) return false;
        return views->product.empty() ? isRibosomalGeneSymbol(views->gene) : namesRibosomalProteinOnly(views->product);
    }
    const HeaderAnnotation annotation = readHeaderAnnotation(header);
    if (annotation.pseudo) return false;
    return annotation.product.empty() ? isRibosomalGeneSymbol(annotation.gene)
                                      : namesRibosomalProteinOnly(annotation.product);
}

HeaderKind classifyHeader(std::string_view header) {
    const HeaderAnnotation annotation = readHeaderAnnotation(header);
    if (annotation.pseudo) return HeaderKind::Other;
    if (!annotation.product.empty()) {
        if (namesRibosomalProteinOnly(annotation.product)) return HeaderKind::RibosomalProtein;
        if (matches(annotation.product, elongationFactorProduct())) return HeaderKind::ElongationFactor;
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
        tally.finish(model);
        computeLogW(model, code);
        computeRcaWeights(model);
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
