/*
 * Keeps the process-wide browser, with a recording fake in its place while none is set, and judges
 * addresses by their form alone.
 */
#include "platform/Browser.h"

#include <cctype>

namespace engine {

namespace {
FakeBrowser g_unwired;
Browser* g_current = nullptr;
}  // namespace

Browser& Browser::Current() { return g_current ? *g_current : g_unwired; }
void Browser::SetCurrent(Browser* b) { g_current = b; }

bool Browser::IsOpenableUrl(std::string_view url) {
    auto sep = url.find("://");
    if (sep == std::string_view::npos || sep == 0 || url.size() > 2048) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (std::size_t i = 0; i < sep; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    // Bytes from 0x80 up pass, so unescaped UTF-8 is accepted.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return sep + 3 < url.size();
}

}  // namespace engine
