#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
// The run's mode, decided once at start-up: offline when the device has no internet connection.
// While offline every remote value reads as its built-in default, no analytics event is sent and
// the game server is never contacted.
struct RunMode {
    static inline bool isOffline = false;
};
}  // namespace engine

// Typed reads of remote values by key, falling back to the built-in default with a log line.
class RemoteConfig {
public:
    // The built-in defaults: the text of a key's default ("100", "True"), or nothing for a key
    // without one. The game installs its table of defaults before anything reads a value.
    using Defaults = std::function<std::optional<std::string>(const std::string& key)>;
    static void SetDefaults(Defaults defaults);
    // A key a component owns outside the game's table, with its built-in default and the range a
    // remote value must keep; the game's table wins for a key in both. Declared once, for the
    // whole program (at start-up, by the component's registration).
    static void DeclareKey(const std::string& key, const std::string& builtIn, double lowest, double highest);

    static std::int64_t GetLong(const std::string& configName);
    static bool GetBool(const std::string& configName);
    static double GetDouble(const std::string& configName);
    static std::string GetString(const std::string& configName);
    static std::vector<std::uint8_t> GetByteArray(const std::string& configName);

    // Raised after fresh values were activated and when a screen asks for a re-read.
    class ConfigEvent {
    public:
        using Callback = std::function<void()>;
        // Safe from any thread; returns an id for Remove.
        int Add(Callback cb);
        void Remove(int id);
        void Invoke();
        ConfigEvent& operator+=(Callback cb) { Add(std::move(cb)); return *this; }
    };
    static ConfigEvent OnConfigUpdate;

    // Calls every registered callback, first registered first.
    static void UpdateConfig();
};
