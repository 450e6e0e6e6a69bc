/*
 * Keeps text settings in two maps under one mutex: staged values wait in fetched_ until Activate()
 * merges them into active_, the only map that reads consult. Access goes through one global
 * pointer that is not owned here; while it is null, Current() hands out an empty static service
 * instead.
 */
#include "platform/RemoteConfigService.h"

#include "platform/MainThread.h"

namespace engine {

namespace {
StaticRemoteConfigService g_empty;
RemoteConfigService* g_service = nullptr;
}  // namespace

RemoteConfigService& RemoteConfigService::Current() { return g_service ? *g_service : g_empty; }
void RemoteConfigService::SetCurrent(RemoteConfigService* s) { g_service = s; }

std::optional<std::string> StaticRemoteConfigService::ActiveValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = active_.find(key);
    if (it == active_.end()) return std::nullopt;
    return it->second;
}

void StaticRemoteConfigService::Fetch(std::function<void(bool)> done) {
    if (done) MainThread::Post([done] { done(true); });
}

bool StaticRemoteConfigService::Activate() {
    std::lock_guard lock(mutex_);
    if (fetched_.empty()) return false;
    // Merges instead of replacing, so an active key that was not staged keeps its value.
    for (auto& [k, v] : fetched_) active_[k] = v;
    fetched_.clear();
    return true;
}

void StaticRemoteConfigService::SetFetched(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    fetched_[key] = value;
}

void StaticRemoteConfigService::SetActive(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    active_[key] = value;
}

}  // namespace engine
