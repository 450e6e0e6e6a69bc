#include "platform/RemoteConfigService.h"

#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/Log.h"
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

std::optional<std::string> HttpRemoteConfigService::ActiveValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = active_.find(key);
    if (it == active_.end()) return std::nullopt;
    return it->second;
}

bool HttpRemoteConfigService::ParseDocument(const std::string& body, std::map<std::string, std::string>& out,
                                            std::string* error) {
    auto doc = ParseJson(body, error);
    if (!doc) return false;
    if (!doc->is_object()) {
        if (error) *error = "remote configuration is not a JSON object";
        return false;
    }
    out.clear();
    for (auto& [k, v] : doc->items()) {
        if (v.is_string()) out[k] = v.get<std::string>();
        else if (v.is_boolean()) out[k] = v.get<bool>() ? "true" : "false";
        else if (v.is_number() || v.is_null()) out[k] = v.dump();
        // Nested values have no typed reader; they are skipped.
    }
    return true;
}

void HttpRemoteConfigService::Fetch(std::function<void(bool)> done) {
    if (url_.empty()) {
        if (done) MainThread::Post([done] { done(false); });
        return;
    }
    HttpClient::Current().Get(url_, {}, [this, done](HttpResponse r) {
        bool ok = false;
        if (!r.answered) {
            Log::Error("Remote config fetch failed: " + url_ + ": " + r.error);
        } else if (r.status != 200) {
            Log::Error("Remote config fetch failed: " + url_ + ": status " + std::to_string(r.status));
        } else {
            std::map<std::string, std::string> values;
            std::string error;
            if (ParseDocument(r.body, values, &error)) {
                std::lock_guard lock(mutex_);
                fetched_ = std::move(values);
                haveFetched_ = true;
                ok = true;
            } else {
                Log::Error("Remote config fetch failed: " + url_ + ": " + error);
            }
        }
        if (done) done(ok);
    });
}

bool HttpRemoteConfigService::Activate() {
    std::lock_guard lock(mutex_);
    if (!haveFetched_) return false;
    bool changed = active_ != fetched_;
    active_ = fetched_;
    haveFetched_ = false;
    return changed;
}

}  // namespace engine
