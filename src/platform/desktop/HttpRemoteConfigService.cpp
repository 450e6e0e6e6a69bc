#include "platform/desktop/HttpRemoteConfigService.h"

#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace engine {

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
    if (!doc->IsObject()) {
        if (error) *error = "remote configuration is not a JSON object";
        return false;
    }
    out.clear();
    for (const auto& [k, v] : doc->Members()) {
        if (v.IsString()) out[k] = v.AsString();
        else if (v.IsBool()) out[k] = v.AsBool() ? "true" : "false";
        else if (v.IsNumber() || v.IsNull()) out[k] = DumpJson(v);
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
