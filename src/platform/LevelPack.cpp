/*
 * Packs level texts into one byte string and reads them back by name. Build tries the compact
 * board form on each text and falls back to the raw text; Parse checks every record's bounds and
 * indexes it by offset, leaving the payloads unexpanded until Read. Compact and Expand must stay
 * exact inverses, because Compact accepts a text only if Expand reproduces it.
 */
#include "platform/LevelPack.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

constexpr std::string_view kMagic = "SUDOKUPACK1\n";
// An odd count: the digits take 41 bytes, with the last high half unused, and the flags 11, which
// makes 52.
constexpr int kCells = 81;
// 81 solution digits, two to a byte, then 81 bits: the cell is given.
constexpr std::size_t kCompactBytes = (kCells + 1) / 2 + (kCells + 7) / 8;

// Low byte first, so 52 is written as 34 00 00 00 in hex. The length has to fit in 32 bits.
void PutLength(std::string& out, std::size_t n) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

std::size_t GetLength(std::string_view in) {
    // The caller guarantees four bytes. The unsigned cast below keeps bytes from 0x80 up from
    // sign-extending over the higher ones.
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::size_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return n;
}

// The value after the next `key` at or after `from`, as the text that follows it.
bool Next(const std::string& text, std::size_t& from, std::string_view key, char& value) {
    std::size_t at = text.find(key, from);
    // A key at the very end of the text has no value after it and counts as not found.
    if (at == std::string::npos || at + key.size() >= text.size()) return false;
    value = text[at + key.size()];
    from = at + key.size();
    return true;
}

}  // namespace

// Needs at least 52 bytes and does not check; Parse and Compact both ensure it. Cell 3, for
// example, has its digit in the high half of byte 1 and its flag in bit 3 of byte 41.
std::string LevelPack::Expand(std::string_view compact) {
    std::string out = "{\"blocks\":[";
    // A cell takes at most 103 characters with its comma, so the string does not grow again.
    out.reserve(11 + kCells * 130);
    for (int i = 0; i < kCells; ++i) {
        int digit = (static_cast<unsigned char>(compact[i / 2]) >> (i % 2 ? 4 : 0)) & 0xF;
        bool given = (static_cast<unsigned char>(compact[(kCells + 1) / 2 + i / 8]) >> (i % 8)) & 1;
        if (i) out += ',';
        out += "{\"num\":";
        out += static_cast<char>('0' + (given ? digit : 0));
        out += given ? ",\"canEdit\":false,\"andNum\":" : ",\"canEdit\":true,\"andNum\":";
        out += static_cast<char>('0' + digit);
        out += ",\"hintNum\":[false,false,false,false,false,false,false,false,false]}";
    }
    out += "]}";
    return out;
}

std::optional<std::string> LevelPack::Compact(const std::string& text) {
    std::string compact(kCompactBytes, '\0');
    std::size_t at = 0;
    for (int i = 0; i < kCells; ++i) {
        char num = 0, edit = 0, solution = 0;
        // The position only moves forward, so the three fields must appear in this order within
        // each cell.
        if (!Next(text, at, "\"num\":", num) || !Next(text, at, "\"canEdit\":", edit) ||
            !Next(text, at, "\"andNum\":", solution))
            return std::nullopt;
        if (solution < '1' || solution > '9') return std::nullopt;
        // Even cells fill the low half and odd cells the high half: solutions 5 then 3 give the
        // byte 0x35.
        compact[i / 2] = static_cast<char>(compact[i / 2] | ((solution - '0') << (i % 2 ? 4 : 0)));
        if (edit == 'f') compact[(kCells + 1) / 2 + i / 8] = static_cast<char>(compact[(kCells + 1) / 2 + i / 8] | (1 << (i % 8)));
    }
    // Whatever was read, only a text the expansion gives back exactly is stored this way.
    if (Expand(compact) != text) return std::nullopt;
    return compact;
}

std::size_t LevelPack::CompactCount(const std::vector<std::pair<std::string, std::string>>& files) {
    return static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](auto& f) { return Compact(f.second).has_value(); }));
}

std::string LevelPack::Build(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string out(kMagic);
    for (const auto& [name, text] : files) {
        // The length has one byte, so a longer name is cut and is found only by its first 255
        // bytes.
        std::string n = name.substr(0, 255);
        out.push_back(static_cast<char>(n.size()));
        out += n;
        std::optional<std::string> compact = Compact(text);
        out.push_back(compact ? '\0' : '\1');
        const std::string& payload = compact ? *compact : text;
        PutLength(out, payload.size());
        out += payload;
    }
    return out;
}

std::optional<LevelPack> LevelPack::Parse(std::string bytes) {
    if (bytes.compare(0, kMagic.size(), kMagic) != 0) return std::nullopt;
    LevelPack pack;
    std::size_t at = kMagic.size();
    while (at < bytes.size()) {
        std::size_t nameLength = static_cast<unsigned char>(bytes[at]);
        // The 5 is the kind byte plus the four length bytes, so the whole header is known to be
        // present before it is read.
        if (at + 1 + nameLength + 5 > bytes.size()) return std::nullopt;
        std::string name = bytes.substr(at + 1, nameLength);
        at += 1 + nameLength;
        bool board = bytes[at] == '\0';
        std::size_t length = GetLength(std::string_view(bytes).substr(at + 1, 4));
        at += 5;
        // The check above keeps the position within the data, so this subtraction cannot wrap. The
        // exact board length is what lets Read call Expand unchecked.
        if (length > bytes.size() - at || (board && length != kCompactBytes)) return std::nullopt;
        // When a name repeats, the later record wins.
        pack.index_[name] = {board, at, length};
        at += length;
    }
    // Entries hold offsets rather than pointers, so they stay valid after this move and when the
    // pack itself is moved or copied.
    pack.bytes_ = std::move(bytes);
    return pack;
}

std::optional<std::string> LevelPack::Read(std::string_view name) const {
    auto it = index_.find(std::string(name));
    if (it == index_.end()) return std::nullopt;
    std::string_view payload = std::string_view(bytes_).substr(it->second.offset, it->second.length);
    return it->second.board ? Expand(payload) : std::string(payload);
}

std::vector<std::string> LevelPack::List(std::string_view folder) const {
    std::vector<std::string> names;
    // The slash keeps "Easy" from matching "Easy2/...", and a further slash in the name excludes
    // subfolders. "Easy/Level_0" is listed as "Level_0.json", though Read expects the name without
    // the extension.
    std::string prefix = std::string(folder) + "/";
    for (const auto& [name, entry] : index_)
        if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos)
            names.push_back(name.substr(prefix.size()) + ".json");
    // The index has no useful order. This one is by characters, so "Level_10.json" precedes
    // "Level_2.json".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
