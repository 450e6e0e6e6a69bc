#pragma once

#include <map>
#include <string>
#include <string_view>

namespace engine {

// Addresses and folders the game is configured with:
//   "serverUrl"        the game server's base address
//   "remoteConfigUrl"  the remote-configuration address; empty for none
//   "storeUrl"         the app's store page
//   "analyticsUrl"     where analytics events are posted; empty: they stay in a file
//   "releaseFeedUrl"   the release feed the update check reads; empty for none
//   "dataDir"          where saved data goes; empty for $XDG_DATA_HOME/sudoku (~/.local/share/sudoku)
// Each comes from assets/settings.json, then an environment variable (SUDOKU_SERVER_URL,
// SUDOKU_REMOTE_CONFIG_URL, SUDOKU_STORE_URL, SUDOKU_ANALYTICS_URL, SUDOKU_RELEASE_FEED_URL,
// SUDOKU_DATA_DIR), then Set() (the command line), the later winning.
class Settings {
public:
    static constexpr const char* kServerUrl = "serverUrl";
    static constexpr const char* kRemoteConfigUrl = "remoteConfigUrl";
    static constexpr const char* kStoreUrl = "storeUrl";
    static constexpr const char* kDataDir = "dataDir";
    static constexpr const char* kAnalyticsUrl = "analyticsUrl";
    static constexpr const char* kReleaseFeedUrl = "releaseFeedUrl";

    // Built-in values until Load() (the app) reads the settings file and the environment.
    static Settings& Current();

    // Built-in defaults only.
    Settings();
    // Reads assets/settings.json (a missing file leaves the defaults) and the environment.
    void Load();
    // The settings file's contents; false, with an error logged, when it is not a JSON object.
    bool LoadFile(std::string_view json);
    void ReadEnvironment();

    std::string Get(const std::string& key) const;
    void Set(const std::string& key, const std::string& value);

    std::string ServerUrl() const { return Get(kServerUrl); }
    std::string RemoteConfigUrl() const { return Get(kRemoteConfigUrl); }
    std::string StoreUrl() const { return Get(kStoreUrl); }
    std::string AnalyticsUrl() const { return Get(kAnalyticsUrl); }
    std::string ReleaseFeedUrl() const { return Get(kReleaseFeedUrl); }
    // The data folder with the XDG default resolved.
    std::string DataDir() const;
    // Creates the data folder when missing and returns it.
    std::string EnsureDataDir() const;
    // A file in the data folder (the folder is created).
    std::string DataPath(std::string_view fileName) const;

private:
    std::map<std::string, std::string> defaults_, file_, environment_, explicit_;
};

}  // namespace engine
