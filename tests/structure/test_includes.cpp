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

// Folders may call each other both ways only where the game's own rules have one subsystem call
// another directly: the board and the menus drive each other (pause, resume, new game, the clock's
// label), a win reaches the progression counters and the progression screens read the board's
// settings, the board and the menus report analytics that read the board's settings and the player
// level; a tournament game is a board game whose penalties, finish and abandonment the board and
// the menus call, and the tournaments start board games, pause play, clear the daily task's
// mistake flag, open the sticker reward and report analytics. Any other edge that closes a loop is
// a dependency that went the wrong way.
TEST(Structure, FoldersCallEachOtherBothWaysOnlyWhereTheGameRulesDo) {
    const std::set<std::pair<std::string, std::string>> allowed = {
        {"board", "menus"},       {"menus", "board"},         {"board", "progression"}, {"progression", "board"},
        {"menus", "progression"}, {"progression", "menus"},   {"board", "services"},    {"services", "board"},
        {"services", "progression"}, {"progression", "services"}, {"menus", "services"}, {"services", "menus"},
        {"board", "online"},      {"online", "board"},        {"menus", "online"},      {"online", "menus"},
        {"online", "progression"}, {"online", "services"},
    };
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
            if (reaches(to, from, seen)) EXPECT_TRUE(allowed.count({from, to})) << from << " -> " << to << " closes a loop";
        }
}
