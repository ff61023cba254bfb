#include "results/result_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

#include "support/test_files.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::filesIn;
using testing::ScratchDir;
using testing::writeFile;

TEST(ResultWriter, TheFinalNameChangesOnlyWhenPublished) {
    ScratchDir dir;
    const std::string path = writeFile(dir.file("r.csv"), "earlier");
    {
        ResultWriter file;
        ASSERT_TRUE(file.open(path));
        file.write("new text");
        EXPECT_EQ(readFile(path), "earlier");
        ASSERT_TRUE(file.close());
        EXPECT_EQ(readFile(path), "earlier");
        EXPECT_EQ(filesIn(dir).size(), 2u);  // the earlier file and the temporary one
        ASSERT_TRUE(file.publish());
    }
    EXPECT_EQ(readFile(path), "new text");
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"r.csv"});
    // Created with the mode a plain create would give, not the temporary 0600.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IRUSR, 0u);
    EXPECT_EQ(info.st_mode & 0777, static_cast<unsigned>(0666 & ~::umask(022)) & 0777);
}

TEST(ResultWriter, AFileNeverPublishedLeavesNothingBehind) {
    ScratchDir dir;
    const std::string path = writeFile(dir.file("r.csv"), "earlier");
    {
        ResultWriter file;
        ASSERT_TRUE(file.open(path));
        file.write("half a result");
    }
    {
        ResultWriter file;
        ASSERT_TRUE(file.open(path));
        ASSERT_TRUE(file.close());
        file.discard();
        EXPECT_FALSE(file.publish());
    }
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"r.csv"});
    EXPECT_EQ(readFile(path), "earlier");
}

TEST(ResultWriter, OpenFailuresSayWhy) {
    ScratchDir dir;
    fs::create_directory(dir.file("folder.csv"));
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {dir.file("folder.csv"), "Is a directory"},
        {dir.file("missing/r.csv"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        ResultWriter file;
        EXPECT_FALSE(file.open(c.path));
        EXPECT_EQ(file.error(), c.reason);
    }
}

// A write that fails part-way (here the file-size limit, as a full disk
// would) is kept and reported by close; the file is never published.
TEST(ResultWriter, AFailedWriteIsReportedAndNeverPublished) {
    ScratchDir dir;
    const std::string path = dir.file("r.csv");
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Through the buffer, and gathered from where the text is (cut off
    // within a piece: the rest of it is not written).
    const std::string line(100, 'x');
    const std::vector<std::string_view> pieces(100, line);
    for (const bool gathered : {false, true}) {
        ResultWriter file(1024);
        ASSERT_TRUE(file.open(path));
        if (gathered) {
            file.writePieces(pieces);
        } else {
            for (int i = 0; i < 100; ++i) file.write(line);
        }
        const bool closed = file.close();
        EXPECT_FALSE(closed) << gathered;
        EXPECT_EQ(file.error(), "File too large") << gathered;
        EXPECT_FALSE(file.publish());
        file.discard();
        EXPECT_TRUE(filesIn(dir).empty());
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
}

// Pieces written straight from memory land in order after what the buffer
// holds, however many there are (more than one system call takes).
TEST(ResultWriter, GatheredPiecesFollowTheBufferedText) {
    ScratchDir dir;
    const std::string path = dir.file("r.csv");
    std::vector<std::string> texts;
    for (int i = 0; i < 2048; ++i) texts.push_back(std::string(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26)));
    texts.emplace_back();  // the last pieces empty, as for an empty record, and alone in a system call
    texts.emplace_back();
    const std::vector<std::string_view> pieces(texts.begin(), texts.end());
    std::string expected = "head,";
    for (const std::string& text : texts) expected += text;
    expected += "tail\n";
    ResultWriter file(64);
    ASSERT_TRUE(file.open(path));
    file.write("head,");
    file.writePieces(pieces);
    file.write("tail\n");
    ASSERT_TRUE(file.close()) << file.error();
    ASSERT_TRUE(file.publish());
    EXPECT_EQ(readFile(path), expected);
}

// After a write that took part of a gathered write, it goes on past the
// pieces written whole (and empty pieces right after them), partway into
// the next.
TEST(ResultWriter, AGatheredWriteResumesWhereTheWriteStopped) {
    constexpr std::size_t kHuge = std::size_t{1} << 62;
    const struct {
        const char* name;
        std::vector<std::size_t> lengths;
        std::size_t written;
        GatheredResume expected;
    } cases[] = {
        {"nothing written", {3, 4, 5}, 0, {0, 0}},
        {"into the first piece", {3, 4, 5}, 2, {0, 2}},
        {"the first piece exactly", {3, 4, 5}, 3, {1, 0}},
        {"into the second piece", {3, 4, 5}, 5, {1, 2}},
        {"to the last byte but one", {3, 4, 5}, 11, {2, 4}},
        {"everything", {3, 4, 5}, 12, {3, 0}},
        {"empty pieces before anything written", {0, 0, 3}, 0, {2, 0}},
        {"empty pieces after a piece written whole", {3, 0, 0, 4}, 3, {3, 0}},
        {"past empty pieces into the next", {3, 0, 4}, 4, {2, 1}},
        {"one byte of a single piece", {1}, 1, {1, 0}},
        {"no pieces", {}, 0, {0, 0}},
        {"pieces larger than any one write", {kHuge, kHuge, 7}, kHuge + 5, {1, 5}},
        {"after pieces larger than any one write", {kHuge, kHuge, 7}, 2 * kHuge + 6, {2, 6}},
    };
    for (const auto& c : cases) {
        std::vector<::iovec> pieces;
        for (const std::size_t length : c.lengths) pieces.push_back({nullptr, length});
        const GatheredResume resume = resumeGathered(pieces, c.written);
        EXPECT_EQ(resume.whole, c.expected.whole) << c.name;
        EXPECT_EQ(resume.into, c.expected.into) << c.name;
    }
}

// A device or pipe is written as it is only at a path the user named
// (--genes /dev/stdout); at a name the program chose, a link to one is
// replaced like any file. A disk is never written, named or not.
TEST(ResultWriter, ADeviceIsWrittenInPlaceOnlyWhenTheUserNamedIt) {
    ScratchDir dir;
    fs::create_symlink("/dev/null", dir.file("chosen.csv"));
    {
        ResultWriter file;
        ASSERT_TRUE(file.open(dir.file("chosen.csv")));
        EXPECT_TRUE(file.staged());
        file.write("new");
        ASSERT_TRUE(file.close());
        ASSERT_TRUE(file.publish()) << file.error();
    }
    EXPECT_FALSE(fs::is_symlink(dir.file("chosen.csv")));
    EXPECT_EQ(readFile(dir.file("chosen.csv")), "new");

    fs::create_symlink("/dev/null", dir.file("named.csv"));
    {
        ResultWriter file;
        ASSERT_TRUE(file.open(dir.file("named.csv"), true));
        EXPECT_FALSE(file.staged());
        file.write("gone");
        EXPECT_TRUE(file.close());
    }
    EXPECT_TRUE(fs::is_symlink(dir.file("named.csv")));

    // An unattached loop device: nothing is lost if a write reached it.
    if (::mknod(dir.file("disk").c_str(), S_IFBLK | 0600, makedev(7, 250)) != 0) {
        GTEST_SKIP() << "cannot make a block device node here";
    }
    fs::create_symlink(dir.file("disk"), dir.file("genes.tsv"));
    for (const bool named : {true, false}) {
        ResultWriter file;
        const bool opened = file.open(dir.file("genes.tsv"), named);
        EXPECT_EQ(opened, !named) << named;
        if (named) {
            EXPECT_EQ(file.error(), "is a block device: results are never written onto a disk");
        } else {
            EXPECT_TRUE(file.staged());
        }
    }
}

}  // namespace
}  // namespace quorvane
