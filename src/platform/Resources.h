#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A required asset that is not there. main() catches it and exits with its message.
class MissingAsset : public std::runtime_error {
public:
    explicit MissingAsset(const std::string& asset);
    const std::string& Asset() const { return asset_; }

private:
    std::string asset_;
};

// The app's read-only files under the assets folder, by resource path ("levels/Easy/Level_0",
// "strings/UI Text.json"). A path without an extension also finds the file with ".json" or
// ".txt" added.
class Resources {
public:
    // Default: $SUDOKU_ASSETS, else <exe dir>/../assets or <exe dir>/assets when there, else the
    // source tree's assets folder.
    static const std::string& Root();
    static void SetRoot(const std::string& path);

    // No text resource is larger: the JSON reader refuses anything bigger anyway.
    static constexpr std::uintmax_t kMaxTextBytes = 4u << 20;

    // Logs an error naming the asset when it is missing or larger than kMaxTextBytes.
    static std::optional<std::string> ReadText(std::string_view path);
    static std::string RequireText(std::string_view path);
    // Full file-system path of an existing asset (fonts and sounds for the front end).
    static std::string RequirePath(std::string_view path);
    static bool Exists(std::string_view path);
    // Sorted names of the files in an asset folder; empty when there is no such folder.
    static std::vector<std::string> ListFolder(std::string_view path);
};

}  // namespace engine
