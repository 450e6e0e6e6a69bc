#include "platform/sdl/TextDirection.h"

#include <algorithm>

#include "platform/Utf8.h"

namespace engine {

namespace {

enum class Kind { L, R, Number, Neutral, Mark };

Kind KindOf(char32_t c) {
    if (c == 0x200E) return Kind::L;
    if (c == 0x200F || c == 0x061C) return Kind::R;
    if ((c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) return Kind::Number;
    // Combining marks, and the Hebrew and Arabic points: they go with the letter before them.
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
        (c >= 0x06D6 && c <= 0x06ED) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x20D0 && c <= 0x20FF) ||
        (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200C || c == 0x200D)
        return Kind::Mark;
    if (IsRightToLeft(c)) return Kind::R;
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? Kind::L : Kind::Neutral;
    if ((c >= 0x00A0 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 || (c >= 0x2000 && c <= 0x2BFF) ||
        (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE30 && c <= 0xFE4F) ||
        (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0x1F000 && c <= 0x1FAFF))
        return Kind::Neutral;
    return Kind::L;
}

const char* ScriptOf(std::u32string_view run) {
    for (char32_t c : run) {
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
            (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
            return "Arab";
        if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F)) return "Hebr";
        if (c >= 0x0700 && c <= 0x074F) return "Syrc";
        if (c >= 0x0780 && c <= 0x07BF) return "Thaa";
        if (c >= 0x07C0 && c <= 0x07FF) return "Nkoo";
    }
    return "Zzzz";
}

}  // namespace

std::vector<DirectionRun> VisualRuns(std::string_view line) {
    auto decoded = DecodeUtf8(line);
    if (!decoded || !HasRightToLeft(line)) return {DirectionRun{std::string(line), false, "Zzzz"}};
    const std::u32string& cps = *decoded;
    const std::size_t n = cps.size();
    std::vector<Kind> kind(n);
    for (std::size_t i = 0; i < n; ++i) kind[i] = KindOf(cps[i]);

    Kind base = Kind::L;
    for (Kind k : kind)
        if (k == Kind::L || k == Kind::R) {
            base = k;
            break;
        }
    // A mark takes the kind of what it follows.
    for (std::size_t i = 0; i < n; ++i)
        if (kind[i] == Kind::Mark) kind[i] = i > 0 ? kind[i - 1] : Kind::Neutral;
    // Digits after a left-to-right letter are part of its text.
    Kind strong = base;
    for (std::size_t i = 0; i < n; ++i) {
        if (kind[i] == Kind::L || kind[i] == Kind::R) strong = kind[i];
        else if (kind[i] == Kind::Number && strong == Kind::L) kind[i] = Kind::L;
    }
    // Spaces and punctuation take the direction around them when both sides agree (a number
    // counts as right to left here), else the line's.
    auto side = [](Kind k) { return k == Kind::Number ? Kind::R : k; };
    for (std::size_t i = 0; i < n;) {
        if (kind[i] != Kind::Neutral) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && kind[j] == Kind::Neutral) ++j;
        const Kind before = i > 0 ? side(kind[i - 1]) : base, after = j < n ? side(kind[j]) : base;
        const Kind take = before == after ? before : base;
        for (std::size_t k = i; k < j; ++k) kind[k] = take;
        i = j;
    }
    // Embedding levels: the line's level, one up for the other direction, numbers above both.
    const int lineLevel = base == Kind::R ? 1 : 0;
    std::vector<int> level(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (lineLevel == 0) level[i] = kind[i] == Kind::R ? 1 : kind[i] == Kind::Number ? 2 : 0;
        else level[i] = kind[i] == Kind::R ? 1 : 2;
    }
    struct Span {
        std::size_t from, to;
        int level;
    };
    std::vector<Span> spans;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        while (j < n && level[j] == level[i]) ++j;
        spans.push_back({i, j, level[i]});
        i = j;
    }
    // From the highest level down to the lowest odd one, every stretch at that level or above
    // turns around.
    const int top = std::max_element(spans.begin(), spans.end(), [](auto& a, auto& b) { return a.level < b.level; })->level;
    for (int l = top; l >= 1; --l) {
        for (std::size_t i = 0; i < spans.size();) {
            if (spans[i].level < l) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < spans.size() && spans[j].level >= l) ++j;
            std::reverse(spans.begin() + std::ptrdiff_t(i), spans.begin() + std::ptrdiff_t(j));
            i = j;
        }
    }
    std::vector<DirectionRun> runs;
    for (const Span& s : spans) {
        std::u32string_view part(cps.data() + s.from, s.to - s.from);
        const bool rtl = s.level % 2 == 1;
        runs.push_back({EncodeUtf8(part), rtl, rtl ? ScriptOf(part) : "Zzzz"});
    }
    return runs;
}

}  // namespace engine
