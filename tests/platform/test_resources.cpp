#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;
using engine::Resources;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("sudoku-assets-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "levels" / "Easy");
        fs::create_directories(root_ / "stickers" / "Pack1" / "nested");
        std::ofstream(root_ / "levels" / "Easy" / "Level_0.json") << "{\"level\":0}";
        std::ofstream(root_ / "notes.txt") << "plain";
        for (const char* name : {"b.json", "a.json", "c.png"}) std::ofstream(root_ / "stickers" / "Pack1" / name) << name;
        previous_ = Resources::Root();
        Resources::SetRoot(root_.string());
    }
    void TearDown() override {
        Resources::SetRoot(previous_);
        fs::remove_all(root_);
    }
    fs::path root_;
    std::string previous_;
};

}  // namespace

TEST_F(ResourcesTest, ReadsByResourcePathWithOrWithoutExtension) {
    EXPECT_EQ(Resources::ReadText("levels/Easy/Level_0.json"), "{\"level\":0}");
    EXPECT_EQ(Resources::ReadText("levels/Easy/Level_0"), "{\"level\":0}");
    EXPECT_EQ(Resources::ReadText("notes"), "plain");
    EXPECT_EQ(Resources::RequirePath("notes.txt"), (root_ / "notes.txt").string());
    EXPECT_EQ(Resources::ListFolder("stickers/Pack1"), (std::vector<std::string>{"a.json", "b.json", "c.png"}));
    EXPECT_TRUE(Resources::ListFolder("stickers/None").empty());
}

TEST_F(ResourcesTest, MissingAssetIsNamed) {
    engine::LogCapture log;
    EXPECT_FALSE(Resources::ReadText("levels/Easy/Level_99"));
    EXPECT_TRUE(log.ContainsError("levels/Easy/Level_99"));
    try {
        Resources::RequireText("fonts/Missing.ttf");
        FAIL() << "no exception";
    } catch (const engine::MissingAsset& e) {
        EXPECT_EQ(e.Asset(), "fonts/Missing.ttf");
        EXPECT_NE(std::string(e.what()).find("fonts/Missing.ttf"), std::string::npos);
    }
    EXPECT_THROW(Resources::RequirePath("levels"), engine::MissingAsset);  // a folder is not a file
    // Resource paths cannot leave the assets folder.
    std::ofstream(root_.parent_path() / ("outside-" + std::to_string(getpid()))) << "secret";
    EXPECT_FALSE(Resources::ReadText("../outside-" + std::to_string(getpid())));
    fs::remove(root_.parent_path() / ("outside-" + std::to_string(getpid())));
}

TEST(ResourcesDefault, ShippedAssetsAreFound) {
    // The test program sits in the build folder; with SUDOKU_ASSETS unset the source tree's assets
    // are the fallback, so either way the shipped settings file is there.
    EXPECT_TRUE(Resources::Exists("settings.json")) << Resources::Root();
}

TEST_F(ResourcesTest, AnOversizedFileIsRefusedBeforeItIsRead) {
    // Sparse files: a gigabyte of size costs no disk, and reading it would cost seconds and memory.
    for (std::uintmax_t size : {Resources::kMaxTextBytes + 1, std::uintmax_t{1} << 30}) {
        fs::path big = root_ / "levels" / "Easy" / "Level_1.json";
        { std::ofstream(big) << "{"; }
        fs::resize_file(big, size);
        engine::LogCapture log;
        EXPECT_FALSE(Resources::ReadText("levels/Easy/Level_1")) << size;
        EXPECT_TRUE(log.ContainsError("too large")) << size;
    }
    // At the limit it is still read.
    fs::path edge = root_ / "notes.txt";
    fs::resize_file(edge, Resources::kMaxTextBytes);
    auto text = Resources::ReadText("notes");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), Resources::kMaxTextBytes);
    EXPECT_EQ(text->substr(0, 5), "plain");
}
