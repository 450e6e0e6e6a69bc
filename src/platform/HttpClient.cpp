/*
 * Form-encodes text and implements two HTTP clients that answer without a network, behind a
 * switchable current client. Both record the request and post its callback to the main-thread
 * queue. The offline client fails every request; the scripted one takes the oldest answer queued
 * for the URL, then one for "*", and otherwise parks the callback until RespondNext() supplies a
 * response.
 */
#include "platform/HttpClient.h"

#include <algorithm>
#include <cctype>

#include "platform/MainThread.h"

namespace engine {

namespace {
OfflineHttpClient g_unwired;
HttpClient* g_current = nullptr;
}  // namespace

std::string UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Worst case: every byte becomes three characters.
    out.reserve(text.size() * 3);
    // The bytes must be unsigned: a negative char is undefined for isalnum and would index hex out
    // of range.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High half first: '&' is 0x26, so it becomes "%26".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += UrlEncode(name) + "=" + UrlEncode(value);
    }
    return out;
}

// Nothing but the app wires a client that reaches the network; anything else gets no answer.
HttpClient& HttpClient::Current() { return g_current ? *g_current : g_unwired; }

// Stores the bare pointer without owning it, so the client must outlive its use here; null brings
// back the offline client.
void HttpClient::SetCurrent(HttpClient* c) { g_current = c; }

void OfflineHttpClient::Post(const std::string& url, const HttpHeaders& headers, const std::string& formBody, Done done) {
    Handle({"POST", url, headers, formBody}, std::move(done));
}

void OfflineHttpClient::Get(const std::string& url, const HttpHeaders& headers, Done done) {
    Handle({"GET", url, headers, {}}, std::move(done));
}

void OfflineHttpClient::Handle(Request r, Done done) {
    requests_.push_back(std::move(r));
    MainThread::Post([done = std::move(done)]() mutable {
        if (done) done(HttpResponse{false, 0, {}, "no network in this run"});
    });
}

void ScriptedHttpClient::Post(const std::string& url, const HttpHeaders& headers, const std::string& formBody,
                              Done done) {
    Handle({"POST", url, headers, formBody}, std::move(done));
}

void ScriptedHttpClient::Get(const std::string& url, const HttpHeaders& headers, Done done) {
    Handle({"GET", url, headers, {}}, std::move(done));
}

void ScriptedHttpClient::Handle(Request r, Done done) {
    // Copied because r is moved into the record before the lookup needs its URL.
    std::string url = r.url;
    requests_.push_back(std::move(r));
    for (const std::string& key : {url, std::string("*")}) {
        auto it = answers_.find(key);
        // A queue whose answers are used up stays in the map and counts as no answer.
        if (it == answers_.end() || it->second.empty()) continue;
        HttpResponse answer = std::move(it->second.front());
        it->second.pop_front();
        MainThread::Post([done = std::move(done), answer = std::move(answer)]() mutable {
            if (done) done(std::move(answer));
        });
        return;
    }
    // Parked under the request's own URL; an answer queued later does not wake it, only
    // RespondNext() does.
    waiting_.emplace_back(url, std::move(done));
}

void ScriptedHttpClient::Answer(const std::string& url, int status, std::string body) {
    Queue(url, {true, status, std::move(body), {}});
}

void ScriptedHttpClient::NoAnswer(const std::string& url, std::string error) {
    Queue(url, {false, 0, {}, std::move(error)});
}

void ScriptedHttpClient::Queue(const std::string& url, HttpResponse response) {
    answers_[url].push_back(std::move(response));
}

bool ScriptedHttpClient::RespondNext(const std::string& url, HttpResponse response) {
    // Requests are appended in order, so the first match is the oldest.
    auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& w) { return w.first == url; });
    if (it == waiting_.end()) return false;
    Done done = std::move(it->second);
    waiting_.erase(it);
    MainThread::Post([done = std::move(done), response = std::move(response)]() mutable {
        if (done) done(std::move(response));
    });
    return true;
}

std::size_t ScriptedHttpClient::Waiting() const { return waiting_.size(); }

}  // namespace engine
