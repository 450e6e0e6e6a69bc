// The level pack gives back every level file byte for byte, by the same resource paths, and keeps
// a file of any other shape as it is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/LevelPack.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;
using engine::LevelPack;
using engine::Resources;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A few real level files of every difficulty, and two that are not boards the pack knows.
std::vector<std::pair<std::string, std::string>> Sample() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* mode : {"Easy", "Medium", "Hard", "Expert"})
        for (int level : {0, 1, 799}) {
            std::string name = std::string(mode) + "/Level_" + std::to_string(level);
            files.emplace_back(name, Slurp(fs::path(SUDOKU_ASSETS) / "levels" / (name + ".json")));
        }
    std::string noted = files[0].second;
    noted.replace(noted.find("[false"), 6, "[true");  // a note set: not the compact shape
    files.emplace_back("Easy/Noted", noted);
    files.emplace_back("Easy/Odd", "{\"blocks\":[]}\n");
    return files;
}

}  // namespace

TEST(LevelPack, EveryFileComesBackExactlyAndLevelsAreSmall) {
    auto files = Sample();
    std::string pack = LevelPack::Build(files);
    EXPECT_EQ(LevelPack::CompactCount(files), files.size() - 2);
    // The two odd files are kept whole; a level takes a few dozen bytes instead of eight kilobytes.
    std::size_t kept = files[files.size() - 1].second.size() + files[files.size() - 2].second.size();
    EXPECT_LT(pack.size(), kept + 12 * 80);
    auto read = LevelPack::Parse(pack);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Size(), files.size());
    for (auto& [name, text] : files) EXPECT_EQ(read->Read(name), text) << name;
    EXPECT_FALSE(read->Read("Easy/Level_2"));
    EXPECT_EQ(read->List("Hard"), (std::vector<std::string>{"Level_0.json", "Level_1.json", "Level_799.json"}));
}

TEST(LevelPack, ADamagedPackIsRefused) {
    std::string pack = LevelPack::Build(Sample());
    EXPECT_FALSE(LevelPack::Parse("not a pack"));
    EXPECT_FALSE(LevelPack::Parse(pack.substr(0, pack.size() - 3))) << "cut short";
    std::string wrongLength = LevelPack::Build({{"Easy/Level_0", Sample()[0].second}});
    wrongLength[12 + 1 + 12 + 1] = 7;  // the board's length byte
    EXPECT_FALSE(LevelPack::Parse(wrongLength));
}

TEST(LevelPack, ResourcesReadLevelsFromThePackWhereNoFileIs) {
    fs::path root = fs::temp_directory_path() / ("sudoku-pack-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "levels" / "Easy");
    auto files = Sample();
    std::ofstream(root / "levels.pack", std::ios::binary) << LevelPack::Build(files);
    // A file on disk wins over the pack.
    std::ofstream(root / "levels" / "Easy" / "Level_1.json") << "{\"own\":1}";
    std::string previous = Resources::Root();
    Resources::SetRoot(root.string());
    EXPECT_EQ(Resources::ReadText("levels/Easy/Level_0"), files[0].second);
    EXPECT_EQ(Resources::ReadText("levels/Expert/Level_799.json"), files[11].second);
    EXPECT_EQ(Resources::ReadText("levels/Easy/Level_1"), "{\"own\":1}");
    EXPECT_TRUE(Resources::Exists("levels/Medium/Level_1"));
    EXPECT_EQ(Resources::ListFolder("levels/Hard").size(), 3u);
    {
        engine::LogCapture log;
        EXPECT_FALSE(Resources::ReadText("levels/Easy/Level_5"));
        EXPECT_TRUE(log.ContainsError("levels/Easy/Level_5"));
        EXPECT_FALSE(Resources::ReadText("levels/../levels.pack"));
    }
    // Another root, another pack: nothing of the first is kept.
    fs::path other = root / "other";
    fs::create_directories(other);
    Resources::SetRoot(other.string());
    EXPECT_FALSE(Resources::Exists("levels/Easy/Level_0"));
    Resources::SetRoot(previous);
    fs::remove_all(root);
}
