#include "platform/PushService.h"

namespace engine {

namespace {
// Handlers registered here are kept and never called.
FakePushService g_unwired;
PushService* g_current = nullptr;
}  // namespace

PushService& PushService::Current() { return g_current ? *g_current : g_unwired; }
void PushService::SetCurrent(PushService* s) { g_current = s; }

}  // namespace engine
