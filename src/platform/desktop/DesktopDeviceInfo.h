#pragma once

#include <string>
#include <string_view>

#include "platform/Device.h"

namespace engine {

class DesktopDeviceInfo : public DeviceInfo {
public:
    // A default route on an interface other than loopback: cheap, and sends nothing.
    bool InternetReachable() override;
    // From LANGUAGE, LC_ALL, LC_MESSAGES, LANG, the first that is set.
    Language SystemLanguageInfo() override;
    std::string AppVersion() override;

    // Whether a /proc/net/route or /proc/net/ipv6_route table holds a usable default route.
    static bool HasDefaultRoute(std::string_view ipv4Table, std::string_view ipv6Table);
};

}  // namespace engine
