#include "platform/Json.h"

namespace engine {

namespace {

// Deepest nesting of arrays and objects, or -1 as soon as it passes the limit. Brackets inside
// strings do not count.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > limit) return -1;
                if (depth > deepest) deepest = depth;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error, std::size_t maxBytes,
                              int maxDepth) {
    if (text.size() > maxBytes) {
        if (error) {
            *error = "JSON document of " + std::to_string(text.size()) + " bytes is over the limit of " +
                     std::to_string(maxBytes) + " bytes";
        }
        return std::nullopt;
    }
    if (NestingDepth(text, maxDepth) < 0) {
        if (error) *error = "JSON document is nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::string DumpJson(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace engine
