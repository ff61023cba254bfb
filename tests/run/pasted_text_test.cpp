#include "run/pasted_text.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_files.h"

namespace quorvane {
namespace {

using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;

TEST(PastedText, KindFollowsAnyGreaterThanSignAndLineFeedsBecomeCrLf) {
    struct Case {
        std::string text;
        std::string extension;
        std::string written;
    };
    const Case cases[] = {
        {"ACGT\nGG", "txt", "ACGT\r\nGG"},
        {"AC>GT", "fas", "AC>GT"},
        {">a\r\nGCN\r\n", "fas", ">a\r\r\nGCN\r\r\n"},
        {" ", "txt", " "},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::string extension = "unchanged";
        std::string error;
        const auto path = savePastedText(c.text, dir.path(), "/paste_reference_file", extension, error);
        ASSERT_TRUE(path.has_value()) << error;
        EXPECT_EQ(*path, dir.path() + "/paste_reference_file." + c.extension);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(readFile(*path), c.written);
    }
}

TEST(PastedText, ReplacesAFileButNeverFollowsALinkPlantedAtTheName) {
    ScratchDir dir;
    std::string extension;
    std::string error;
    writeFile(dir.file("paste_Sequence_file.txt"), "old contents that are longer");
    auto path = savePastedText("AAA", dir.path(), "/paste_Sequence_file", extension, error);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(readFile(*path), "AAA");

    const std::string target = dir.file("precious");
    writeFile(target, "keep me");
    std::filesystem::remove(*path);
    std::filesystem::create_symlink(target, *path);
    path = savePastedText("AAA", dir.path(), "/paste_Sequence_file", extension, error);
    EXPECT_FALSE(path.has_value());
    EXPECT_EQ(readFile(target), "keep me");
}

}  // namespace
}  // namespace quorvane
