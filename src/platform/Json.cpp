/*
 * Reads and edits JSON values held in a variant, and writes them as compact text. The getters
 * check the stored type and fall back to a default, an empty object or nothing. JsonWriter appends
 * straight to one string; each value and key first passes through Separate(), which decides on the
 * comma from the flags of the open containers. DumpJson() walks a document through that same
 * writer, recursing once per level.
 */
#include "platform/Json.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {
// Shared empties, so that the getters returning a reference have something lasting to refer to
// when the type is wrong.
const std::string kNoString;
const Json::Array kNoArray;
const Json::Object kNoObject;
}  // namespace

bool Json::AsBool(bool def) const { return IsBool() ? std::get<bool>(value_) : def; }

double Json::AsDouble(double def) const {
    switch (GetType()) {
    // Integers beyond 2^53 may be rounded here; AsInteger() keeps them exact.
    case Type::Integer: return static_cast<double>(std::get<std::int64_t>(value_));
    case Type::Unsigned: return static_cast<double>(std::get<std::uint64_t>(value_));
    case Type::Float: return std::get<double>(value_);
    default: return def;
    }
}

const std::string& Json::AsString() const { return IsString() ? std::get<std::string>(value_) : kNoString; }

std::optional<std::int64_t> Json::AsInteger(std::int64_t min, std::int64_t max) const {
    switch (GetType()) {
    case Type::Integer: {
        std::int64_t i = std::get<std::int64_t>(value_);
        if (i >= min && i <= max) return i;
        return std::nullopt;
    }
    case Type::Unsigned: {
        std::uint64_t u = std::get<std::uint64_t>(value_);
        // A negative max must be ruled out first, since its cast to unsigned would be huge. Once u
        // <= max holds, the cast back to int64 cannot overflow.
        if (max >= 0 && u <= static_cast<std::uint64_t>(max) && static_cast<std::int64_t>(u) >= min)
            return static_cast<std::int64_t>(u);
        return std::nullopt;
    }
    case Type::Float: {
        // 5.0 is an integer written another way; 5.7, 1e300 and NaN are not.
        double d = std::get<double>(value_);
        if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
        if (d < static_cast<double>(min) || d > static_cast<double>(max)) return std::nullopt;
        // A double at the very edge of int64 rounds up past it; the range check above admits it.
        if (d >= 9.2233720368547758e18) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    default: return std::nullopt;
    }
}

// Looks at the stored type, not the value: a Json made from the int 5 is of type Integer and gives
// 0 here.
std::uint64_t Json::AsUnsigned() const {
    return GetType() == Type::Unsigned ? std::get<std::uint64_t>(value_) : 0;
}

const Json::Array& Json::Items() const { return IsArray() ? std::get<Array>(value_) : kNoArray; }

void Json::Push(Json v) {
    // Any other value, null included, is discarded and replaced by an empty array.
    if (!IsArray()) value_ = Array{};
    std::get<Array>(value_).push_back(std::move(v));
}

// A linear search. The pointer refers into this object's vector, so adding a key may leave it
// dangling.
const Json* Json::Find(std::string_view key) const {
    if (!IsObject()) return nullptr;
    for (const auto& [k, v] : std::get<Object>(value_))
        if (k == key) return &v;
    return nullptr;
}

const Json::Object& Json::Members() const { return IsObject() ? std::get<Object>(value_) : kNoObject; }

void Json::Set(std::string key, Json v) {
    if (!IsObject()) value_ = Object{};
    auto& members = std::get<Object>(value_);
    for (auto& [k, old] : members) {
        if (k == key) {
            // The key keeps its old position, so replacing a value does not change the order of
            // the output.
            old = std::move(v);
            return;
        }
    }
    members.emplace_back(std::move(key), std::move(v));
}

std::size_t Json::Size() const {
    if (IsArray()) return std::get<Array>(value_).size();
    if (IsObject()) return std::get<Object>(value_).size();
    return 0;
}

// Writes the comma due before an item. For {"a":1,"b":2}: key a finds the flag false and sets it,
// 1 follows a key and gets no comma, key b finds the flag true and writes one. At the top level
// nothing is open and nothing is written.
void JsonWriter::Separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!open_.empty()) {
        if (open_.back()) out_ += ',';
        open_.back() = true;
    }
}

void JsonWriter::BeginObject() {
    Separate();
    out_ += '{';
    open_.push_back(false);
}

void JsonWriter::EndObject() {
    out_ += '}';
    // Each End call must match an earlier Begin, as popping an empty vector is undefined. The
    // parent's flag was already set when this object began.
    open_.pop_back();
}

void JsonWriter::BeginArray() {
    Separate();
    out_ += '[';
    open_.push_back(false);
}

void JsonWriter::EndArray() {
    out_ += ']';
    open_.pop_back();
}

void JsonWriter::Key(std::string_view key) {
    Separate();
    Quote(key);
    out_ += ':';
    afterKey_ = true;
}

void JsonWriter::Null() {
    Separate();
    out_ += "null";
}

void JsonWriter::Bool(bool b) {
    Separate();
    out_ += b ? "true" : "false";
}

void JsonWriter::Integer(std::int64_t i) {
    Separate();
    // Room enough: the longest int64 or uint64 text is 20 characters.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, i);
    out_.append(buf, r.ptr);
}

void JsonWriter::Unsigned(std::uint64_t u) {
    Separate();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, u);
    out_.append(buf, r.ptr);
}

void JsonWriter::Float(double d) {
    // Tested before Separate(), because Null() calls it too; a second call after a key would put a
    // comma before the value.
    if (!std::isfinite(d)) {
        Null();
        return;
    }
    Separate();
    // The shortest text that reads back as the same double.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    out_.append(buf, r.ptr);
}

// Kept apart from the double overload so that 0.1f comes out as 0.1 and not as
// 0.10000000149011612.
void JsonWriter::Float(float f) {
    if (!std::isfinite(f)) {
        Null();
        return;
    }
    Separate();
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    out_.append(buf, r.ptr);
}

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) return 1;
    // Lead bytes C0 and C1 could only begin overlong forms and are left out, which is why the
    // check below needs no two-byte case.
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

void JsonWriter::String(std::string_view s) {
    Separate();
    Quote(s);
}

void JsonWriter::Quote(std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out_ += '"';
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            std::size_t n = Utf8Length(s, i);
            if (n == 0) {
                // U+FFFD in UTF-8. Only one byte is skipped, so reading resumes at the next valid
                // character: E2 82 41 gives two replacements and then A.
                out_ += "\xEF\xBF\xBD";
                ++i;
            } else {
                out_.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
            if (c < 0x20) {
                out_ += "\\u00";
                out_ += hex[c >> 4];
                out_ += hex[c & 15];
            } else {
                out_ += static_cast<char>(c);
            }
        }
        ++i;
    }
    out_ += '"';
}

void JsonWriter::Value(const Json& j) {
    switch (j.GetType()) {
    case Json::Type::Null: Null(); break;
    case Json::Type::Bool: Bool(j.AsBool()); break;
    // With the full int64 range an Integer always yields a value, so the dereference is sound.
    case Json::Type::Integer: Integer(*j.AsInteger(INT64_MIN, INT64_MAX)); break;
    case Json::Type::Unsigned: Unsigned(j.AsUnsigned()); break;
    case Json::Type::Float: Float(j.AsDouble()); break;
    case Json::Type::String: String(j.AsString()); break;
    case Json::Type::Array:
        BeginArray();
        for (const Json& item : j.Items()) Value(item);
        EndArray();
        break;
    case Json::Type::Object:
        BeginObject();
        for (const auto& [k, v] : j.Members()) {
            Key(k);
            Value(v);
        }
        EndObject();
        break;
    }
}

std::string DumpJson(const Json& j) {
    JsonWriter w;
    w.Value(j);
    return w.Take();
}

}  // namespace engine
