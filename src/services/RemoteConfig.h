#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Typed reads of remote values by key, falling back to the built-in default with a log line.
class RemoteConfig {
public:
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
