/*
 * Keeps string tables as table, key, locale and text, and answers lookups in the selected locale.
 * Load reads the main JSON file of each built-in table and then the files in the folder of the
 * same name, passing each to LoadTable, which merges it into the shared tables and locale list.
 * Get only reads that state, apart from a mutex-guarded set of misses already logged. Code that
 * needs texts can wait through OnInitialized, and code that shows them can follow later switches
 * through OnLocaleChanged.
 */
#include "platform/Localization.h"

#include <algorithm>

#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace engine {

Localization& Localization::Current() {
    static Localization instance;
    return instance;
}

// The document is parsed into a local map first, so text that is not a JSON object returns false
// with the tables and locales as they were.
bool Localization::LoadTable(const std::string& table, std::string_view json) {
    std::string error;
    std::optional<Json> doc = ParseJson(json, &error);
    if (!doc || !doc->IsObject()) {
        Log::Alert("String table \"" + table + "\" is not valid: " + (error.empty() ? "not an object" : error));
        return false;
    }
    Entries entries;
    if (const Json* all = doc->Find("entries"); all && all->IsObject()) {
        for (const auto& [key, texts] : all->Members()) {
            if (!texts.IsObject()) continue;
            // The row is made before its texts are checked, so a key without a single string text
            // still exists for Has, while Get answers with the key itself.
            auto& row = entries[key];
            for (const auto& [locale, text] : texts.Members()) {
                if (text.IsString()) row[locale] = text.AsString();
            }
        }
    }
    if (const Json* codes = doc->Find("locales"); codes && codes->IsArray()) {
        for (const Json& code : codes->Items()) {
            // Codes keep the order in which they first appear across files; SelectLocaleAt indexes
            // this order.
            if (code.IsString() && std::find(locales_.begin(), locales_.end(), code.AsString()) == locales_.end()) {
                locales_.push_back(code.AsString());
            }
        }
    }
    auto& into = tables_[table];
    for (auto& [key, row] : entries) {
        if (into.count(key)) Log::Error("String table \"" + table + "\" defines \"" + key + "\" twice; the later one is used");
        // The whole row is replaced, not merged by locale: if an earlier file gave en and de and
        // this one gives only en, the de text is gone.
        into[key] = std::move(row);
    }
    return true;
}

bool Localization::Load() {
    bool ok = true;
    for (const char* table : {kUiText, kCollections}) {
        // Without this, loading a second time would report every key as defined twice.
        tables_.erase(table);
        std::optional<std::string> text = Resources::ReadText(std::string("strings/") + table + ".json");
        // LoadTable stands before "&& ok", so one failed file does not keep the later ones from
        // loading.
        ok = (text && LoadTable(table, *text)) && ok;
        // Each feature may keep its texts in a file of its own beside the table.
        std::string folder = std::string("strings/") + table;
        for (const std::string& part : Resources::ListFolder(folder)) {
            // The length test comes first because size() - 5 would wrap around for a shorter name
            // such as "a.js".
            if (part.size() < 5 || part.compare(part.size() - 5, 5, ".json") != 0) continue;
            std::optional<std::string> more = Resources::ReadText(folder + "/" + part);
            ok = (more && LoadTable(table, *more)) && ok;
        }
    }
    if (locales_.empty()) locales_.push_back(kFallbackLocale);
    if (std::find(locales_.begin(), locales_.end(), selected_) == locales_.end()) selected_ = locales_.front();
    initialized_ = true;
    // initialized_ is already true and the list is moved out, so a callback that calls
    // OnInitialized again runs at once and does not alter the list being walked. Callbacks run
    // even when a file failed.
    auto listeners = std::move(initListeners_);
    initListeners_.clear();
    for (auto& f : listeners) f();
    return ok;
}

// nextListener_ keeps counting, so an id handed out before the reset cannot remove a listener
// added after it.
void Localization::Reset() {
    tables_.clear();
    locales_.clear();
    selected_ = kFallbackLocale;
    initialized_ = false;
    initListeners_.clear();
    localeListeners_.clear();
    localeChanged_ = {};
    std::lock_guard lock(reportedMutex_);
    reported_.clear();
}

bool Localization::SelectLocale(const std::string& code) {
    if (std::find(locales_.begin(), locales_.end(), code) == locales_.end()) {
        Log::Error("Unknown locale \"" + code + "\"");
        return false;
    }
    if (code == selected_) return true;
    // Set before anyone is told, so listeners that call Get already receive the new locale's text.
    selected_ = code;
    // A listener may remove itself while being told.
    auto listeners = localeListeners_;
    for (auto& [id, f] : listeners) f();
    localeChanged_.Invoke();
    return true;
}

bool Localization::SelectLocaleAt(int index) {
    if (index < 0 || index >= int(locales_.size())) {
        Log::Error("No locale at index " + std::to_string(index));
        return false;
    }
    return SelectLocale(locales_[std::size_t(index)]);
}

// "de" gives "German (de)"; a code not in the list, such as "ja", comes back unchanged.
std::string Localization::LocaleName(const std::string& code) {
    static const std::pair<const char*, const char*> names[] = {
        {"en", "English"}, {"ru", "Russian"}, {"de", "German"}, {"fr", "French"}, {"es", "Spanish"},
        {"it", "Italian"}, {"pt", "Portuguese"}, {"uk", "Ukrainian"}, {"tr", "Turkish"}, {"pl", "Polish"},
    };
    for (const auto& [c, name] : names) {
        if (code == c) return std::string(name) + " (" + code + ")";
    }
    return code;
}

std::string Localization::Get(std::string_view table, std::string_view key) const {
    if (auto t = tables_.find(table); t != tables_.end()) {
        if (auto e = t->second.find(key); e != t->second.end()) {
            for (const std::string& locale : {selected_, std::string(kFallbackLocale)}) {
                // An empty text counts as missing, so an untranslated entry falls through to the
                // fallback locale.
                if (auto text = e->second.find(locale); text != e->second.end() && !text->second.empty()) {
                    return text->second;
                }
            }
        }
    }
    std::string id = std::string(table) + "/" + std::string(key);
    {
        std::lock_guard lock(reportedMutex_);
        // insert reports whether the id is new, so a text looked up every frame is logged once
        // until Reset.
        if (!reported_.insert(id).second) return std::string(key);
    }
    Log::Error("Missing localized text \"" + std::string(key) + "\" in table \"" + std::string(table) + "\"");
    return std::string(key);
}

bool Localization::Has(std::string_view table, std::string_view key) const {
    auto t = tables_.find(table);
    return t != tables_.end() && t->second.find(key) != t->second.end();
}

void Localization::OnInitialized(std::function<void()> callback) {
    if (!callback) return;
    if (initialized_) callback();
    else initListeners_.push_back(std::move(callback));
}

int Localization::OnLocaleChanged(std::function<void()> callback) {
    int id = nextListener_++;
    localeListeners_.emplace_back(id, std::move(callback));
    return id;
}

void Localization::RemoveListener(int id) {
    std::erase_if(localeListeners_, [id](const auto& l) { return l.first == id; });
}

}  // namespace engine
