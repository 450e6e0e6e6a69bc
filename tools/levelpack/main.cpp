// levelpack OUT LEVELS_DIR: packs LEVELS_DIR/<difficulty>/<name>.json into one file that the game
// reads by the same resource paths ("levels/Easy/Level_0"). Run by the build.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/LevelPack.h"

namespace fs = std::filesystem;

// Collects the level texts in memory as name and text pairs, sorts them, builds the pack, and
// parses it back to compare each text before touching OUT. A failed check returns 1 and leaves any
// existing OUT as it was, while a wrong argument count returns 2.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: levelpack OUT LEVELS_DIR\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    for (const auto& dir : fs::directory_iterator(argv[2], ec)) {
        // Levels sit exactly one directory down, so files directly in LEVELS_DIR are skipped.
        if (!dir.is_directory()) continue;
        for (const auto& f : fs::directory_iterator(dir.path())) {
            if (f.path().extension() != ".json") continue;
            std::ifstream in(f.path(), std::ios::binary);
            std::string text{std::istreambuf_iterator<char>(in), {}};
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "levelpack: cannot read %s\n", f.path().c_str());
                return 1;
            }
            // LEVELS_DIR/Easy/Level_0.json is stored as "Easy/Level_0", without the "levels/"
            // prefix.
            files.emplace_back(dir.path().filename().string() + "/" + f.path().stem().string(), std::move(text));
        }
    }
    if (ec || files.empty()) {
        std::fprintf(stderr, "levelpack: no level files under %s\n", argv[2]);
        return 1;
    }
    // Directory iteration order is unspecified; sorting gives Build the same input order for the
    // same files.
    std::sort(files.begin(), files.end());
    std::string pack = engine::LevelPack::Build(files);
    // Every file must come back exactly as it went in.
    auto check = engine::LevelPack::Parse(pack);
    // If Parse fails, the short-circuit avoids calling Read and the first name is reported.
    for (const auto& [name, text] : files)
        if (!check || check->Read(name) != text) {
            std::fprintf(stderr, "levelpack: %s does not read back as written\n", name.c_str());
            return 1;
        }
    std::string tmp = std::string(argv[1]) + ".tmp";
    // The temporary stream closes at the end of this statement, so the data is flushed before the
    // rename.
    std::ofstream(tmp, std::ios::binary) << pack;
    fs::rename(tmp, argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "levelpack: cannot write %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::size_t bytes = 0;
    for (auto& f : files) bytes += f.second.size();
    std::printf("levelpack: %zu levels (%zu compact), %zu bytes of JSON in %zu bytes\n", files.size(),
                engine::LevelPack::CompactCount(files), bytes, pack.size());
    return 0;
}
