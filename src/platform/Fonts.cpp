/*
 * Keeps a borrowed pointer to the coverage in use, falling back to g_any while it is null.
 */
#include "platform/Fonts.h"

namespace engine {

namespace {
AnyFontCoverage g_any;
FontCoverage* g_current = nullptr;
}  // namespace

FontCoverage& FontCoverage::Current() { return g_current ? *g_current : g_any; }
void FontCoverage::SetCurrent(FontCoverage* f) { g_current = f; }

}  // namespace engine
