#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Event.h"

namespace engine {

// Localized string tables ("UI Text", "Collections and stickers") read from
// assets/strings/<table>.json and then from every .json file in assets/strings/<table>/ (one per
// feature), all in the same form:
//   {"locales": ["en", "ru"], "entries": {"Easy": {"en": "Easy", "ru": "Лёгкий"}, ...}}
// Main thread only.
class Localization {
public:
    static constexpr const char* kUiText = "UI Text";
    static constexpr const char* kCollections = "Collections and stickers";
    static constexpr const char* kFallbackLocale = "en";

    static Localization& Current();

    // Reads every table from the resources, then reports initialised. False when a table was
    // missing or broken (the others still load; the error is logged).
    bool Load();
    // Adds the entries of one table's JSON text (tests, and Load itself); an entry already there is
    // replaced, with an error logged.
    bool LoadTable(const std::string& table, std::string_view json);
    // Forgets tables, selection and listeners (tests).
    void Reset();

    // Locale codes in the tables' order ("en", "ru").
    const std::vector<std::string>& Locales() const { return locales_; }
    const std::string& SelectedLocale() const { return selected_; }
    // Switches every text; false (and no change) for a locale not in the list.
    bool SelectLocale(const std::string& code);
    bool SelectLocaleAt(int index);
    // "English (en)", "Russian (ru)"; the code itself for a language without a known name.
    static std::string LocaleName(const std::string& code);

    // The entry in the selected locale, else in English, else the key itself; a missing entry is
    // logged once per table and key.
    std::string Get(std::string_view table, std::string_view key) const;
    bool Has(std::string_view table, std::string_view key) const;

    bool IsInitialized() const { return initialized_; }
    // Called when loading completes, or at once when it already has.
    void OnInitialized(std::function<void()> callback);
    // Called after every change of the selected locale. Returns an id for RemoveListener.
    int OnLocaleChanged(std::function<void()> callback);
    void RemoveListener(int id);
    // Raised after every change of the selected locale, once the labels of keys show it: for
    // what puts a text together in code.
    Event<>& LocaleChanged() { return localeChanged_; }

private:
    using Entries = std::map<std::string, std::map<std::string, std::string>, std::less<>>;
    std::map<std::string, Entries, std::less<>> tables_;
    std::vector<std::string> locales_;
    std::string selected_ = kFallbackLocale;
    bool initialized_ = false;
    std::vector<std::function<void()>> initListeners_;
    std::vector<std::pair<int, std::function<void()>>> localeListeners_;
    Event<> localeChanged_;
    int nextListener_ = 1;
    mutable std::mutex reportedMutex_;
    mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace engine
