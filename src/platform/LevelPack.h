#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// The level files in one small file. A level file is a JSON board of 81 cells of which only the
// solution digit and whether the cell is given vary; the pack keeps those 52 bytes and writes the
// file's text back byte for byte when it is read. A file of any other shape is kept as it is.
//
// Layout: "SUDOKUPACK1\n", then per file: the name's length (1 byte), the name ("Easy/Level_0"),
// the kind (1 byte: 0 board, 1 text), the payload's length (4 bytes, little-endian), the payload.
class LevelPack {
public:
    // The pack of these files (name, text), in this order.
    static std::string Build(const std::vector<std::pair<std::string, std::string>>& files);
    // How many of the files Build stored in the compact form (the rest as text).
    static std::size_t CompactCount(const std::vector<std::pair<std::string, std::string>>& files);

    // Reads a pack; nullopt when it is not one or is cut short.
    static std::optional<LevelPack> Parse(std::string bytes);

    // The text of a file by name, as it was when packed.
    std::optional<std::string> Read(std::string_view name) const;
    bool Contains(std::string_view name) const { return index_.count(std::string(name)) > 0; }
    // Names of the files directly in a folder ("Easy"), sorted.
    std::vector<std::string> List(std::string_view folder) const;
    std::size_t Size() const { return index_.size(); }

    // The board form of a level text, or nullopt when the text is not exactly what it writes.
    static std::optional<std::string> Compact(const std::string& text);
    static std::string Expand(std::string_view compact);

private:
    struct Entry {
        bool board;
        std::size_t offset, length;
    };
    std::string bytes_;
    std::unordered_map<std::string, Entry> index_;
};

}  // namespace engine
