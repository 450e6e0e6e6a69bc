/*
 * Converts between URL-encoded form bodies and lists of key/value fields. Parsing cuts the raw
 * body at "&" and "=" first and decodes each piece afterwards, so an escaped separator stays data.
 * Encoding escapes those separators again, which lets its output parse back to the same fields.
 */
#include "Form.h"

namespace gameserver {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Decode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both hex digits must lie inside the text: "%41" passes with 2 < 3, while "%4" fails
            // with 2 >= 2.
            if (i + 2 >= text.size()) return false;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<FormField>> ParseForm(std::string_view body, std::size_t maxFields, std::string* error) {
    std::vector<FormField> fields;
    const auto fail = [&](const char* why) -> std::optional<std::vector<FormField>> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::size_t start = 0;
    // start may equal the size, for an empty body or after a trailing "&"; that last part is empty
    // and skipped. Past the size, substr would throw.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view part = body.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        // Only the first "=" separates, so "a=b=c" has the value "b=c", and "=x" has an empty key.
        const std::size_t eq = part.find('=');
        if (eq == std::string_view::npos) return fail("form field without '='");
        // Checked before decoding, so a field beyond the limit costs no copy; skipped empty parts
        // do not count.
        if (fields.size() == maxFields) return fail("too many form fields");
        FormField field;
        if (!Decode(part.substr(0, eq), field.key) || !Decode(part.substr(eq + 1), field.value)) {
            return fail("broken percent escape in form");
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

std::string EncodeFormComponent(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so that bytes from 0x80 up give table indexes 0 to 15: 0xE9 becomes "%E9".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                                c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string EncodeForm(const std::vector<FormField>& fields) {
    std::string out;
    for (const FormField& f : fields) {
        // Each field adds at least "=", so out is non-empty from the second field on, even if the
        // first was blank.
        if (!out.empty()) out += '&';
        out += EncodeFormComponent(f.key);
        out += '=';
        out += EncodeFormComponent(f.value);
    }
    return out;
}

}  // namespace gameserver
