// How the source folders may depend on each other, read from the #include lines themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(SUDOKU_ASSETS).parent_path() / "src";

struct Include {
    std::string file;  // relative to src/
    std::string header;
    bool quoted;
};

std::vector<Include> AllIncludes() {
    std::vector<Include> out;
    const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
        auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string text;
        while (std::getline(in, text)) {
            std::smatch m;
            if (std::regex_search(text, m, line))
                out.push_back({fs::relative(entry.path(), kSource).generic_string(), m[2], m[1] == "\""});
        }
    }
    return out;
}

// "board", "platform" (the core), "platform/desktop", "platform/sdl", ...
std::string FolderOf(const std::string& path) {
    auto slash = path.find('/');
    std::string top = path.substr(0, slash);
    if (top == "platform") {
        auto second = path.find('/', slash + 1);
        if (second != std::string::npos) return "platform/" + path.substr(slash + 1, second - slash - 1);
    }
    return top;
}

bool IsGameFolder(const std::string& folder) {
    return folder != "platform" && folder != "platform/desktop" && folder != "platform/sdl";
}

}  // namespace

TEST(Structure, ThirdPartyHeadersStayInTheDesktopServicesAndTheFrontEnd) {
    const std::regex thirdParty(R"(^(sqlite3|curl/|nlohmann/|SDL|httplib|sodium|libpq|postgresql|stb|cairo|fontconfig/))");
    auto includes = AllIncludes();
    ASSERT_GT(includes.size(), 100u) << "no sources found under " << kSource;
    for (const auto& inc : includes) {
        std::string folder = FolderOf(inc.file);
        if (folder == "platform/desktop" || folder == "platform/sdl") continue;
        EXPECT_FALSE(std::regex_search(inc.header, thirdParty)) << inc.file << " includes " << inc.header;
    }
}

TEST(Structure, TheCoreTheKitAndTheBoardLogicDependOnNothingAboveThem) {
    for (const auto& inc : AllIncludes()) {
        if (!inc.quoted) continue;
        std::string from = FolderOf(inc.file), to = FolderOf(inc.header);
        if (from == "platform") EXPECT_EQ(to, "platform") << inc.file << " includes " << inc.header;
        if (from == "ui") EXPECT_TRUE(to == "ui" || to == "platform") << inc.file << " includes " << inc.header;
        // The board logic is shared with the level generator, which has no engine.
        if (from == "logic") EXPECT_EQ(to, "logic") << inc.file << " includes " << inc.header;
        // Game code reaches the desktop services and the front end only through the program.
        if (IsGameFolder(from) && from != "app")
            EXPECT_TRUE(to != "platform/desktop" && to != "platform/sdl") << inc.file << " includes " << inc.header;
    }
}

namespace {

// The headers of the scene tree and the widgets, which a model never reaches.
const std::set<std::string> kScreenHeaders = {"platform/Node.h", "platform/Widgets.h", "platform/Behaviour.h",
                                              "platform/Engine.h", "platform/Input.h", "platform/Toast.h"};

// Walks the quoted includes of every file `start` picks, all the way down: each header reached lies
// in one of `folders` and is no screen header. Returns how many files it started from.
int ExpectNoScreenReached(const std::function<bool(const std::string&)>& start, const std::set<std::string>& folders) {
    std::map<std::string, std::vector<std::string>> quoted;
    for (const auto& inc : AllIncludes())
        if (inc.quoted) quoted[inc.file].push_back(inc.header);
    std::function<void(const std::string&, const std::string&, std::set<std::string>&)> walk =
        [&](const std::string& from, const std::string& header, std::set<std::string>& seen) {
            if (!seen.insert(header).second) return;
            EXPECT_TRUE(folders.count(FolderOf(header))) << from << " reaches " << header;
            EXPECT_FALSE(kScreenHeaders.count(header)) << from << " reaches " << header;
            for (const auto& next : quoted[header]) walk(from, next, seen);
        };
    int files = 0;
    for (const auto& [file, headers] : quoted) {
        if (!start(file)) continue;
        ++files;
        std::set<std::string> seen;
        for (const auto& h : headers) walk(file, h, seen);
    }
    return files;
}

}  // namespace

// The game being played knows no screen: the play core includes the board logic, the engine's core
// headers and itself, and none of them, all the way down, is a header of the scene tree or widgets.
TEST(Structure, ThePlayCoreKnowsNoScreen) {
    int files = ExpectNoScreenReached([](const std::string& file) { return FolderOf(file) == "play"; },
                                      {"play", "logic", "platform"});
    EXPECT_GT(files, 0) << "no play core under " << kSource;
}

// The rules of the player's progress hold no widget: experience, statistics, the daily tasks, the
// day change and the achievements reach neither the kit nor the scene tree; their screens observe
// them.
TEST(Structure, TheProgressRulesKnowNoScreen) {
    const std::set<std::string> rules = {"ExpManager", "Statistics", "DailyTask", "CheckDay", "Achievements"};
    auto isRule = [&](const std::string& file) {
        fs::path p(file);
        return FolderOf(file) == "progression" && rules.count(p.stem().string());
    };
    int files = ExpectNoScreenReached(isRule, {"progression", "play", "logic", "platform"});
    EXPECT_EQ(files, 2 * static_cast<int>(rules.size())) << "a rule's header or source is missing under " << kSource;
}

// Board, menus, progression, online and services never include each other: they use the play
// core, the kit, the themes, the board logic and the engine, listen to the play core's events,
// and only the program (app/) wires more than one of them together.
TEST(Structure, EachGameFolderUsesOnlyTheSharedLayers) {
    const std::set<std::string> games = {"board", "menus", "progression", "online", "services"};
    const std::set<std::string> shared = {"play", "ui", "themes", "logic", "platform"};
    for (const auto& inc : AllIncludes()) {
        if (!inc.quoted) continue;
        std::string from = FolderOf(inc.file), to = FolderOf(inc.header);
        if (!games.count(from)) continue;
        EXPECT_TRUE(to == from || shared.count(to)) << inc.file << " includes " << inc.header;
    }
}

// No two folders depend on each other, however far round: every dependency goes one way.
TEST(Structure, NoFoldersCallEachOtherBothWays) {
    std::map<std::string, std::set<std::string>> graph;
    for (const auto& inc : AllIncludes()) {
        if (!inc.quoted) continue;
        std::string from = FolderOf(inc.file), to = FolderOf(inc.header);
        if (from != to) graph[from].insert(to);
    }
    // An edge lies on a loop when its target reaches its source again.
    std::function<bool(const std::string&, const std::string&, std::set<std::string>&)> reaches =
        [&](const std::string& a, const std::string& b, std::set<std::string>& seen) {
            if (a == b) return true;
            if (!seen.insert(a).second) return false;
            for (const auto& next : graph[a])
                if (reaches(next, b, seen)) return true;
            return false;
        };
    for (const auto& [from, targets] : graph)
        for (const auto& to : targets) {
            std::set<std::string> seen;
            EXPECT_FALSE(reaches(to, from, seen)) << from << " -> " << to << " closes a loop";
        }
}
