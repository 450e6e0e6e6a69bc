/*
 * Answers settings by key from four layers: values set in code, the environment, the settings file
 * and built-in defaults, the first that has the key winning. Load fills the middle two, and each
 * layer is a map of its own, so reloading one leaves the others alone. The data folder is worked
 * out from the same lookup, then from the user's environment.
 */
#include "platform/Settings.h"

#include <cstdlib>
#include <filesystem>

#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// A setting can be overridden from the environment only if it is paired with a variable here.
const std::pair<const char*, const char*> kEnvironment[] = {
    {Settings::kServerUrl, "SUDOKU_SERVER_URL"},
    {Settings::kRemoteConfigUrl, "SUDOKU_REMOTE_CONFIG_URL"},
    {Settings::kStoreUrl, "SUDOKU_STORE_URL"},
    {Settings::kDataDir, "SUDOKU_DATA_DIR"},
    {Settings::kAnalyticsUrl, "SUDOKU_ANALYTICS_URL"},
    {Settings::kReleaseFeedUrl, "SUDOKU_RELEASE_FEED_URL"},
};

}  // namespace

Settings& Settings::Current() {
    // Built-in values until the app loads the settings file and the environment into it.
    static Settings* settings = new Settings;
    return *settings;
}

Settings::Settings() {
    defaults_[kServerUrl] = "http://127.0.0.1:8080";
    defaults_[kRemoteConfigUrl] = "";
    defaults_[kStoreUrl] = "https://example.com/sudoku";
    defaults_[kDataDir] = "";
    defaults_[kAnalyticsUrl] = "";
    defaults_[kReleaseFeedUrl] = "";
}

void Settings::Load() {
    if (Resources::Exists("settings.json")) {
        if (auto text = Resources::ReadText("settings.json")) LoadFile(*text);
    }
    ReadEnvironment();
}

// A document that is not an object leaves the previous file values in place.
bool Settings::LoadFile(std::string_view json) {
    std::string error;
    std::optional<Json> doc = ParseJson(json, &error);
    if (!doc || !doc->IsObject()) {
        Log::Alert("Settings file is not a JSON object: " + (error.empty() ? std::string("wrong shape") : error));
        return false;
    }
    file_.clear();
    for (const auto& [key, value] : doc->Members()) {
        if (value.IsString()) file_[key] = value.AsString();
        else if (!value.IsNull()) file_[key] = DumpJson(value);
    }
    return true;
}

void Settings::ReadEnvironment() {
    environment_.clear();
    for (const auto& [key, variable] : kEnvironment) {
        // A variable that is set but empty still counts and hides the file's value.
        if (const char* value = std::getenv(variable)) environment_[key] = value;
    }
}

// An unknown key and a key set to nothing both give an empty string.
std::string Settings::Get(const std::string& key) const {
    for (const auto* layer : {&explicit_, &environment_, &file_, &defaults_}) {
        if (auto it = layer->find(key); it != layer->end()) return it->second;
    }
    return {};
}

void Settings::Set(const std::string& key, const std::string& value) { explicit_[key] = value; }

std::string Settings::DataDir() const {
    std::string dir = Get(kDataDir);
    if (!dir.empty()) return dir;
    // The XDG rules say a relative path is to be ignored, hence the test for a leading slash.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return (fs::path(xdg) / "sudoku").string();
    if (const char* home = std::getenv("HOME"); home && *home) {
        return (fs::path(home) / ".local" / "share" / "sudoku").string();
    }
    return (fs::current_path() / "sudoku-data").string();
}

// The path is returned even when the folder could not be made, so callers meet the failure when
// they open a file in it.
std::string Settings::EnsureDataDir() const {
    std::string dir = DataDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) Log::Alert("Cannot create the data folder " + dir + ": " + ec.message());
    return dir;
}

// Creates the folder as a side effect. The name must be relative, as joining an absolute path
// would replace the folder.
std::string Settings::DataPath(std::string_view fileName) const {
    return (fs::path(EnsureDataDir()) / fs::path(fileName)).string();
}

}  // namespace engine
