#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Objects keep their keys in insertion order, so records are written in field order.
using Json = nlohmann::ordered_json;

inline constexpr std::size_t kJsonMaxBytes = 4 << 20;
// Writing a document back recurses once per level; deeper input is refused before parsing.
inline constexpr int kJsonMaxDepth = 64;

// Parses text without throwing. Refuses inputs larger than maxBytes and documents with arrays or
// objects nested deeper than maxDepth; on failure returns nothing and, when asked, says why.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr,
                              std::size_t maxBytes = kJsonMaxBytes, int maxDepth = kJsonMaxDepth);

// Compact text; invalid UTF-8 in strings is replaced rather than thrown on.
std::string DumpJson(const Json& j);

template <class T>
std::optional<T> DecodeRecord(std::string_view text, std::string* error = nullptr) {
    std::optional<Json> j = ParseJson(text, error);
    if (!j) return std::nullopt;
    try {
        T value = j->template get<T>();
        return value;
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

template <class T>
std::string EncodeRecord(const T& value) {
    Json j = value;
    return DumpJson(j);
}

}  // namespace engine

#define ENGINE_RECORD_TO(field) engine_json_[#field] = engine_value_.field;
#define ENGINE_RECORD_FROM(field) \
    engine_value_.field = engine_json_.value(#field, engine_default_.field);

// Gives a plain record to_json/from_json for every nlohmann JSON type: keys named and ordered as
// the fields, unknown keys ignored, a missing key keeps the field's default. Use it in the
// record's namespace, after the record.
#define ENGINE_RECORD(Type, ...)                                                                  \
    template <class EngineJson,                                                                   \
              std::enable_if_t<nlohmann::detail::is_basic_json<EngineJson>::value, int> = 0>     \
    inline void to_json(EngineJson& engine_json_, const Type& engine_value_) {                    \
        engine_json_ = EngineJson::object();                                                      \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(ENGINE_RECORD_TO, __VA_ARGS__))                  \
    }                                                                                             \
    template <class EngineJson,                                                                   \
              std::enable_if_t<nlohmann::detail::is_basic_json<EngineJson>::value, int> = 0>     \
    inline void from_json(const EngineJson& engine_json_, Type& engine_value_) {                  \
        const Type engine_default_{};                                                             \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(ENGINE_RECORD_FROM, __VA_ARGS__))                \
    }
