// The JSON reader behind engine::ParseJson. nlohmann/json stays inside this file: it reads the
// text event by event into the engine's own document type, stopping at the depth limit.
#include <nlohmann/json.hpp>

#include "platform/Json.h"

namespace engine {

namespace {

// Each callback answers true to go on and false to stop the parse. Scalars go straight to Put,
// while a container waits on stack_ until its end event and only then goes into its parent, so a
// parent holds finished values only.
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit Builder(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() override { return Put(Json()); }
    bool boolean(bool b) override { return Put(Json(b)); }
    bool number_integer(number_integer_t i) override { return Put(Json(static_cast<long long>(i))); }
    bool number_unsigned(number_unsigned_t u) override {
        // Values that fit are kept signed, so one number has one form.
        if (u <= static_cast<number_unsigned_t>(INT64_MAX)) return Put(Json(static_cast<long long>(u)));
        return Put(Json(static_cast<unsigned long long>(u)));
    }
    bool number_float(number_float_t d, const string_t&) override { return Put(Json(d)); }
    bool string(string_t& s) override { return Put(Json(std::move(s))); }
    // JSON text has no binary values, so an event of this kind ends the parse.
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return Open(Json::MakeObject()); }
    bool key(string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Json::MakeArray()); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error_ = e.what();
        return false;
    }

    // Moves the root out, so it is good for one call. A document counts only when its outermost
    // value was completed and no error was noted.
    std::optional<Json> Result() {
        if (!error_.empty() || !done_) return std::nullopt;
        return std::move(root_);
    }
    const std::string& Error() const { return error_; }

private:
    // Open containers, each with the key it is to be stored under in its parent.
    struct Frame {
        Json value;
        std::string key;
    };

    // With no container open, the value is the document itself. Otherwise it joins the innermost
    // container, and in an object it uses up the key that key() left behind.
    bool Put(Json v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            done_ = true;
            return true;
        }
        Json& top = stack_.back().value;
        if (top.IsArray()) top.Push(std::move(v));
        else top.Set(std::move(key_), std::move(v));
        return true;
    }

    // The limit counts containers open at once: with maxDepth 2, [[1]] passes, but the third
    // bracket of [[[1]]] finds two frames on the stack and is refused.
    bool Open(Json container) {
        if (static_cast<int>(stack_.size()) >= maxDepth_) {
            error_ = "JSON document is nested deeper than " + std::to_string(maxDepth_) + " levels";
            return false;
        }
        // The container's own key is put away here because the keys of its members will overwrite
        // key_. In {"a":{"b":1}} the inner frame keeps "a" while "b" passes through.
        stack_.push_back({std::move(container), std::move(key_)});
        return true;
    }

    // The frame must be popped before Put, which would otherwise store the container into itself
    // rather than its parent. The saved key goes back into key_ first, as Put reads it from there.
    bool Close() {
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        key_ = std::move(f.key);
        return Put(std::move(f.value));
    }

    int maxDepth_;
    std::vector<Frame> stack_;
    std::string key_;
    Json root_;
    bool done_ = false;
    std::string error_;
};

}  // namespace

// The size is checked before any parsing, so an oversized text costs no work. The error text is
// optional and is written only on failure.
std::optional<Json> ParseJson(std::string_view text, std::string* error, std::size_t maxBytes, int maxDepth) {
    if (text.size() > maxBytes) {
        if (error) {
            *error = "JSON document of " + std::to_string(text.size()) + " bytes is over the limit of " +
                     std::to_string(maxBytes) + " bytes";
        }
        return std::nullopt;
    }
    Builder builder(maxDepth);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    std::optional<Json> doc = ok ? builder.Result() : std::nullopt;
    if (!doc && error) *error = builder.Error().empty() ? "not a JSON document" : builder.Error();
    return doc;
}

}  // namespace engine
