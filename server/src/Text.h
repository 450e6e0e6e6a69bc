#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace gameserver {

// Number of code points when text is well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF) and holds no control character (C0, DEL, C1); otherwise nothing. Letters of
// every script pass.
std::optional<std::size_t> CheckedTextLength(std::string_view text);

// Whether well-formed UTF-8 text is nothing but spaces (the Unicode white space and the
// zero-width space and no-break mark), so that it would show as no name at all.
bool IsBlank(std::string_view text);

// A decimal integer: an optional "-" then 1 to 19 digits, nothing else, within [min, max].
std::optional<std::int64_t> ParseDecimal(std::string_view text, std::int64_t min, std::int64_t max);

}  // namespace gameserver
