/*
 * Fetches a flat set of named values as JSON over HTTP and serves them as text once activated.
 * Fetch parses the answer into a fetched set, Activate copies that set over the active one, and
 * ActiveValue reads only the active one, so values do not change under the game until it asks.
 * Both sets sit behind one mutex in a shared object that the request callback also holds, so an
 * answer can arrive after the service is gone.
 */
#include "platform/desktop/HttpRemoteConfigService.h"

#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace engine {

HttpRemoteConfigService::HttpRemoteConfigService(std::string url, HttpClient* client)
    : url_(std::move(url)), client_(client) {}

// Returns a copy, so the result stays valid when a later Activate replaces the map.
std::optional<std::string> HttpRemoteConfigService::ActiveValue(const std::string& key) const {
    std::lock_guard lock(values_->mutex);
    auto it = values_->active.find(key);
    if (it == values_->active.end()) return std::nullopt;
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
    // Cleared only after the document proved to be an object, so a failed parse leaves out
    // untouched.
    out.clear();
    for (const auto& [k, v] : doc->Members()) {
        // Everything is kept as text: true becomes "true", and a number or null its JSON form.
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
    HttpClient& client = client_ ? *client_ : HttpClient::Current();
    // One line a run when the address fails: the player gave it and may want to fix it.
    client.Get(url_, {}, [url = url_, values = values_, done](HttpResponse r) {
        bool ok = false;
        if (!r.answered) {
            Log::Warning("Remote config fetch failed: " + url + ": " + r.error);
        } else if (r.status != 200) {
            Log::Warning("Remote config fetch failed: " + url + ": status " + std::to_string(r.status));
        } else {
            std::map<std::string, std::string> parsed;
            std::string error;
            if (ParseDocument(r.body, parsed, &error)) {
                std::lock_guard lock(values->mutex);
                // The new set replaces an earlier one that was not activated yet; a failed fetch
                // leaves that one in place.
                values->fetched = std::move(parsed);
                values->haveFetched = true;
                ok = true;
            } else {
                Log::Warning("Remote config fetch failed: " + url + ": " + error);
            }
        }
        if (done) done(ok);
    });
}

// Returns true only if the values differ from before. A second call without a new fetch returns
// false, as does activating an identical set.
bool HttpRemoteConfigService::Activate() {
    std::lock_guard lock(values_->mutex);
    if (!values_->haveFetched) return false;
    bool changed = values_->active != values_->fetched;
    // The whole map is replaced, so a key absent from the newest document is no longer active.
    values_->active = values_->fetched;
    values_->haveFetched = false;
    return changed;
}

}  // namespace engine
