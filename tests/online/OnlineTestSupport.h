/*
 * Runs online-play tests against a game server held in memory, with no network. A request posted
 * by the client is recorded, passed through the faults a test has switched on, then answered from
 * the account maps, and the response is queued on the main thread, so callbacks run only as that
 * queue is worked through. The fixture installs this server and the other fake services, opens the
 * tournaments screen, lets the engine run, and reads the table texts back from the scene. Tests
 * therefore set up accounts and faults before the step that sends the requests, and look at the
 * recorded requests or the rows afterwards.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "menus/MenuTestSupport.h"
#include "online/ChangeAvatar.h"
#include "online/DailyTournaments.h"
#include "online/Nickname.h"
#include "online/ServerController.h"
#include "online/TournamentDates.h"
#include "online/WeeklyTournaments.h"
#include "platform/HttpClient.h"
#include "platform/Identity.h"
#include "platform/MainThread.h"
#include "platform/Pictures.h"
#include "platform/Settings.h"
#include "services/LoadFirebase.h"

namespace onlinetest {

// A form body as a map; later keys of the same name are kept in order in `all`.
struct Form {
    // Holds the last value of a repeated key, while `all` has every pair. Reading a missing key
    // with operator[] gives an empty string.
    std::map<std::string, std::string> one;
    std::vector<std::pair<std::string, std::string>> all;
    static std::string Decode(const std::string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') out += ' ';
            else if (s[i] == '%' && i + 2 < s.size()) {
                out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else out += s[i];
        }
        return out;
    }
    // Splits on '&' and '=' before decoding, so an encoded "%26" inside a value can't end the
    // pair. For "a=1&b=x%26y" the pairs are a, "1" and b, "x&y". A part without '=' becomes a key
    // with an empty value, and an empty body gives no pairs.
    explicit Form(const std::string& body) {
        std::size_t at = 0;
        while (at < body.size()) {
            std::size_t amp = body.find('&', at);
            std::string part = body.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
            std::size_t eq = part.find('=');
            std::string k = Decode(part.substr(0, eq)), v = eq == std::string::npos ? "" : Decode(part.substr(eq + 1));
            one[k] = v;
            all.emplace_back(k, v);
            if (amp == std::string::npos) break;
            at = amp + 1;
        }
    }
};

// A game server in memory that speaks the tournament protocol: accounts, a token per log-in, each
// player's variables, nicknames, ranked lists. Answers go through the main-thread queue, as the
// desktop client's do.
class FakeGameServer : public engine::HttpClient {
public:
    // Sent back word for word by the date request. It doesn't advance by itself; a test moves time
    // by assigning a new string.
    std::string now = "2024-05-15 13:45:00";
    bool down = false;
    // Paths that answer with status 500.
    std::set<std::string> failing;
    // Paths whose requests go unanswered until Release().
    std::set<std::string> holding;
    // Each POST is added before any fault is looked at, so refused, failed and held requests are
    // here too. GETs are not recorded.
    std::vector<engine::HttpRequest> requests;
    // A fault for one request, chosen by its path and form: a 500 or no answer (nothing done), or
    // an answer lost on its way back after the server did what was asked.
    enum class Fault { None, Status500, NoAnswer, LostAnswer };
    std::function<Fault(const std::string& path, const Form& form)> fault;
    // Lists as long as the server likes, whatever limit was asked.
    bool ignoreLimit = false;

    struct Account {
        std::string password, nickname = "new player";
        std::map<std::string, std::string> vars;
    };
    // Keyed by log-in name, which is separate from the nickname shown in ranked lists.
    std::map<std::string, Account> accounts;

    // The checks run in a fixed order: down, failing, holding, then fault, and the first that
    // applies decides. A path that is both failing and holding gets its 500 at once. State changes
    // happen inside this call, even though the answer is delivered later through the queue.
    void Post(const std::string& url, const engine::HttpHeaders& headers, const std::string& body, Done done) override {
        requests.push_back({"POST", url, headers, body});
        if (down) {
            Reply(std::move(done), {false, 0, {}, "connection refused"});
            return;
        }
        // Drops the host, so paths in `failing` and `holding` must start with "/api/". A URL
        // without that part makes substr throw.
        std::string path = url.substr(url.find("/api/"));
        if (failing.count(path)) {
            Reply(std::move(done), {true, 500, "{\"error\":\"failed\"}", {}});
            return;
        }
        if (holding.count(path)) {
            // Nothing is carried out yet: a held write reaches the account only at Release, and a
            // held read sees the state of that moment.
            held_.push_back({path, headers, body, std::move(done)});
            return;
        }
        const Fault f = fault ? fault(path, Form(body)) : Fault::None;
        if (f == Fault::Status500 || f == Fault::NoAnswer) {
            Reply(std::move(done), f == Fault::NoAnswer ? engine::HttpResponse{false, 0, {}, "timed out"}
                                                        : engine::HttpResponse{true, 500, "{\"error\":\"failed\"}", {}});
            return;
        }
        engine::HttpResponse answer = Answer(path, headers, body);
        // The request has already been carried out above, so a variable write stays in place while
        // the client sees a failed connection. A client that retries writes the same value a
        // second time.
        if (f == Fault::LostAnswer) answer = {false, 0, {}, "connection reset"};
        Reply(std::move(done), std::move(answer));
    }
    void Get(const std::string& url, const engine::HttpHeaders& headers, Done done) override {
        Reply(std::move(done), {true, 404, "", {}});
    }
    // Answers the held requests of a path, in order.
    void Release(const std::string& path) {
        holding.erase(path);
        // The list is moved out first because requests for other paths are pushed back into held_
        // during the loop, in their old order.
        auto held = std::move(held_);
        held_.clear();
        for (auto& h : held) {
            if (h.path == path) Reply(std::move(h.done), Answer(h.path, h.headers, h.body));
            else held_.push_back(std::move(h));
        }
    }
    // Matches any part of the URL, so counting "/api/variable/get" also counts requests to
    // "/api/variable/get_list".
    std::size_t Count(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : requests) n += r.url.find(path) != std::string::npos;
        return n;
    }
    // Writes of one variable that were sent.
    std::size_t Writes(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& r : requests) n += r.url.find("/api/variable/set") != std::string::npos && Form(r.body).one["name"] == name;
        return n;
    }
    // The server's answer to one request, for a test that serves it over a real socket too.
    engine::HttpResponse Answer(const std::string& path, const engine::HttpHeaders& headers, const std::string& body) {
        std::lock_guard lock(mutex_);
        return Handle(path, headers, body);
    }
    std::string Var(const std::string& login, const std::string& name) {
        std::lock_guard lock(mutex_);
        auto& v = accounts[login].vars;
        return v.count(name) ? v[name] : "<none>";
    }

private:
    struct Held {
        std::string path;
        engine::HttpHeaders headers;
        std::string body;
        Done done;
    };
    std::vector<Held> held_;
    std::mutex mutex_;
    // Maps token to log-in name. Nothing is removed, so an earlier token stays valid after its
    // player logs in again.
    std::map<std::string, std::string> tokens_;

    // The lambda is mutable so that the response can be moved out of it into the callback.
    static void Reply(Done done, engine::HttpResponse r) {
        engine::MainThread::Post([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
    }
    static engine::HttpResponse Json(const std::string& body) { return {true, 200, body, {}}; }
    // Adds quotes without escaping, so names and values used in tests must contain no quotes or
    // backslashes.
    static std::string Quote(const std::string& s) { return "\"" + s + "\""; }

    // Finds the log-in name behind the bearer token; 7 is the length of "Bearer ". An empty result
    // means no known token, which Handle turns into a 401.
    std::string Player(const engine::HttpHeaders& headers) {
        for (const auto& [k, v] : headers)
            if (k == "Authorization" && v.rfind("Bearer ", 0) == 0 && tokens_.count(v.substr(7))) return tokens_[v.substr(7)];
        return {};
    }

    engine::HttpResponse Handle(const std::string& path, const engine::HttpHeaders& headers, const std::string& body) {
        Form f(body);
        // Registration and log-in come before the token check because a client has no token yet.
        // Registering a taken name gives 409 and leaves the stored password alone.
        if (path == "/api/auth/registration") {
            if (accounts.count(f.one["name"])) return {true, 409, "{\"result\":false}", {}};
            accounts[f.one["name"]].password = f.one["password"];
            return Json("{\"result\":true}");
        }
        if (path == "/api/auth/login") {
            auto it = accounts.find(f.one["name"]);
            if (it == accounts.end() || it->second.password != f.one["password"]) return {true, 401, "{\"result\":false}", {}};
            // The first log-in of "alice" gets "t1alic": the count of tokens plus one, then up to
            // four letters of the name.
            std::string token = "t" + std::to_string(tokens_.size() + 1) + f.one["name"].substr(0, 4);
            tokens_[token] = f.one["name"];
            return Json("{\"result\":true,\"access_token\":" + Quote(token) + ",\"token_type\":\"Bearer\",\"expires_in\":\"3600\"}");
        }
        std::string player = Player(headers);
        // Every path below needs a token, so an unknown path gives 401 without one and 404 with
        // one.
        if (player.empty()) return {true, 401, "{}", {}};
        Account& me = accounts[player];
        if (path == "/api/common/get_current_date_time") return Json("{\"current_date_time\":" + Quote(now) + "}");
        if (path == "/api/user/change") {
            me.nickname = f.one["user_name"];
            return Json("{\"result\":true}");
        }
        if (path == "/api/variable/set") {
            me.vars[f.one["name"]] = f.one["value"];
            return Json("{\"result\":true}");
        }
        if (path == "/api/variable/get") {
            auto it = me.vars.find(f.one["name"]);
            // A variable that isn't set is still a 200; only "result":false tells the client so.
            if (it == me.vars.end()) return Json("{\"result\":false,\"name\":" + Quote(f.one["name"]) + ",\"value\":\"\",\"lifetime\":0}");
            return Json("{\"result\":true,\"name\":" + Quote(f.one["name"]) + ",\"value\":" + Quote(it->second) + ",\"lifetime\":60}");
        }
        if (path == "/api/variable/get_list") {
            std::vector<std::string> names;
            // The wanted names arrive as repeated "variables[]" keys, which is why `all` is read
            // here: `one` would keep just the last.
            for (const auto& [k, v] : f.all)
                if (k == "variables[]") names.push_back(v);
            std::vector<std::pair<long long, std::string>> ranked;
            // Players without the ordering variable are left out. Its value must be a number, as
            // stoll throws otherwise, and numeric ranking puts 100 above 20, which text order
            // would not.
            for (const auto& [login, a] : accounts)
                if (a.vars.count(f.one["order"])) ranked.emplace_back(std::stoll(a.vars.at(f.one["order"])), login);
            // Highest first. Equal scores have no promised order, because std::sort isn't stable.
            std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            std::string items;
            // With scores 30, 50 and 40 and a limit of 2, the list is 50, 40. The limit field is
            // parsed only when it is obeyed, and then it must be present.
            int limit = ignoreLimit ? int(ranked.size()) : std::stoi(f.one["limit"]);
            for (int i = 0; i < int(ranked.size()) && i < limit; ++i) {
                const Account& a = accounts[ranked[i].second];
                std::string vars;
                for (const auto& n : names) {
                    if (!vars.empty()) vars += ",";
                    // A variable the player lacks is sent with an empty value, so each item has
                    // one entry for each requested name, in the order asked.
                    vars += "{\"name\":" + Quote(n) + ",\"value\":" + Quote(a.vars.count(n) ? a.vars.at(n) : "") + "}";
                }
                if (!items.empty()) items += ",";
                items += "{\"user\":" + Quote(ranked[i].second) + ",\"user_name\":" + Quote(a.nickname) + ",\"variables\":[" + vars + "]}";
            }
            return Json("{\"result\":true,\"items\":[" + items + "]}");
        }
        return {true, 404, "", {}};
    }
};

// The home scene with the online services a test controls: the game server above, an identity
// provider, an image loader and a photo picker.
class Online : public menutest::Menus {
protected:
    void SetUp() override {
        // The base set-up goes first, then the fakes are installed by address. They are members of
        // the fixture, so those addresses are good only while it lives.
        Menus::SetUp();
        engine::HttpClient::SetCurrent(&server);
        engine::IdentityProvider::SetCurrent(&identity);
        engine::ImageLoader::SetCurrent(&images);
        engine::PhotoPicker::SetCurrent(&picker);
        engine::Settings::Current().Set(engine::Settings::kServerUrl, "http://game.test");
    }
    void TearDown() override {
        // These pointers are cleared before the base tear-down, so none of the three services is
        // still current when the fixture's members are destroyed.
        engine::PhotoPicker::SetCurrent(nullptr);
        engine::ImageLoader::SetCurrent(nullptr);
        engine::IdentityProvider::SetCurrent(nullptr);
        engine::Pictures::Clear();
        Menus::TearDown();
    }

    // The app started and the tournaments tab opened, with time for the network to answer.
    void OpenTournaments(float seconds = 2.5f) {
        menu->PauseGame();
        Navigation::Instance->OpenMenu(2);
        engine->RunFor(seconds);
    }
    engine::Node* Tab() { return Find("TournamentsTab"); }
    engine::Node* View(const char* name) { return Tab()->Find(std::string("LoadComplete/") + name); }
    // The texts of a view's table rows (name, then score), in order.
    std::vector<std::pair<std::string, std::string>> Rows(const char* view, bool below = false) {
        std::vector<std::pair<std::string, std::string>> out;
        engine::Node* parent = below ? View(view)->Find("WaitingAndMore") : View(view)->Find("Rows");
        // In "WaitingAndMore" the first two children are skipped as they are not read as rows:
        // with five children, three rows come back. Each child from there on must have "user_name"
        // and "score" nodes with text.
        for (std::size_t i = below ? 2 : 0; i < parent->ChildCount(); ++i) {
            engine::Node* row = parent->Child(i);
            out.emplace_back(row->Find("user_name")->GetText()->Value(), row->Find("score")->GetText()->Value());
        }
        return out;
    }

    FakeGameServer server;
    engine::FakeIdentityProvider identity;
    engine::FakeImageLoader images;
    engine::FakePhotoPicker picker;
};

}  // namespace onlinetest
