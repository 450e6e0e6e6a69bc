/*
 * Hands out the clipboard last set, or an in-memory one when that is null.
 */
#include "platform/Clipboard.h"

namespace engine {

namespace {
FakeClipboard g_unwired;
Clipboard* g_current = nullptr;
}  // namespace

Clipboard& Clipboard::Current() { return g_current ? *g_current : g_unwired; }
void Clipboard::SetCurrent(Clipboard* c) { g_current = c; }

}  // namespace engine
