/*
 * Turns the text the hosted service holds for a key into a typed value, or falls back to the key's
 * default when the run is offline or the remote text is absent, does not convert or is out of
 * range. The public getters are thin: each hands Read a converter and a zero value, and Read fixes
 * the order of the steps. Defaults come from the function given to SetDefaults before those of
 * DeclareKey, so both calls belong before the first read. Only the callback list behind
 * ConfigEvent is guarded by a mutex.
 */
#include "platform/RemoteConfig.h"

#include <cctype>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <type_traits>

#include "platform/Log.h"
#include "platform/RemoteConfigService.h"
#include "platform/StateRegistry.h"

RemoteConfig::ConfigEvent RemoteConfig::OnConfigUpdate;

namespace {

RemoteConfig::Defaults g_defaults;

// Keys from DeclareKey outlive this reset: they are declared once for the whole program, so
// clearing them here would leave a later run without their defaults and ranges.
const engine::RegisterReset kRun{"RemoteConfig defaults and offline mode", [] {
    g_defaults = nullptr;
    engine::RunMode::isOffline = false;
}, engine::StateKind::Run};

// Guards the list and the id counter below, which are shared by the whole program: ConfigEvent
// itself has no fields.
std::mutex g_callbacksMutex;
std::vector<std::pair<int, RemoteConfig::ConfigEvent::Callback>> g_callbacks;
int g_nextCallback = 1;

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Takes a whole decimal number and nothing else: " 42 " gives 42, while "12abc", "1.5" and a
// number too big for 64 bits give nothing.
std::optional<std::int64_t> ToLong(const std::string& text) {
    std::string t = Trim(text);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

std::optional<double> ToDouble(const std::string& text) {
    std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    // Overflowing text such as "1e999" comes back as infinity, which the isfinite test refuses.
    double v = std::strtod(t.c_str(), &end);
    // "nan" and "inf" parse, but no setting of the game can take them.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// What each tunable number may sensibly be. A remote value outside its range is refused like one
// that does not convert, so a typo on the server (a million mistakes allowed, a threshold of 0)
// never reaches the game; keys without a range pass as they convert.
struct Range {
    // Null in the range of a declared key, whose name is in Declared::key.
    const char* key;
    // Both ends are allowed values.
    double lowest, highest;
};
constexpr Range kRanges[] = {
    {"numb_of_hard_level_theme", 0, 9},
    {"numb_of_medium_level_theme", 0, 9},
    {"numb_of_easy_level_theme", 0, 9},
    {"Penalty_hint_tournament", 0, 1e6},
    {"Penalty_error_tournament", 0, 1e6},
    {"Penalty_time_tournament", 0, 1e6},
    {"Maximum_coin_in_tournament", 0, 1e8},
    {"Penalty_hint_weekly_tournament", 0, 1e6},
    {"Penalty_error_weekly_tournament", 0, 1e6},
    {"Penalty_time_weekly_tournament", 0, 1e6},
    {"Maximum_coin_in_weekly_tournament", 0, 1e8},
    {"daily_exp", 1, 1e8},
    {"daily_task_levels_without_mistakes", 1, 1000},
    {"daily_task_levels", 1, 1000},
    {"helps_expert", 0, 1000},
    {"helps_hard", 0, 1000},
    {"helps_medium", 0, 1000},
    {"helps_easy", 0, 1000},
    {"max_fails_expert", 0, 99},
    {"max_fails_hard", 0, 99},
    {"max_fails_medium", 0, 99},
    {"max_fails_easy", 0, 99},
    {"exp_additional_per_level", 0, 1e6},
    {"exp_for_level_base", 1, 1e7},
    {"exp_per_level_expert", 0, 1e6},
    {"exp_per_level_hard", 0, 1e6},
    {"exp_per_level_medium", 0, 1e6},
    {"exp_per_level_easy", 1, 1e6},
    {"hint_first_game", 0, 1000},
};

// The keys components declared, with their defaults.
struct Declared {
    std::string key, builtIn;
    Range range;
};
// A function-local static is built on first use, so a component that declares its key during
// static initialisation finds a constructed vector.
std::vector<Declared>& DeclaredKeys() {
    static std::vector<Declared> keys;
    return keys;
}

// The pointer goes into the vector, so it holds only until the next DeclareKey.
const Declared* DeclaredOf(const std::string& key) {
    for (const Declared& d : DeclaredKeys())
        if (d.key == key) return &d;
    return nullptr;
}

// The fixed table wins over limits given to DeclareKey; null means the key has no range.
const Range* RangeOf(const std::string& key) {
    for (const Range& r : kRanges)
        if (key == r.key) return &r;
    const Declared* d = DeclaredOf(key);
    return d ? &d->range : nullptr;
}

std::optional<std::string> DefaultOf(const std::string& key) {
    if (auto text = g_defaults ? g_defaults(key) : std::nullopt) return text;
    if (const Declared* d = DeclaredOf(key)) return d->builtIn;
    return std::nullopt;
}

// std::to_string writes six decimals, so 100 arrives as "100.000000"; the zeros go up to the
// point, then the point, leaving "100". Stripping stops at the point, which keeps the zeros of the
// whole part.
std::string NumberText(double v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

template <class T>
bool InRange(const std::string& key, T value, std::string& failure) {
    // Bools, strings and byte arrays pass unchecked. `failure` is written only on refusal:
    // daily_exp at 1 passes, at 0 it is refused.
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        const Range* r = RangeOf(key);
        if (r && (static_cast<double>(value) < r->lowest || static_cast<double>(value) > r->highest)) {
            failure = "remote value " + NumberText(static_cast<double>(value)) + " of " + key + " is outside " +
                      NumberText(r->lowest) + " to " + NumberText(r->highest);
            return false;
        }
    }
    return true;
}

std::optional<bool> ToBool(const std::string& text) {
    std::string t = Lower(Trim(text));
    if (t == "true" || t == "1" || t == "yes" || t == "on") return true;
    if (t == "false" || t == "0" || t == "no" || t == "off") return false;
    return std::nullopt;
}

// The same steps for every reader: offline or a failed read falls back to the default's text.
template <class T, class Convert>
T Read(const std::string& key, const char* typeName, bool withTrace, Convert convert, T zero) {
    std::string failure;
    // The service is not asked at all while offline, even if it holds a value.
    if (engine::RunMode::isOffline) {
        failure = "offline";
    } else {
        auto value = engine::RemoteConfigService::Current().ActiveValue(key);
        if (!value) {
            failure = "no remote value for " + key;
        } else if (auto converted = convert(*value)) {
            // An out-of-range number drops through to the default, with the reason already written
            // by InRange.
            if (InRange(key, *converted, failure)) return *converted;
        } else {
            // The value came from the network: a long one is cut so it cannot flood the log.
            std::string shown = value->size() > 40 ? value->substr(0, 40) + "..." : *value;
            failure = "remote value '" + shown + "' of " + key + " is not a " + typeName;
        }
    }
    // For helps_easy at 5000, GetLong logs "Remote config error. remote value 5000 of helps_easy
    // is outside 0 to 1000..RemoteConfig.Get long(helps_easy)".
    std::string line = "Remote config error. " + failure;
    if (withTrace) line += "..RemoteConfig.Get " + std::string(typeName) + "(" + key + ")";
    engine::Log::Error(line);

    // The default goes through the same converter as the remote text but not through InRange,
    // which judges remote values only.
    auto text = DefaultOf(key);
    if (!text) {
        engine::Log::Error("Remote config error. no default for " + key);
        return zero;
    }
    if (auto converted = convert(*text)) return *converted;
    engine::Log::Error("Remote config error. default of " + key + " is not a " + typeName);
    return zero;
}

}  // namespace

void RemoteConfig::SetDefaults(Defaults defaults) { g_defaults = std::move(defaults); }

void RemoteConfig::DeclareKey(const std::string& key, const std::string& builtIn, double lowest, double highest) {
    auto& keys = DeclaredKeys();
    // A repeated declaration replaces the earlier one, so a key is in the list at most once.
    std::erase_if(keys, [&](const Declared& d) { return d.key == key; });
    keys.push_back({key, builtIn, {nullptr, lowest, highest}});
}

std::int64_t RemoteConfig::GetLong(const std::string& configName) {
    return Read<std::int64_t>(configName, "long", true, ToLong, 0);
}

bool RemoteConfig::GetBool(const std::string& configName) {
    return Read<bool>(configName, "bool", false, ToBool, false);
}

double RemoteConfig::GetDouble(const std::string& configName) {
    return Read<double>(configName, "double", true, ToDouble, 0.0);
}

std::string RemoteConfig::GetString(const std::string& configName) {
    // This converter cannot fail, so only an offline run or an absent key leads to the default; an
    // empty remote string is returned as it is.
    return Read<std::string>(configName, "string", true,
                             [](const std::string& s) { return std::optional<std::string>(s); }, std::string{});
}

std::vector<std::uint8_t> RemoteConfig::GetByteArray(const std::string& configName) {
    // The bytes are the characters of the text, with no decoding step.
    return Read<std::vector<std::uint8_t>>(
        configName, "byte array", false,
        [](const std::string& s) { return std::optional<std::vector<std::uint8_t>>(std::in_place, s.begin(), s.end()); },
        {});
}

int RemoteConfig::ConfigEvent::Add(Callback cb) {
    std::lock_guard lock(g_callbacksMutex);
    // Ids are not reused, so removing an old id twice cannot hit a newer callback.
    int id = g_nextCallback++;
    g_callbacks.emplace_back(id, std::move(cb));
    return id;
}

void RemoteConfig::ConfigEvent::Remove(int id) {
    std::lock_guard lock(g_callbacksMutex);
    // A callback that a running Invoke has already copied is still called after this returns.
    std::erase_if(g_callbacks, [id](auto& e) { return e.first == id; });
}

void RemoteConfig::ConfigEvent::Invoke() {
    std::vector<Callback> copy;
    {
        std::lock_guard lock(g_callbacksMutex);
        for (auto& [id, cb] : g_callbacks) copy.push_back(cb);
    }
    // Called outside the lock: a callback may register another one.
    for (auto& cb : copy) cb();
}

void RemoteConfig::UpdateConfig() { OnConfigUpdate.Invoke(); }
