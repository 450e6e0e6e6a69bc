/*
 * Converts between UTF-8 bytes and code points and looks for right-to-left characters. Decoding is
 * strict and all-or-nothing: one bad sequence rejects the whole text. The right-to-left search
 * decodes first, so it inherits that strictness, while encoding appends code point by code point.
 */
#include "platform/Utf8.h"

#include <algorithm>

namespace engine {

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
    std::u32string out;
    // The byte count is an upper bound on the code points, so the loop never reallocates.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > text.size()) return std::nullopt;
        // The mask keeps the lead byte's payload bits: for E2 82 AC, len is 3, the mask 0x0F
        // leaves 2, and the two continuation bytes make it 0x82, then 0x20AC.
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return std::nullopt;
            cp = cp << 6 | (cc & 0x3F);
        }
        // C0 80 would decode to 0 in two bytes; refusing it leaves each code point a single
        // accepted spelling.
        const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += len;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

bool IsRightToLeft(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool HasRightToLeft(std::string_view text) {
    // Every right-to-left letter takes at least two bytes, and plain ASCII text is the rule.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return false;
    auto cps = DecodeUtf8(text);
    // Malformed text yields no code points and so counts as having no right-to-left letter.
    return cps && std::any_of(cps->begin(), cps->end(), IsRightToLeft);
}

}  // namespace engine
