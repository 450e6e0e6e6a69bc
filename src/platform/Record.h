/*
 * Turns C++ values into JSON text and back through one Codec per type, chosen at compile time.
 * ENGINE_RECORD generates a function that shows each field and its name to a visitor; the record
 * codec passes a visitor that calls the field's own codec, so vectors and nested records recurse.
 * Reading fills fresh values and assigns them only on success, while errors gain a path on the way
 * out. EncodeRecord() and DecodeRecord() are the text entry points, and RecordFrom() starts from
 * parsed JSON.
 */
#pragma once

#include <cfloat>
#include <climits>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"

// Plain records written to and read from JSON: keys named and ordered as the fields, unknown keys
// ignored, a missing key keeps the field's default. A value that does not fit its field (a float
// or an out-of-range number for an int, a number for a bool) makes the whole record unreadable,
// so a damaged record is never half taken in.
//
//     struct Cell { int number = 0; bool isGiven = false; };
//     ENGINE_RECORD(Cell, number, isGiven)     // in the record's namespace, after the record

namespace engine {

namespace record {

// Passed to a record's field list to find out whether a type is a record.
struct FieldProbe {
    template <class T>
    void operator()(const char*, T&) const {}
};

// True once ENGINE_RECORD has been applied to the type, so the macro must come before the type's
// first encoding or decoding.
template <class T>
concept Record = requires(T& r) { EngineVisitFields(r, FieldProbe{}); };

// Left undefined on purpose of the specialisations below: a field of a type without one fails to
// compile.
template <class T>
struct Codec;

template <>
struct Codec<int> {
    static void Write(JsonWriter& w, int v) { w.Integer(v); }
    static bool Read(const Json& j, int& out, std::string& error) {
        auto v = j.AsInteger(INT_MIN, INT_MAX);
        if (!v) {
            // Tells a bad size from a bad type: 3000000000 is a number but lies above INT_MAX
            // (2147483647), while a string gets the second message.
            error = j.IsNumber() ? "number does not fit a whole 32-bit value" : "expected a whole number";
            return false;
        }
        out = static_cast<int>(*v);
        return true;
    }
};

template <>
struct Codec<long long> {
    static void Write(JsonWriter& w, long long v) { w.Integer(v); }
    static bool Read(const Json& j, long long& out, std::string& error) {
        auto v = j.AsInteger(LLONG_MIN, LLONG_MAX);
        if (!v) {
            error = j.IsNumber() ? "number does not fit a whole 64-bit value" : "expected a whole number";
            return false;
        }
        out = *v;
        return true;
    }
};

template <>
struct Codec<bool> {
    static void Write(JsonWriter& w, bool v) { w.Bool(v); }
    static bool Read(const Json& j, bool& out, std::string& error) {
        if (!j.IsBool()) {
            error = "expected true or false";
            return false;
        }
        out = j.AsBool();
        return true;
    }
};

template <>
struct Codec<float> {
    static void Write(JsonWriter& w, float v) { w.Float(v); }
    static bool Read(const Json& j, float& out, std::string& error) {
        double d = j.AsDouble();
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too. 1e39 is refused because FLT_MAX is about 3.4e38; a value in range is rounded to the
        // nearest float.
        if (!j.IsNumber() || !(d >= -FLT_MAX && d <= FLT_MAX)) {
            error = j.IsNumber() ? "number does not fit a float" : "expected a number";
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }
};

template <>
struct Codec<double> {
    static void Write(JsonWriter& w, double v) { w.Float(v); }
    static bool Read(const Json& j, double& out, std::string& error) {
        // No range test is needed, as the parsed number is already taken as a double.
        if (!j.IsNumber()) {
            error = "expected a number";
            return false;
        }
        out = j.AsDouble();
        return true;
    }
};

template <>
struct Codec<std::string> {
    static void Write(JsonWriter& w, const std::string& v) { w.String(v); }
    static bool Read(const Json& j, std::string& out, std::string& error) {
        if (!j.IsString()) {
            error = "expected a string";
            return false;
        }
        out = j.AsString();
        return true;
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static void Write(JsonWriter& w, const std::vector<T>& v) {
        w.BeginArray();
        for (const auto& item : v) Codec<T>::Write(w, item);
        w.EndArray();
    }
    static bool Read(const Json& j, std::vector<T>& out, std::string& error) {
        if (!j.IsArray()) {
            error = "expected an array";
            return false;
        }
        // Filled apart from `out`, so a bad item leaves the caller's vector as it was. On success
        // the old contents are replaced, not added to; an empty array therefore clears a default
        // list.
        std::vector<T> items(j.Size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            // vector<bool> hands out proxies: read into a plain value first.
            T value{};
            if (!Codec<T>::Read(j.Items()[i], value, error)) {
                // Puts the index in front of the item's own message, as in "[2]: expected a
                // string".
                error = "[" + std::to_string(i) + "]: " + error;
                return false;
            }
            items[i] = std::move(value);
        }
        out = std::move(items);
        return true;
    }
};

// Handles whatever satisfies Record, including records used as fields or vector items. The type
// must be default constructible, since reading starts from T{}.
template <Record T>
struct Codec<T> {
    static void Write(JsonWriter& w, const T& v) {
        w.BeginObject();
        // Uses the const overload that ENGINE_RECORD also generates. Keys come out in the order of
        // the macro's arguments.
        EngineVisitFields(v, [&w](const char* name, const auto& field) {
            w.Key(name);
            // The reference and const are stripped from the field's type, as codecs are
            // specialised on plain types.
            Codec<std::remove_cvref_t<decltype(field)>>::Write(w, field);
        });
        w.EndObject();
    }
    static bool Read(const Json& j, T& out, std::string& error) {
        if (!j.IsObject()) {
            error = "expected an object";
            return false;
        }
        // Missing keys keep the defaults of a new T, not what `out` held before.
        T value{};
        bool ok = true;
        EngineVisitFields(value, [&](const char* name, auto& field) {
            // The visitor cannot stop the generated calls, so after a failure the remaining fields
            // are passed over and the first error stands.
            if (!ok) return;
            const Json* item = j.Find(name);
            // Only an absent key is skipped; a key that is present with null still goes to the
            // field's codec.
            if (!item) return;
            std::string why;
            if (!Codec<std::remove_cvref_t<decltype(field)>>::Read(*item, field, why)) {
                // Each level adds its part: a bad `number` in the fourth of a record's `cells`
                // reads "cells: [3]: number: expected a whole number".
                error = std::string(name) + ": " + why;
                ok = false;
            }
        });
        if (ok) out = std::move(value);
        return ok;
    }
};

}  // namespace record

// Takes any type with a codec, so a vector of records can be the top-level value as well.
template <class T>
std::string EncodeRecord(const T& value) {
    JsonWriter w;
    record::Codec<T>::Write(w, value);
    return w.Take();
}

// A record from a document already parsed.
template <class T>
std::optional<T> RecordFrom(const Json& doc, std::string* error = nullptr) {
    T value{};
    std::string why;
    if (!record::Codec<T>::Read(doc, value, why)) {
        // Written only on failure; a caller's string keeps its old text when the read succeeds.
        if (error) *error = why;
        return std::nullopt;
    }
    return value;
}

template <class T>
std::optional<T> DecodeRecord(std::string_view text, std::string* error = nullptr) {
    // Broken JSON and a record that does not fit both give nullopt; only the error text tells them
    // apart.
    std::optional<Json> doc = ParseJson(text, error);
    if (!doc) return std::nullopt;
    return RecordFrom<T>(*doc, error);
}

}  // namespace engine

// Relies on the parameter names in the functions ENGINE_RECORD generates. The key is the field's
// spelling, so renaming a field changes the JSON: the old key is then ignored and the field takes
// its default.
#define ENGINE_RECORD_VISIT(field) engine_visit_(#field, engine_record_.field);

// One macro per field count, because a macro is not expanded again inside itself. EACH_3(m, a, b,
// c) becomes m(a) EACH_2(m, b, c), then m(a) m(b) EACH_1(m, c), and finally m(a) m(b) m(c).
#define ENGINE_RECORD_EACH_1(m, a) m(a)
#define ENGINE_RECORD_EACH_2(m, a, ...) m(a) ENGINE_RECORD_EACH_1(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_3(m, a, ...) m(a) ENGINE_RECORD_EACH_2(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_4(m, a, ...) m(a) ENGINE_RECORD_EACH_3(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_5(m, a, ...) m(a) ENGINE_RECORD_EACH_4(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_6(m, a, ...) m(a) ENGINE_RECORD_EACH_5(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_7(m, a, ...) m(a) ENGINE_RECORD_EACH_6(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_8(m, a, ...) m(a) ENGINE_RECORD_EACH_7(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_9(m, a, ...) m(a) ENGINE_RECORD_EACH_8(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_10(m, a, ...) m(a) ENGINE_RECORD_EACH_9(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_11(m, a, ...) m(a) ENGINE_RECORD_EACH_10(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_12(m, a, ...) m(a) ENGINE_RECORD_EACH_11(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_13(m, a, ...) m(a) ENGINE_RECORD_EACH_12(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_14(m, a, ...) m(a) ENGINE_RECORD_EACH_13(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_15(m, a, ...) m(a) ENGINE_RECORD_EACH_14(m, __VA_ARGS__)
#define ENGINE_RECORD_EACH_16(m, a, ...) m(a) ENGINE_RECORD_EACH_15(m, __VA_ARGS__)
// Yields its 17th argument, whatever the others are.
#define ENGINE_RECORD_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, name, ...) name
// The fields push the descending list of macros to the right, so the one matching their count
// lands in 17th place. With two fields, EACH_16 is third and EACH_2 is 17th. Raising the limit
// means adding an EACH macro, a placeholder in PICK and an entry at the head of this list.
#define ENGINE_RECORD_EACH(m, ...)                                                                             \
    ENGINE_RECORD_PICK(__VA_ARGS__, ENGINE_RECORD_EACH_16, ENGINE_RECORD_EACH_15, ENGINE_RECORD_EACH_14,      \
                       ENGINE_RECORD_EACH_13, ENGINE_RECORD_EACH_12, ENGINE_RECORD_EACH_11, ENGINE_RECORD_EACH_10, \
                       ENGINE_RECORD_EACH_9, ENGINE_RECORD_EACH_8, ENGINE_RECORD_EACH_7, ENGINE_RECORD_EACH_6,     \
                       ENGINE_RECORD_EACH_5, ENGINE_RECORD_EACH_4, ENGINE_RECORD_EACH_3, ENGINE_RECORD_EACH_2,     \
                       ENGINE_RECORD_EACH_1)(m, __VA_ARGS__)

// Up to 16 fields. Found by argument-dependent lookup, so it goes in the record's namespace.
#define ENGINE_RECORD(Type, ...)                                                        \
    template <class EngineVisitor>                                                      \
    inline void EngineVisitFields(Type& engine_record_, EngineVisitor&& engine_visit_) { \
        ENGINE_RECORD_EACH(ENGINE_RECORD_VISIT, __VA_ARGS__)                            \
    }                                                                                   \
    template <class EngineVisitor>                                                      \
    inline void EngineVisitFields(const Type& engine_record_, EngineVisitor&& engine_visit_) { \
        ENGINE_RECORD_EACH(ENGINE_RECORD_VISIT, __VA_ARGS__)                            \
    }
