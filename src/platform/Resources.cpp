#include "platform/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/LevelPack.h"
#include "platform/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
std::string g_root;
// The level pack of the current root: loaded on the first level read.
std::string g_packRoot;
std::optional<LevelPack> g_pack;
constexpr std::string_view kLevels = "levels/";
constexpr const char* kPackFile = "levels.pack";

std::string DefaultRoot() {
    if (const char* env = std::getenv("SUDOKU_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Beside the program in the source tree or a build, or where an install put it.
        for (const fs::path& candidate : {exe.parent_path() / ".." / "assets", exe.parent_path() / "assets",
                                          exe.parent_path() / ".." / SUDOKU_INSTALL_DATA}) {
            if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
        }
    }
    if (std::error_code e; fs::is_directory(SUDOKU_INSTALL_FULL_DATA, e)) return SUDOKU_INSTALL_FULL_DATA;
    return SUDOKU_SOURCE_ASSETS;
}

// Resource paths stay inside the assets folder.
bool Safe(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    for (const auto& part : fs::path(path)) {
        if (part == "..") return false;
    }
    return true;
}

std::optional<fs::path> Locate(std::string_view path) {
    if (!Safe(path)) return std::nullopt;
    const fs::path base = fs::path(Resources::Root()) / fs::path(path);
    std::error_code ec;
    if (fs::is_regular_file(base, ec)) return base;
    if (!base.has_extension()) {
        for (const char* ext : {".json", ".txt"}) {
            fs::path withExt = base;
            withExt += ext;
            if (fs::is_regular_file(withExt, ec)) return withExt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ReadFile(const fs::path& p) {
    // The size is checked before anything is read: a huge file costs neither the time nor the
    // memory of reading it.
    std::error_code ec;
    std::uintmax_t size = fs::file_size(p, ec);
    if (ec) return std::nullopt;
    if (size > Resources::kMaxTextBytes) {
        Log::Error("Asset " + p.string() + " is too large (" + std::to_string(size) + " bytes)");
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that changes meanwhile is read up to the size it had.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return text;
}

// "levels/Easy/Level_0" or ".../Level_0.json" as a name in the pack: "Easy/Level_0".
std::optional<std::string> PackName(std::string_view path) {
    if (!path.starts_with(kLevels)) return std::nullopt;
    std::string name(path.substr(kLevels.size()));
    if (name.ends_with(".json")) name.resize(name.size() - 5);
    return name;
}

// Runs f on the pack in the assets folder (read once per root; null when there is none), under
// the lock, so that another root set meanwhile cannot take it away.
template <class F>
auto WithPack(F&& f) {
    std::string root = Resources::Root();
    std::lock_guard lock(g_mutex);
    if (g_packRoot != root) {
        g_packRoot = root;
        g_pack.reset();
        if (auto bytes = ReadFile(fs::path(root) / kPackFile)) {
            g_pack = LevelPack::Parse(std::move(*bytes));
            if (!g_pack) Log::Error(std::string("level pack is damaged: ") + (fs::path(root) / kPackFile).string());
        }
    }
    return f(g_pack ? &*g_pack : nullptr);
}

// A file's text, from the assets folder or, for a level the folder does not hold, from the pack.
std::optional<std::string> Load(std::string_view path) {
    if (auto p = Locate(path)) return ReadFile(*p);
    if (!Safe(path)) return std::nullopt;
    if (auto name = PackName(path))
        return WithPack([&](const LevelPack* pack) { return pack ? pack->Read(*name) : std::nullopt; });
    return std::nullopt;
}

}  // namespace

MissingAsset::MissingAsset(const std::string& asset)
    : std::runtime_error("Missing asset \"" + asset + "\" under " + Resources::Root()), asset_(asset) {}

const std::string& Resources::Root() {
    std::lock_guard lock(g_mutex);
    if (g_root.empty()) g_root = DefaultRoot();
    return g_root;
}

void Resources::SetRoot(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_root = path;
}

std::optional<std::string> Resources::ReadText(std::string_view path) {
    std::optional<std::string> text = Load(path);
    if (!text) Log::Error("Missing asset \"" + std::string(path) + "\" under " + Root());
    return text;
}

std::string Resources::RequireText(std::string_view path) {
    std::optional<std::string> text = Load(path);
    if (!text) throw MissingAsset(std::string(path));
    return *text;
}

std::string Resources::RequirePath(std::string_view path) {
    auto p = Locate(path);
    if (!p) throw MissingAsset(std::string(path));
    return p->string();
}

bool Resources::Exists(std::string_view path) {
    if (Locate(path)) return true;
    auto name = PackName(path);
    return name && Safe(path) && WithPack([&](const LevelPack* pack) { return pack && pack->Contains(*name); });
}

std::vector<std::string> Resources::ListFolder(std::string_view path) {
    std::vector<std::string> names;
    if (!Safe(path) && !path.empty()) return names;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(Root()) / fs::path(path), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    }
    if (ec && names.empty()) {
        std::string folder(path);
        if (folder.ends_with('/')) folder.pop_back();
        if (auto name = PackName(folder + "/"); name && !name->empty())
            names = WithPack([&](const LevelPack* pack) {
                return pack ? pack->List(name->substr(0, name->size() - 1)) : std::vector<std::string>{};
            });
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
