/*
 * Checks how settings are layered, where the data folder lies, and how the desktop device
 * information reads locale names and routing tables. A Settings object starts from built-in
 * values, and LoadFile, ReadEnvironment and Set then each override what came before, so the order
 * of the calls is the precedence. ScopedEnv pins the variables a test depends on, since the
 * environment is shared by the whole process. The routing checks pass table text straight in, so
 * they do not depend on the machine's network.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/desktop/DesktopDeviceInfo.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

using engine::Settings;

namespace {

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied before setenv runs, because the pointer from getenv may not survive a change to
        // the environment.
        if (const char* old = getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    // Empty means the variable was not set, which differs from set to an empty string: the
    // destructor then unsets it.
    std::optional<std::string> old_;
};

}  // namespace

TEST(Settings, FileThenEnvironmentThenCommandLine) {
    ScopedEnv server("SUDOKU_SERVER_URL", "http://127.0.0.1:9000");
    // Unset, so that the file's value must come through ReadEnvironment unchanged whatever the
    // machine has set.
    ScopedEnv store("SUDOKU_STORE_URL", nullptr);
    ScopedEnv remote("SUDOKU_REMOTE_CONFIG_URL", nullptr);
    ScopedEnv data("SUDOKU_DATA_DIR", "/tmp/from-env");

    Settings s;
    // The variable already says port 9000, but it has no effect on this value before
    // ReadEnvironment.
    EXPECT_EQ(s.ServerUrl(), "http://127.0.0.1:8080");
    EXPECT_EQ(s.RemoteConfigUrl(), "");
    ASSERT_TRUE(s.LoadFile(R"({"serverUrl":"http://file:1","storeUrl":"https://file/store","remoteConfigUrl":"http://file/rc"})"));
    EXPECT_EQ(s.ServerUrl(), "http://file:1");
    s.ReadEnvironment();
    EXPECT_EQ(s.ServerUrl(), "http://127.0.0.1:9000");
    EXPECT_EQ(s.StoreUrl(), "https://file/store");
    EXPECT_EQ(s.RemoteConfigUrl(), "http://file/rc");
    EXPECT_EQ(s.DataDir(), "/tmp/from-env");
    s.Set(Settings::kServerUrl, "http://127.0.0.1:7000");
    s.Set(Settings::kDataDir, "/tmp/from-command-line");
    EXPECT_EQ(s.ServerUrl(), "http://127.0.0.1:7000");
    EXPECT_EQ(s.DataDir(), "/tmp/from-command-line");

    engine::LogCapture log;
    // Valid JSON, but an array where an object is needed, so the shape alone must make it fail.
    EXPECT_FALSE(s.LoadFile("[1]"));
    EXPECT_TRUE(log.ContainsError("Settings"));
    EXPECT_EQ(s.StoreUrl(), "https://file/store");  // a bad file changes nothing
}

TEST(Settings, DataFolderFollowsXdgAndIsCreatedOnDemand) {
    ScopedEnv data("SUDOKU_DATA_DIR", nullptr);
    const auto base = std::filesystem::temp_directory_path() / ("sudoku-xdg-" + std::to_string(getpid()));
    std::filesystem::remove_all(base);
    {
        ScopedEnv xdg("XDG_DATA_HOME", base.c_str());
        Settings s;
        s.ReadEnvironment();
        EXPECT_EQ(s.DataDir(), (base / "sudoku").string());
        // Asking for the folder's name creates nothing; DataPath below does.
        EXPECT_FALSE(std::filesystem::exists(base / "sudoku"));
        EXPECT_EQ(s.DataPath("prefs.db"), (base / "sudoku" / "prefs.db").string());
        EXPECT_TRUE(std::filesystem::is_directory(base / "sudoku"));
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/player");
        // Works without ReadEnvironment. Only the name is asked for, so the test needs no such
        // home folder.
        EXPECT_EQ(Settings().DataDir(), "/home/player/.local/share/sudoku");
    }
    std::filesystem::remove_all(base);
}

TEST(Settings, ShippedFileNamesEveryKey) {
    engine::Resources::SetRoot(SUDOKU_ASSETS);
    auto text = engine::Resources::ReadText("settings.json");
    ASSERT_TRUE(text);
    auto doc = engine::ParseJson(*text);
    ASSERT_TRUE(doc && doc->IsObject());
    for (const char* key : {Settings::kServerUrl, Settings::kRemoteConfigUrl, Settings::kStoreUrl, Settings::kDataDir}) {
        const engine::Json* value = doc->Find(key);
        // Stops the test on a missing key, since the next line dereferences the pointer.
        ASSERT_TRUE(value) << key;
        EXPECT_TRUE(value->IsString()) << key;
    }
}

TEST(DeviceInfo, SystemLanguageFromLocaleVariables) {
    struct Case {
        const char* locale;
        const char* code;
        const char* name;
    } cases[] = {
        {"ru_RU.UTF-8", "ru", "Russian"}, {"en_GB.UTF-8", "en", "English"}, {"C", "en", "English"},
        {"POSIX", "en", "English"},       {"", "en", "English"},            {"de_DE@euro", "de", "German"},
        {"xx_YY", "xx", "Unknown"},       {"RU", "ru", "Russian"},
    };
    // The encoding after the dot and the modifier after the at sign are dropped and case is
    // ignored, so RU gives ru. C, POSIX and an empty locale count as English; an unlisted language
    // keeps its code but is named Unknown.
    for (const Case& c : cases) {
        engine::Language l = engine::LanguageFromLocale(c.locale);
        EXPECT_EQ(l.code, c.code) << c.locale;
        EXPECT_EQ(l.name, c.name) << c.locale;
    }
    // The two variables disagree on purpose: the first entry of the LANGUAGE list must win over
    // LC_ALL.
    ScopedEnv language("LANGUAGE", "ru:en");
    ScopedEnv all("LC_ALL", "en_US.UTF-8");
    engine::DesktopDeviceInfo device;
    EXPECT_EQ(device.SystemLanguage(), "Russian");
    EXPECT_EQ(device.SystemLanguageCode(), "ru");
    EXPECT_FALSE(device.AppVersion().empty());
}

TEST(DeviceInfo, ReachabilityNeedsADefaultRouteOffLoopback) {
    const std::string header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const std::string lanOnly = header + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    const std::string withDefault = lanOnly + "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    // Differs from withDefault only in the flags, 0002 against 0003: the lowest bit, which marks a
    // route as up, is clear.
    const std::string downDefault = lanOnly + "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string zeros(32, '0');
    // An all-zero destination with prefix length 00 is a default route in form, but its device is
    // lo, so it must not count.
    const std::string v6Unreachable = zeros + " 00 " + zeros + " 00 " + zeros + " ffffffff 00000001 00000000 00200200 lo\n";
    const std::string v6Default = zeros + " 00 " + zeros + " 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n";
    using engine::DesktopDeviceInfo;
    EXPECT_FALSE(DesktopDeviceInfo::HasDefaultRoute(header, ""));
    EXPECT_FALSE(DesktopDeviceInfo::HasDefaultRoute(lanOnly, v6Unreachable));
    EXPECT_FALSE(DesktopDeviceInfo::HasDefaultRoute(downDefault, ""));
    EXPECT_TRUE(DesktopDeviceInfo::HasDefaultRoute(withDefault, ""));
    // An IPv6 default route is enough by itself; the IPv4 table here is just its header.
    EXPECT_TRUE(DesktopDeviceInfo::HasDefaultRoute(header, v6Default));
}
