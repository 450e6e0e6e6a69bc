/*
 * Decodes UTF-8 by hand and parses integers, working directly on the bytes. The three functions
 * share no state and do not call one another. CheckedTextLength refuses malformed input, while
 * IsBlank only compares byte sequences and relies on well-formed text, so the length check belongs
 * first. An empty string has length 0, counts as blank and is not a number.
 */
#include "Text.h"

namespace gameserver {

std::optional<std::size_t> CheckedTextLength(std::string_view text) {
    std::size_t count = 0;
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < text.size()) {
        const unsigned char lead = byte(i);
        std::uint32_t cp;
        std::size_t length;
        if (lead < 0x80) {
            cp = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            cp = lead & 0x1Fu;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            cp = lead & 0x0Fu;
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            cp = lead & 0x07u;
            length = 4;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the text is refused here, before the loop below could
        // read past it.
        if (i + length > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char c = byte(i + k);
            if ((c & 0xC0u) != 0x80u) return std::nullopt;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Two-byte forms need no test, since the leads C0 and C1 were already refused.
        const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
        if (overlong || surrogate || cp > 0x10FFFF || control) return std::nullopt;
        i += length;
        ++count;
    }
    return count;
}

bool IsBlank(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead == ' ') {
            ++i;
            continue;
        }
        // The other spaces are U+00A0, U+1680, U+2000-200B, U+202F, U+205F, U+3000 and U+FEFF.
        const std::string_view rest = text.substr(i);
        static constexpr std::string_view kSpaces[] = {"\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xAF", "\xE2\x81\x9F",
                                                       "\xE3\x80\x80", "\xEF\xBB\xBF"};
        bool space = false;
        for (std::string_view s : kSpaces)
            if (rest.substr(0, s.size()) == s) {
                i += s.size();
                space = true;
                break;
            }
        // U+2000 to U+200B share the bytes E2 80 and differ only in the third, so one range covers
        // them.
        if (!space && rest.size() >= 3 && rest[0] == '\xE2' && rest[1] == '\x80' &&
            static_cast<unsigned char>(rest[2]) >= 0x80 && static_cast<unsigned char>(rest[2]) <= 0x8B) {
            i += 3;
            space = true;
        }
        if (!space) return false;
    }
    return true;
}

std::optional<std::int64_t> ParseDecimal(std::string_view text, std::int64_t min, std::int64_t max) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 19) return std::nullopt;
    // Accumulate as a negative number so that the most negative int64 fits.
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Tests before multiplying, as signed overflow is undefined. After 922337203685477580 a
        // final 8 still fits, but a 9 is refused.
        if (value < (INT64_MIN + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so 9223372036854775808 passes only with a
        // minus sign.
        if (value == INT64_MIN) return std::nullopt;
        value = -value;
    }
    if (value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace gameserver
