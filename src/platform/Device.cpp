/*
 * Keeps the current device facts, with a fake in their place while none is set, and turns a locale
 * name into a language code and its English name. The pointer is not owned, and setting null
 * restores the fake.
 */
#include "platform/Device.h"

#include <cctype>
#include <string>

namespace engine {

namespace {
FakeDeviceInfo g_unwired;
DeviceInfo* g_current = nullptr;
}  // namespace

DeviceInfo& DeviceInfo::Current() { return g_current ? *g_current : g_unwired; }
void DeviceInfo::SetCurrent(DeviceInfo* d) { g_current = d; }

Language LanguageFromLocale(std::string_view locale) {
    // "ru_RU.UTF-8@euro" -> "ru"
    std::string code(locale.substr(0, locale.find_first_of("_.@-")));
    for (char& c : code) c = char(std::tolower(static_cast<unsigned char>(c)));
    // "C.UTF-8" is cut to "c" and becomes English, as does a locale with nothing before its first
    // separator.
    if (code.empty() || code == "c" || code == "posix") code = "en";
    static const std::pair<const char*, const char*> names[] = {
        {"en", "English"},  {"ru", "Russian"},   {"uk", "Ukrainian"}, {"be", "Belarusian"}, {"de", "German"},
        {"fr", "French"},   {"es", "Spanish"},   {"it", "Italian"},   {"pt", "Portuguese"}, {"pl", "Polish"},
        {"cs", "Czech"},    {"nl", "Dutch"},     {"sv", "Swedish"},   {"fi", "Finnish"},    {"da", "Danish"},
        {"nb", "Norwegian"}, {"no", "Norwegian"}, {"tr", "Turkish"},  {"el", "Greek"},      {"hu", "Hungarian"},
        {"ro", "Romanian"}, {"bg", "Bulgarian"}, {"ja", "Japanese"},  {"ko", "Korean"},     {"zh", "Chinese"},
        {"ar", "Arabic"},   {"he", "Hebrew"},    {"kk", "Kazakh"},
    };
    // The region is already cut off, so "pt_BR" and "pt_PT" both find Portuguese.
    for (const auto& [c, name] : names) {
        if (code == c) return {code, name};
    }
    // An unlisted language keeps its code, so callers can still tell it from others.
    return {code, "Unknown"};
}

}  // namespace engine
