/*
 * Chooses the update service in use, names the enum values as text, and implements the test
 * double, whose answers are posted to the main-thread queue.
 */
#include "platform/AppUpdate.h"

#include "platform/MainThread.h"

namespace engine {

namespace {
FakeAppUpdateService g_unwired;
AppUpdateService* g_current = nullptr;
}  // namespace

AppUpdateService& AppUpdateService::Current() { return g_current ? *g_current : g_unwired; }
void AppUpdateService::SetCurrent(AppUpdateService* s) { g_current = s; }

const char* NameOf(UpdateAvailability a) {
    switch (a) {
    case UpdateAvailability::Unknown: return "UNKNOWN";
    case UpdateAvailability::NotAvailable: return "UPDATE_NOT_AVAILABLE";
    case UpdateAvailability::Available: return "UPDATE_AVAILABLE";
    case UpdateAvailability::InProgress: return "DEVELOPER_TRIGGERED_UPDATE_IN_PROGRESS";
    }
    // Reached only by a value outside the enum.
    return "UNKNOWN";
}

const char* NameOf(AppUpdateType t) { return t == AppUpdateType::Immediate ? "IMMEDIATE" : "FLEXIBLE"; }

void FakeAppUpdateService::RequestInfo(std::function<void(bool ok, AppUpdateInfo info)> done) {
    ++requests;
    // The outcome and info are copied at the request, so changing the fields before the queue runs
    // doesn't alter this answer.
    MainThread::Post([done = std::move(done), ok = requestSucceeds, info = info] {
        if (done) done(ok, info);
    });
}

void FakeAppUpdateService::StartUpdate(const AppUpdateInfo&, const AppUpdateOptions& options,
                                       std::function<void(bool ok)> done) {
    // Recorded at once, while the answer waits in the queue. It is true even when requestSucceeds
    // is false.
    started.push_back(options);
    MainThread::Post([done = std::move(done)] {
        if (done) done(true);
    });
}

}  // namespace engine
