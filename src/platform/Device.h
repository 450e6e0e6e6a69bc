#pragma once

#include <string>
#include <string_view>

namespace engine {

struct Language {
    std::string code;  // "ru"
    std::string name;  // "Russian"; "Unknown" for a language without a known name
};

// Facts about the device the game runs on.
class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    virtual bool InternetReachable() = 0;
    // English name of the system language, such as "Russian".
    virtual std::string SystemLanguage() { return SystemLanguageInfo().name; }
    // "ru"
    virtual std::string SystemLanguageCode() { return SystemLanguageInfo().code; }
    virtual Language SystemLanguageInfo() = 0;
    virtual std::string AppVersion() = 0;

    // The device facts game code uses: an offline English device until the app or a test sets another.
    static DeviceInfo& Current();
    static void SetCurrent(DeviceInfo* d);
};

// Language of a POSIX locale name: "ru_RU.UTF-8" -> {"ru", "Russian"}; "C", "POSIX" and empty
// are English.
Language LanguageFromLocale(std::string_view locale);

class FakeDeviceInfo : public DeviceInfo {
public:
    bool InternetReachable() override { return reachable; }
    Language SystemLanguageInfo() override { return language; }
    std::string AppVersion() override { return version; }

    bool reachable = false;
    Language language{"en", "English"};
    std::string version = "0.0.0";
};

}  // namespace engine
