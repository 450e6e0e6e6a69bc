#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The code points of UTF-8 text; nothing for text that is not well-formed UTF-8 (a broken or
// overlong sequence, a surrogate, a value past U+10FFFF).
std::optional<std::u32string> DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view text);

// A letter of a script written right to left (Hebrew, Arabic, Syriac, Thaana, N'Ko...).
bool IsRightToLeft(char32_t c);
// Whether a text has such a letter; most have none.
bool HasRightToLeft(std::string_view text);

}  // namespace engine
