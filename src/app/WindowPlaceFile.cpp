/*
 * Reads and writes the window's place as a small JSON object. Reading is all or nothing for the
 * four numbers: one that is missing or out of range discards the whole place. Writing fills a
 * second file and then renames it over the real one.
 */
#include "app/WindowPlaceFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Json.h"
#include "platform/Log.h"

namespace {
// Screen coordinates of any desktop stay well inside these.
constexpr std::int64_t kFar = 1 << 16;
}  // namespace

std::optional<SavedWindowPlace> ReadWindowPlace(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives nothing without a log entry, as on a first start.
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto doc = engine::ParseJson(text, nullptr, 4096);
    if (!doc || !doc->IsObject()) {
        engine::Log::Error("Window place " + path + " is unreadable; the window opens in the middle");
        return std::nullopt;
    }
    // Gives nothing for a missing key or a number outside the bounds. An x of -1920 passes, since
    // a screen may lie left of the main one, but a width of 0 fails its lower bound of 1.
    auto number = [&](const char* key, std::int64_t lowest, std::int64_t highest) -> std::optional<int> {
        const engine::Json* v = doc->Find(key);
        auto n = v ? v->AsInteger(lowest, highest) : std::nullopt;
        return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
    };
    auto x = number("x", -kFar, kFar), y = number("y", -kFar, kFar);
    auto w = number("width", 1, kFar), h = number("height", 1, kFar);
    if (!x || !y || !w || !h) {
        engine::Log::Error("Window place " + path + " is unreadable; the window opens in the middle");
        return std::nullopt;
    }
    const engine::Json* maximized = doc->Find("maximized");
    // A missing "maximized" counts as false and does not discard the place.
    return SavedWindowPlace{*x, *y, *w, *h, maximized && maximized->AsBool(false)};
}

bool WriteWindowPlace(const std::string& path, const SavedWindowPlace& p) {
    engine::JsonWriter w;
    w.BeginObject();
    for (auto [key, value] : {std::pair{"x", p.x}, {"y", p.y}, {"width", p.width}, {"height", p.height}}) {
        w.Key(key);
        w.Integer(value);
    }
    w.Key("maximized");
    w.Bool(p.maximized);
    w.EndObject();
    std::string next = path + ".new";
    {
        std::ofstream out(next, std::ios::binary | std::ios::trunc);
        out << w.Take() << '\n';
        // Flushing brings out a write error, such as a full disk, before the old file is replaced;
        // the inner scope then closes the stream ahead of the rename.
        if (!out.flush()) {
            engine::Log::Error("Cannot write the window place to " + next);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(next, path, ec);
    if (ec) engine::Log::Error("Cannot write the window place to " + path + ": " + ec.message());
    return !ec;
}
