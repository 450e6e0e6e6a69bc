// The remote configuration: a fetched document either is refused with a reason or gives flat
// key → text values, and every typed reader turns any text, fetched or built in, into a value
// without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "FuzzCheck.h"
#include "board/Truncate.h"
#include "platform/Log.h"
#include "platform/RemoteConfig.h"
#include "platform/RemoteConfigService.h"
#include "platform/desktop/HttpRemoteConfigService.h"
#include "services/DefaultValues.h"

namespace {

void ReadEveryWay(const std::string& key) {
    (void)RemoteConfig::GetLong(key);
    (void)TruncateToInt(RemoteConfig::GetDouble(key));
    (void)RemoteConfig::GetBool(key);
    (void)RemoteConfig::GetString(key);
    (void)RemoteConfig::GetByteArray(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    std::string body(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values;
    std::string why;
    engine::StaticRemoteConfigService remote;
    if (engine::HttpRemoteConfigService::ParseDocument(body, values, &why)) {
        for (const auto& [key, value] : values) remote.SetActive(key, value);
    } else {
        FUZZ_CHECK(!why.empty());
        // The text itself as the value of keys the game reads as numbers.
        for (const char* key : {"max_fails_easy", "helps_hard", "exp_for_level_base", "half_first_level"})
            remote.SetActive(key, body);
    }
    DefaultValues::isOffline = false;
    DefaultValues::SetDefault();
    engine::RemoteConfigService::SetCurrent(&remote);
    for (const auto& [key, value] : values) ReadEveryWay(key);
    for (const char* key : {"max_fails_easy", "helps_hard", "exp_for_level_base", "half_first_level", "absent"})
        ReadEveryWay(key);
    engine::RemoteConfigService::SetCurrent(nullptr);
    return 0;
}
