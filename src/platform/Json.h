#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// A JSON document in memory. Objects keep their keys in the order they were written, so records
// come out in field order. Integers keep their exact value; other numbers are doubles.
class Json {
public:
    enum class Type { Null, Bool, Integer, Unsigned, Float, String, Array, Object };
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool b) : value_(b) {}
    Json(int i) : value_(std::int64_t{i}) {}
    Json(long i) : value_(std::int64_t{i}) {}
    Json(long long i) : value_(std::int64_t{i}) {}
    Json(unsigned long long u) : value_(static_cast<std::uint64_t>(u)) {}
    Json(unsigned long u) : value_(static_cast<std::uint64_t>(u)) {}
    Json(double d) : value_(d) {}
    Json(float f) : value_(static_cast<double>(f)) {}
    Json(const char* s) : value_(std::string(s)) {}
    Json(std::string s) : value_(std::move(s)) {}
    Json(std::string_view s) : value_(std::string(s)) {}
    static Json MakeArray() { Json j; j.value_ = Array{}; return j; }
    static Json MakeObject() { Json j; j.value_ = Object{}; return j; }

    Type GetType() const { return static_cast<Type>(value_.index()); }
    bool IsNull() const { return GetType() == Type::Null; }
    bool IsBool() const { return GetType() == Type::Bool; }
    bool IsNumber() const { auto t = GetType(); return t == Type::Integer || t == Type::Unsigned || t == Type::Float; }
    bool IsString() const { return GetType() == Type::String; }
    bool IsArray() const { return GetType() == Type::Array; }
    bool IsObject() const { return GetType() == Type::Object; }

    // Each is the type's value, or the default for another type.
    bool AsBool(bool def = false) const;
    double AsDouble(double def = 0) const;
    const std::string& AsString() const;
    // The number when it is integral and lies in [min, max]; nothing otherwise.
    std::optional<std::int64_t> AsInteger(std::int64_t min, std::int64_t max) const;
    // A number past the largest int64 (the only kind kept unsigned).
    std::uint64_t AsUnsigned() const;

    // Arrays.
    const Array& Items() const;
    void Push(Json v);
    // Objects: the value of a key, or null when it is absent or this is no object.
    const Json* Find(std::string_view key) const;
    const Object& Members() const;
    // Replaces the key's value, or appends the key.
    void Set(std::string key, Json v);
    std::size_t Size() const;

    friend bool operator==(const Json&, const Json&) = default;

private:
    std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object> value_;
};

inline constexpr std::size_t kJsonMaxBytes = 4 << 20;
// Nothing deeper is taken in: the writers recurse once per level.
inline constexpr int kJsonMaxDepth = 64;

// Parses text without throwing. Refuses inputs larger than maxBytes and documents with arrays or
// objects nested deeper than maxDepth; on failure returns nothing and, when asked, says why.
// The parser is a desktop service (platform/desktop/JsonParser.cpp).
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr,
                              std::size_t maxBytes = kJsonMaxBytes, int maxDepth = kJsonMaxDepth);
// Compact text; invalid UTF-8 in strings is replaced by U+FFFD.
std::string DumpJson(const Json& j);

// Builds compact JSON text piece by piece, for records written without a document in between.
class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // Inside an object, before each value.
    void Key(std::string_view key);
    void Null();
    void Bool(bool b);
    void Integer(std::int64_t i);
    void Unsigned(std::uint64_t u);
    // Non-finite numbers have no JSON form and are written as null.
    void Float(double d);
    // The shortest text that reads back as the same float.
    void Float(float f);
    void String(std::string_view s);
    void Value(const Json& j);
    std::string Take() { return std::move(out_); }

private:
    void Separate();
    void Quote(std::string_view s);
    std::string out_;
    // One flag per open array or object: whether it holds an item yet.
    std::vector<bool> open_;
    bool afterKey_ = false;
};

}  // namespace engine
