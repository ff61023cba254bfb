#include "readers/sequence_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "file_records.h"
#include "temp_files.h"

namespace quorvane {
namespace {

using test::Packing;

// One input read by both readers: the rules they share (line ends, the end of
// the data, the letter filter) and where they part (what a blank line or a
// ">" means). The names x and z hold no nucleotide letter, so that a header
// line read as text adds nothing.
struct BothReadersCase {
    const char* label;
    std::string input;
    test::NamedSequences fasta;
    std::vector<std::string> text;  // sequences; text records have no names
};

void PrintTo(const BothReadersCase& c, std::ostream* out) { *out << c.label; }

std::vector<BothReadersCase> bothReadersCases() {
    const test::NamedSequences xz = {{"x", "ACNR"}, {"z", "TT"}};
    const std::vector<std::string> xzText = {"ACNR", "TT"};
    return {
        {"LfLineEnds", ">x\nac\nNR\n\n>z\nTT\n", xz, xzText},
        {"CrLfLineEnds", ">x\r\nac\r\nNR\r\n\r\n>z\r\nTT\r\n", xz, xzText},
        // One CR goes with the line feed; the other stays, in a name, and is
        // dropped by the filter in sequence text. A line of one CR separates.
        {"CrCrLfLineEnds", ">x\r\r\nac\r\r\nNR\r\r\n\r\r\n>z\r\r\nTT\r\r\n", {{"x\r", "ACNR"}, {"z\r", "TT"}},
         xzText},
        {"MixedLineEnds", ">x\r\nac\nNR\r\n\n>z\nTT\r\n", xz, xzText},
        {"LastLineWithoutLineBreak", ">x\nAC\nGT", {{"x", "ACGT"}}, {"ACGT"}},
        {"EmptyFile", "", {}, {""}},
        {"OneLineBreak", "\n", {}, {""}},
        {"TwoLineBreaks", "\n\n", {}, {"", ""}},
        {"OnlyBlankLines", "\n\r\n\n", {}, {"", ""}},
        {"BlankLinesSplitTextNotFasta", ">x\nAC\n\n\r\nGT\n\n", {{"x", "ACGT"}}, {"AC", "GT", ""}},
        {"GreaterThanMeansNothingInText", ">gat\nAC\n", {{"gat", "AC"}}, {"GATAC"}},
        {"LinesBeforeFirstHeader", "ACGT\n>x\nGG\n", {{"x", "GG"}}, {"ACGTGG"}},
        {"NoHeader", "ACGT\nGGCC\n", {}, {"ACGTGGCC"}},
        {"FilterKeepsOnlyNucleotideLetters", ">x\nacgu-NX*12 t\xe2\x80\x94y\n", {{"x", "ACGTNTY"}}, {"ACGTNTY"}},
        {"FilterDropsNonAsciiAndControls", ">x\nA\xc3\xa9" "C\x80\xff\tG\x01.T\x7f\n", {{"x", "ACGT"}}, {"ACGT"}},
        {"AmbiguityCodesBothCases", ">x\nbdhvymwsrkn\nBDHVYMWSRKN\n", {{"x", "BDHVYMWSRKNBDHVYMWSRKN"}},
         {"BDHVYMWSRKNBDHVYMWSRKN"}},
    };
}

// What a reader of `format` gives for the case.
test::NamedSequences expectedRecords(const BothReadersCase& c, SequenceFormat format) {
    if (format == SequenceFormat::Fasta) return c.fasta;
    test::NamedSequences records;
    for (const std::string& sequence : c.text) records.emplace_back("", sequence);
    return records;
}

class BothReaders : public ::testing::TestWithParam<std::tuple<BothReadersCase, SequenceFormat, Packing>> {};

TEST_P(BothReaders, GiveTheRecords) {
    const auto& [c, format, packing] = GetParam();
    const test::TempDir dir;
    // The same neutral name for both packings: only the content tells gzip.
    const std::string path = test::writeInput(dir, packing, "input", c.input);
    const test::NamedSequences expected = expectedRecords(c, format);
    test::expectFileRecords(format, path, expected);
}

// Reads every record in parts of at least `limit` letters (the last part
// may be shorter) and joins them; also counts the parts.
test::NamedSequences readInParts(SequenceReader& reader, std::size_t limit, std::size_t& parts,
                                 std::vector<DroppedLetters>* dropped = nullptr) {
    test::NamedSequences got;
    std::string name;
    std::string sequence;
    for (;;) {
        const ReadStatus status = reader.next(name, sequence, limit);
        if (status == ReadStatus::Part) {
            ++parts;
            continue;
        }
        if (status != ReadStatus::Record) break;
        got.emplace_back(name, sequence);
        if (dropped != nullptr) dropped->push_back(reader.dropped());
        sequence.clear();
    }
    return got;
}

// A record handed out in parts is the same record when they are joined,
// whatever the limit, and the next record starts where it should.
TEST_P(BothReaders, GiveTheSameRecordsInParts) {
    const auto& [c, format, packing] = GetParam();
    const test::TempDir dir;
    const std::string path = test::writeInput(dir, packing, "input", c.input);
    const test::NamedSequences expected = expectedRecords(c, format);
    for (const std::size_t limit : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
        ByteSource source;
        ASSERT_EQ(source.open(path), ByteSource::OpenStatus::Opened);
        const auto reader = makeSequenceReader(format, source);
        std::size_t parts = 0;
        EXPECT_EQ(readInParts(*reader, limit, parts), expected) << limit;
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, BothReaders,
                         ::testing::Combine(::testing::ValuesIn(bothReadersCases()),
                                            ::testing::Values(SequenceFormat::Fasta, SequenceFormat::Text),
                                            ::testing::Values(Packing::Plain, Packing::Gzip)),
                         [](const auto& testInfo) {
                             return std::string(std::get<0>(testInfo.param).label) + "_" +
                                    formatName(std::get<1>(testInfo.param)) + "_" +
                                    test::packingName(std::get<2>(testInfo.param));
                         });

// The same bytes read as FASTA and as plain text.
TEST(SequenceReader, FormatChoosesTheReader) {
    const test::TempDir dir;
    const std::string path = dir.writePlain("both", "AC\n>gat\nGG\n\nTT\n");
    struct Expected {
        SequenceFormat format;
        test::NamedSequences records;
    };
    const Expected cases[] = {
        {SequenceFormat::Fasta, {{"gat", "GGTT"}}},
        {SequenceFormat::Text, {{"", "ACGATGG"}, {"", "TT"}}},
    };
    for (const Expected& c : cases) {
        ByteSource source;
        ASSERT_EQ(source.open(path), ByteSource::OpenStatus::Opened);
        const auto reader = makeSequenceReader(c.format, source);
        test::NamedSequences got;
        std::string name;
        std::string sequence;
        while (reader->next(name, sequence) == ReadStatus::Record) {
            got.emplace_back(name, sequence);
            sequence.clear();
        }
        EXPECT_EQ(got, c.records);
        EXPECT_EQ(reader->error(), "");
    }
}

// A line far longer than the reader's blocks is cut inside the line: the
// parts stay near the limit, and what the filter dropped counts for the
// whole record.
TEST(SequenceReader, LongLineComesInPartsNearTheLimit) {
    std::string line;
    for (int i = 0; i < 300000; ++i) line += i % 1000 == 0 ? "AC-" : "ACG";
    const std::string kept = [&] {
        std::string letters;
        for (const char c : line) {
            if (c != '-') letters += c;
        }
        return letters;
    }();
    const test::TempDir dir;
    for (const SequenceFormat format : {SequenceFormat::Fasta, SequenceFormat::Text}) {
        const std::string input = (format == SequenceFormat::Fasta ? ">long one\n" : "") + line + "\n" +
                                  (format == SequenceFormat::Fasta ? ">next\n" : "\n") + "GGG\n";
        ByteSource source;
        ASSERT_EQ(source.open(dir.writePlain("long", input)), ByteSource::OpenStatus::Opened);
        const auto reader = makeSequenceReader(format, source);
        std::string name;
        std::string sequence;
        std::size_t parts = 0;
        std::size_t largest = 0;
        ReadStatus status;
        while ((status = reader->next(name, sequence, 100000)) == ReadStatus::Part) {
            ++parts;
            largest = std::max(largest, sequence.size());
            sequence.clear();
        }
        ASSERT_EQ(status, ReadStatus::Record);
        EXPECT_GE(parts, 3u);
        EXPECT_LT(largest, 100000u + (1u << 18) + 1);
        EXPECT_EQ(reader->dropped().total, 300u);
        std::vector<DroppedLetters> dropped;
        std::size_t ignored = 0;
        ByteSource again;
        ASSERT_EQ(again.open(dir.path("long")), ByteSource::OpenStatus::Opened);
        const auto whole = makeSequenceReader(format, again);
        const test::NamedSequences records = readInParts(*whole, 100000, ignored, &dropped);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].first, format == SequenceFormat::Fasta ? "long one" : "");
        EXPECT_EQ(records[0].second, kept);
        EXPECT_EQ(records[1].second, "GGG");
        EXPECT_EQ(dropped[1].total, 0u);
    }
}

TEST(SniffSequenceFormat, LooksAtTheFirstByteThatIsNotWhiteSpace) {
    const test::TempDir dir;
    const struct {
        const char* input;
        SequenceFormat expected;
    } cases[] = {
        {">a\nAC\n", SequenceFormat::Fasta},
        {" \t\r\n\n\v\f>a\nAC\n", SequenceFormat::Fasta},
        {"AC\n>a\nGT\n", SequenceFormat::Text},
        {";x\n>a\n", SequenceFormat::Text},
        {"", SequenceFormat::Text},
        {"\n\n", SequenceFormat::Text},
    };
    for (const auto& c : cases) {
        for (const test::Packing packing : {test::Packing::Plain, test::Packing::Gzip}) {
            SCOPED_TRACE(c.input);
            ByteSource source;
            ASSERT_EQ(source.open(test::writeInput(dir, packing, "sniffed", c.input)), ByteSource::OpenStatus::Opened);
            EXPECT_EQ(sniffSequenceFormat(source), c.expected);
            // Nothing was consumed: the reader sees the whole input.
            std::string all;
            char buffer[64];
            for (std::size_t n; (n = source.read(buffer, sizeof buffer)) > 0;) all.append(buffer, n);
            EXPECT_EQ(all, c.input);
        }
    }
}

TEST(SequenceReader, ReportsErrorOfItsSource) {
    const test::TempDir dir;
    std::string packed = test::readBytes(dir.writeGzip("whole", ">a\nACGT\n>b\nGGCC\n"));
    packed.resize(packed.size() - 4);
    ByteSource source;
    ASSERT_EQ(source.open(dir.writePlain("cut", packed)), ByteSource::OpenStatus::Opened);
    const auto reader = makeSequenceReader(SequenceFormat::Fasta, source);
    std::string name;
    std::string sequence;
    ReadStatus status = ReadStatus::Record;
    while (status == ReadStatus::Record) status = reader->next(name, sequence);
    EXPECT_EQ(status, ReadStatus::Error);
    EXPECT_NE(reader->error(), "");
}

}  // namespace
}  // namespace quorvane
