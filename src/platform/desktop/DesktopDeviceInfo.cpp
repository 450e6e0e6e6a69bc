#include "platform/desktop/DesktopDeviceInfo.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace engine {

namespace {

std::string ReadAll(const char* path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

bool DesktopDeviceInfo::HasDefaultRoute(std::string_view ipv4Table, std::string_view ipv6Table) {
    // Iface Destination Gateway Flags ...; a default route has destination 0 and the up flag.
    std::istringstream v4{std::string(ipv4Table)};
    std::string line;
    std::getline(v4, line);  // header
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string iface, dest, gateway, flags;
        if (!(fields >> iface >> dest >> gateway >> flags)) continue;
        if (iface != "lo" && dest == "00000000" && (std::strtoul(flags.c_str(), nullptr, 16) & 0x1)) return true;
    }
    // dest prefix-len src src-len next-hop metric refcnt use flags iface; no header.
    std::istringstream v6{std::string(ipv6Table)};
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string dest, destLen, src, srcLen, hop, metric, ref, use, flags, iface;
        if (!(fields >> dest >> destLen >> src >> srcLen >> hop >> metric >> ref >> use >> flags >> iface)) continue;
        const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
        // Up, and not a reject route (the kernel keeps an unreachable default on loopback).
        if (iface != "lo" && destLen == "00" && dest == std::string(32, '0') && (f & 0x1) && !(f & 0x200)) return true;
    }
    return false;
}

bool DesktopDeviceInfo::InternetReachable() {
    return HasDefaultRoute(ReadAll("/proc/net/route"), ReadAll("/proc/net/ipv6_route"));
}

Language DesktopDeviceInfo::SystemLanguageInfo() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            // LANGUAGE is a priority list: "ru:en"
            std::string_view v(value);
            return LanguageFromLocale(v.substr(0, v.find(':')));
        }
    }
    return LanguageFromLocale("");
}

std::string DesktopDeviceInfo::AppVersion() { return SUDOKU_VERSION; }

}  // namespace engine
