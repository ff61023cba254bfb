#include "results/result_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "results/result_writer.h"
#include "support/test_files.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::filesIn;
using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;

// A complete file for `path`, staged under its temporary name.
StagedFile staged(const std::string& path, const std::string& text) {
    ResultWriter file;
    EXPECT_TRUE(file.open(path)) << file.error();
    file.write(text);
    EXPECT_TRUE(file.close()) << file.error();
    return file.release();
}

TEST(ResultSet, PutsEveryFileInPlaceAndTheEarlierOnesGo) {
    ScratchDir dir;
    writeFile(dir.file("a.csv"), "earlier a");
    ResultSet set;
    set.add(staged(dir.file("a.csv"), "new a"));
    set.add(staged(dir.file("b.csv"), "new b"));
    EXPECT_EQ(readFile(dir.file("a.csv")), "earlier a");
    EXPECT_EQ(filesIn(dir).size(), 3u);  // the earlier file and two temporary ones
    int pauses = 0;
    std::string failedPath;
    std::string error;
    ASSERT_TRUE(set.publish(failedPath, error, [&] { ++pauses; })) << error;
    EXPECT_EQ(pauses, 1);  // between the two renames
    EXPECT_EQ(readFile(dir.file("a.csv")), "new a");
    EXPECT_EQ(readFile(dir.file("b.csv")), "new b");
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"a.csv", "b.csv"}));
    EXPECT_EQ(set.placed(), (std::vector<std::string>{dir.file("a.csv"), dir.file("b.csv")}));
}

// The third file cannot be put in place (a folder stands at its name): the
// two before it give way to the earlier file and the free name again, and
// nothing new is left.
TEST(ResultSet, ARenameThatFailsUndoesTheOnesBefore) {
    ScratchDir dir;
    writeFile(dir.file("a.csv"), "earlier a");
    writeFile(dir.file("gone.csv"), "earlier, not written this time");
    {
        ResultSet set;
        set.add(staged(dir.file("a.csv"), "new a"));
        set.add(staged(dir.file("b.csv"), "new b"));
        set.removeEarlier(dir.file("gone.csv"));
        set.add(staged(dir.file("c.csv"), "new c"));
        fs::create_directory(dir.file("c.csv"));  // made while the run wrote
        std::string failedPath;
        std::string error;
        EXPECT_FALSE(set.publish(failedPath, error));
        EXPECT_EQ(failedPath, dir.file("c.csv"));
        EXPECT_EQ(error, "Is a directory");
        EXPECT_TRUE(set.placed().empty());
        EXPECT_TRUE(set.removed().empty());
    }
    EXPECT_EQ(readFile(dir.file("a.csv")), "earlier a");
    EXPECT_EQ(readFile(dir.file("gone.csv")), "earlier, not written this time");
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"a.csv", "c.csv", "gone.csv"}));
}

// A name the run meant to write but did not: the earlier file there goes
// with the set, and the set says so; a free name stays free.
TEST(ResultSet, AnEarlierFileNotWrittenThisTimeIsRemovedWithTheSet) {
    ScratchDir dir;
    writeFile(dir.file("listing.csv"), "earlier listing");
    ResultSet set;
    set.add(staged(dir.file("a.csv"), "new a"));
    set.removeEarlier(dir.file("listing.csv"));
    set.removeEarlier(dir.file("never.csv"));
    std::string failedPath;
    std::string error;
    ASSERT_TRUE(set.publish(failedPath, error)) << error;
    EXPECT_EQ(set.removed(), std::vector<std::string>{dir.file("listing.csv")});
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"a.csv"});
}

// Sets gathered into one (a batch's genomes) go in place together, and a
// set never put in place leaves nothing behind.
TEST(ResultSet, AppendedSetsAndUnpublishedSets) {
    ScratchDir dir;
    {
        ResultSet first;
        first.add(staged(dir.file("a.csv"), "a"));
        ResultSet second;
        second.add(staged(dir.file("b.csv"), "b"));
        first.append(std::move(second));
        EXPECT_EQ(first.paths(), (std::vector<std::string>{dir.file("a.csv"), dir.file("b.csv")}));
        EXPECT_EQ(filesIn(dir).size(), 2u);
    }
    EXPECT_TRUE(filesIn(dir).empty());
}

// Whatever stands at a name the program chose is replaced, never written
// through: a link to a pipe (which would block the run) or to another file.
TEST(ResultSet, LinksAtTheNamesAreReplaced) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    writeFile(dir.file("precious"), "keep");
    fs::create_symlink(dir.file("pipe"), dir.file("a.csv"));
    fs::create_symlink(dir.file("precious"), dir.file("b.csv"));
    ResultSet set;
    set.add(staged(dir.file("a.csv"), "new a"));
    set.add(staged(dir.file("b.csv"), "new b"));
    std::string failedPath;
    std::string error;
    ASSERT_TRUE(set.publish(failedPath, error)) << error;
    EXPECT_FALSE(fs::is_symlink(dir.file("a.csv")));
    EXPECT_EQ(readFile(dir.file("a.csv")), "new a");
    EXPECT_EQ(readFile(dir.file("b.csv")), "new b");
    EXPECT_EQ(readFile(dir.file("precious")), "keep");
    EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
}

}  // namespace
}  // namespace quorvane
