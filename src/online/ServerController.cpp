/*
 * Sends form-encoded POSTs to the game server and runs the tournaments screen on their answers.
 * Every protocol method goes through Send, which reports one ServerResult and, on success, keeps
 * the record in a static slot. Two chains are built on this: signing in (log-in, registration if
 * that fails, nickname, unsent results, reload) and loading a tab (server date, last joined
 * tournament, table). Each step starts from the answer to the one before. Credentials, clock and
 * open tab are static and outlive the screen, so callbacks look up `instance` again and do without
 * it when it is gone.
 */
#include "online/ServerController.h"

#include <utility>

#include "online/TournamentDates.h"
#include "online/TournamentKinds.h"
#include "online/TournamentResults.h"
#include "online/TournamentView.h"
#include "platform/Engine.h"
#include "platform/HttpClient.h"
#include "platform/Identity.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Node.h"
#include "platform/Record.h"
#include "platform/RemoteConfig.h"
#include "platform/Settings.h"
#include "platform/StateRegistry.h"
#include "play/Player.h"

using engine::Log;

namespace {

// The answers and the credentials; a wiped store signs the player out with its identity.
const engine::RegisterReset kSlots{"ServerController slots", [] {
    ServerController::registerResault = {};
    ServerController::authResault.reset();
    ServerController::getResault = {};
    ServerController::setResault = {};
    ServerController::listPlayer = {};
    ServerController::date = {};
    // With the minimum date HasServerTime is false again, so TournamentClock falls back to the
    // device calendar until the next list load.
    ServerController::dateTime = engine::DateTime::Min();
    ServerController::listOpen = 0;
    ServerController::signingIn = false;
}};

// Request paths begin with a slash, so those ending the setting are dropped to keep the joined URL
// from having two in a row.
std::string BaseUrl() {
    std::string url = engine::Settings::Current().ServerUrl();
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

template <class T>
void Finish(const ServerController::Done<T>& done, const ServerResult<T>& r) {
    // Callers may leave `done` out, and calling an empty std::function would throw.
    if (done) done(r);
}

// Copied into the answer's callback, which runs after the caller has returned. Only the pointers
// are copied, so the texts must be string literals or live as long.
struct Request {
    const char* op;
    const char* path;
    bool authenticated;
    const char* successLine;
    // The log-in's answer holds the token.
    bool logAnswer = true;
};

// One POST: headers, body, answer read and parsed into the record kept in `slot`.
template <class T>
void Send(const Request& q, std::string body, T* slot, ServerController::Done<T> done,
          std::function<void(const T&)> parsed = {}) {
    engine::HttpHeaders headers{{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    const std::string url = BaseUrl() + q.path;
    if (q.authenticated) {
        if (!ServerController::authResault) {
            ServerResult<T> r;
            r.failure = ServerFailure::NotSignedIn;
            r.error = std::string(q.op) + " " + url + ": not signed in, nothing sent";
            // Goes through the main thread's queue, so `done` arrives where a real answer's would.
            engine::MainThread::Post([done = std::move(done), r] { Finish(done, r); });
            return;
        }
        const AuthResault& auth = *ServerController::authResault;
        // The scheme comes from the log-in's answer: a token_type of "Bearer" gives "Bearer", a
        // space and the token.
        headers.emplace_back("Authorization", auth.token_type + " " + auth.access_token);
    }
    // The callback outlives this call, so it owns copies of the request and the URL. `slot` stays
    // a bare pointer and must point to static storage, as it does for every caller here.
    engine::HttpClient::Current().Post(
        url, headers, body,
        [q, url, slot, done = std::move(done), parsed = std::move(parsed)](engine::HttpResponse answer) {
            ServerResult<T> r;
            // Kept on failures as well, because FieldNumber::Of tells a 404 from other refusals by
            // it.
            r.status = answer.status;
            if (!answer.answered) {
                r.failure = ServerFailure::NoAnswer;
                r.error = std::string(q.op) + " " + url + ": no answer: " + answer.error;
                Finish(done, r);
                return;
            }
            // Comes before the status check, so the body of a refusal is logged too.
            if (q.logAnswer) Log::Info(std::string(q.op) + " answer: " + answer.body);
            if (!answer.Ok()) {
                r.failure = ServerFailure::Answered;
                r.error = std::string(q.op) + " " + url + ": status " + std::to_string(answer.status);
                Finish(done, r);
                return;
            }
            std::string why;
            std::optional<T> record = engine::DecodeRecord<T>(answer.body, &why);
            // The slot is written only after this check, so a failed request leaves the previous
            // good answer in it.
            if (!record) {
                r.failure = ServerFailure::Answered;
                r.error = std::string(q.op) + " " + url + ": unreadable answer: " + why;
                Finish(done, r);
                return;
            }
            *slot = *record;
            r.record = std::move(*record);
            // Runs before `done`, which may depend on it: after a log-in the credentials must be
            // in authResault before `done` sends the next authenticated request.
            if (parsed) parsed(r.record);
            Log::Info(q.successLine);
            Finish(done, r);
        });
}

// The rules of the open list, or null for an index no kind has.
const tournament::Rules* OpenRules() {
    const auto& kinds = tournament::Kinds();
    const int i = ServerController::listOpen;
    return i >= 0 && i < int(kinds.size()) ? &kinds[i] : nullptr;
}

std::string NameAndPassword(const std::string& login, const std::string& password) {
    // Both values are encoded, so an "&" or "=" in a password cannot end its field early.
    return "name=" + ServerController::EncodeValue(login) + "&password=" + ServerController::EncodeValue(password);
}

}  // namespace

std::string ServerController::EncodeValue(const std::string& value) {
    // engine::UrlEncode writes a space as "+", which only form decoders read back; %20 reads as a
    // space everywhere.
    std::string out;
    // "Ann Lee" comes from UrlEncode as "Ann+Lee" and leaves here as "Ann%20Lee".
    for (char c : engine::UrlEncode(value)) out += c == '+' ? std::string("%20") : std::string(1, c);
    return out;
}

void ServerController::RegisterUser(const std::string& login, const std::string& password, Done<RegisterResault> done) {
    Send<RegisterResault>({"RegisterUser", "/api/auth/registration", false, "Register success..."},
                          NameAndPassword(login, password), &registerResault, std::move(done));
}

void ServerController::Authorization(const std::string& login, const std::string& password, Done<AuthResault> done) {
    // Send needs a plain record to write to, and authResault is an optional, so the answer lands
    // here first and is then copied over. A refused log-in therefore leaves earlier credentials as
    // they were.
    static AuthResault parsed;
    Send<AuthResault>({"Authorization", "/api/auth/login", false, "Auth success...", false}, NameAndPassword(login, password),
                      &parsed, std::move(done), [](const AuthResault& a) { authResault = a; });
}

void ServerController::GetDate(Done<Date> done) {
    Send<Date>({"GetDate", "/api/common/get_current_date_time", true, "Get field success..."}, "", &date, std::move(done));
}

void ServerController::GetField(const std::string& name, Done<GetResault> done) {
    Send<GetResault>({"GetField", "/api/variable/get", true, "Get field success..."}, "name=" + EncodeValue(name),
                     &getResault, std::move(done));
}

void ServerController::SetField(const std::string& name, long long value, int lifetime, Done<SetResault> done) {
    std::string body = "name=" + EncodeValue(name) + "&value=" + EncodeValue(std::to_string(value)) +
                       "&lifetime=" + EncodeValue(std::to_string(lifetime));
    Send<SetResault>({"SetField", "/api/variable/set", true, "Set field success..."}, std::move(body), &setResault,
                     std::move(done));
}

void ServerController::SetNickname(Done<SetResault> done) {
    // Shares setResault with SetField, so that slot holds whichever of the two was answered last.
    Send<SetResault>({"SetNickname", "/api/user/change", true, "Set field success..."},
                     "user_name=" + EncodeValue(PlayerStats::nickname()), &setResault, std::move(done));
}

void ServerController::GetList(const std::vector<std::string>& names, int limit, Done<::GetList> done) {
    std::string body;
    // The key is "variables[]" with its brackets already encoded, repeated once per name. Names a
    // and b with limit 10 give "variables%5B%5D=a&variables%5B%5D=b&order=a&limit=10", so the
    // first name is also the one sent as the order.
    for (const auto& n : names) body += "variables%5B%5D=" + EncodeValue(n) + "&";
    body += "order=" + EncodeValue(names.empty() ? std::string() : names.front()) + "&limit=" + EncodeValue(std::to_string(limit));
    Log::Info("GetList request: " + body);
    Send<::GetList>({"GetList", "/api/variable/get_list", true, "Get list success..."}, std::move(body), &listPlayer,
                    std::move(done), [](const ::GetList& l) { Log::Info("Convert to: " + engine::EncodeRecord(l)); });
}

// Starts as Unknown and changes only on clear evidence. A good answer with a false result, or a
// 404, becomes Absent; a value of "120" becomes Value 120. Text that ParseNumber cannot read is
// logged and stays Unknown, as do a 500 and a request that got no answer, so callers should test
// Known() before trusting OrZero().
FieldNumber FieldNumber::Of(const ServerResult<GetResault>& r) {
    FieldNumber n;
    if (r.Ok() && !r.record.result) {
        n.found = Found::Absent;
    } else if (r.Ok()) {
        auto v = tournament::ParseNumber(r.record.value);
        if (v) {
            n.found = Found::Value;
            n.value = *v;
        } else {
            Log::Error("Variable " + r.record.name + " is not a number: " + r.record.value);
        }
    } else if (r.failure == ServerFailure::Answered && r.status == 404) {
        n.found = Found::Absent;
    }
    return n;
}

engine::DateTime ServerController::TournamentClock() {
    return HasServerTime() ? dateTime : engine::Calendar::Current().Now();
}

// ---- the screen ----

ServerController::~ServerController() {
    // Another screen may have become the instance since, and its pointer must stay.
    if (instance == this) instance = nullptr;
}

void ServerController::Awake() { instance = this; }

void ServerController::OnEnable() {
    // The open tab is static, so a screen shown again comes back on the tab last used, before any
    // loading starts.
    ShowOpenView();
    RestartLoading();
}

void ServerController::Start() {
    // A tab opened while the sign-in at start failed (the server was down) tries once more.
    if (!engine::RunMode::isOffline && !SignedIn() && !signingIn && !engine::SignedInPlayer::UserId.empty())
        SignInWith(engine::SignedInPlayer::UserId, engine::SignedInPlayer::AuthCode);
}

void ServerController::SignInAtStart() {
    // signingIn keeps a second chain from starting while the first still waits for the server.
    if (engine::RunMode::isOffline || SignedIn() || signingIn) return;
    if (!engine::SignedInPlayer::UserId.empty()) {
        // Without a screen nothing is sent now; the identity stays stored, and Start signs in with
        // it when the screen comes up.
        if (instance) instance->SignInWith(engine::SignedInPlayer::UserId, engine::SignedInPlayer::AuthCode);
        return;
    }
    // Nobody signed in at start-up: an identity this installation already has is taken without
    // asking; a new one waits for the connect button.
    engine::IdentityProvider::Current().SignIn(false, [](engine::PlayerIdentity id) {
        // Looked up when the answer arrives, since the screen may have been destroyed or replaced
        // while the provider was working.
        auto* self = instance;
        if (!self) return;
        if (id.ok) {
            engine::SignedInPlayer::UserId = id.playerId;
            engine::SignedInPlayer::AuthCode = id.authCode;
            self->SignInWith(id.playerId, id.authCode);
        } else if (self->_googlePlayButt) {
            self->_googlePlayButt->SetActive(true);
        }
    });
}

void ServerController::SignInWith(const std::string& playerId, const std::string& authCode) {
    if (_googlePlayButt) _googlePlayButt->SetActive(false);
    // The password is the installation's secret: the login name is in every tournament list, so
    // nothing worked out from it alone may open the account.
    StartAuth(playerId, authCode);
}

void ServerController::StartAuth(const std::string& login, const std::string& password) {
    // Stays set through the whole chain, not just the log-in. Loading waits on it, and Start and
    // SignInAtStart hold back because of it.
    signingIn = true;
    Authorization(login, password, [login, password](const ServerResult<AuthResault>& r) {
        if (r.Ok()) {
            if (instance) instance->NicknameStep();
            return;
        }
        // A player new to the server takes this way: the log-in fails, the account is registered
        // with the same name and password, and a second log-in follows.
        Log::Info("Authorization failed, start register...");
        RegisterUser(login, password, [login, password](const ServerResult<RegisterResault>& reg) {
            if (!reg.Ok()) {
                Log::Error("Registration failed: " + reg.error);
                // Cleared before the reload, so the new Loading sees that nothing is on the way
                // and shows the content at once instead of waiting.
                signingIn = false;
                if (instance) instance->RestartLoading();
                return;
            }
            // Registration brings no credentials; only a log-in fills authResault. The result is
            // not looked at here: if no credentials came, the nickname request ends as NotSignedIn
            // and the chain still reaches SignedInStep.
            Authorization(login, password, [](const ServerResult<AuthResault>&) {
                if (instance) instance->NicknameStep();
            });
        });
    });
}

void ServerController::NicknameStep() {
    // The name "Guest" is not sent; the chain goes straight on to the results.
    if (PlayerStats::nickname() == "Guest") {
        SignedInStep();
        return;
    }
    // The answer is ignored on purpose of the chain: a refused nickname must not hold back the
    // results and the tables.
    SetNickname([](const ServerResult<SetResault>&) {
        if (instance) instance->SignedInStep();
    });
}

void ServerController::SignedInStep() {
    // Results still to be sent go first, so the tables loaded next hold them.
    TournamentResults::Send([](bool) {
        // Runs whether or not the results went out, and before the reload, so the new Loading no
        // longer counts a sign-in as pending.
        signingIn = false;
        if (instance) instance->RestartLoading();
    });
}

void ServerController::ConnectGooglePlay() {
    engine::IdentityProvider::Current().SignIn(true, [](engine::PlayerIdentity id) {
        if (!id.ok) {
            Log::Error("Authenticate is not success.");
            return;
        }
        // Stored before signing in, so that if the server is down, Start can try again with the
        // same identity.
        engine::SignedInPlayer::AuthCode = id.authCode;
        engine::SignedInPlayer::UserId = id.playerId;
        if (instance) instance->SignInWith(id.playerId, id.authCode);
    });
}

void ServerController::RestartLoading() {
    // A hidden screen loads nothing, even when a sign-in finishes meanwhile; OnEnable starts the
    // loading when it is shown.
    if (!node() || !node()->ActiveInHierarchy()) return;
    // Two sequences side by side would both switch the indicator and the content, and the older
    // one could show the content too early.
    if (loading_) StopSequence(loading_);
    loading_ = StartSequence(Loading());
}

engine::Sequence ServerController::Loading() {
    if (_loadComplete) _loadComplete->SetActive(false);
    if (_loading) _loading->SetActive(true);
    // Must be cleared before LoadList, or an answer flagged early would be wiped and the wait
    // would run its full length.
    answersIn_ = false;
    if (SignedIn()) {
        if (const tournament::Rules* open = OpenRules()) Log::Info(open->openLine);
        LoadList();
    }
    // The content shows once the open view has its answers, or after the wait at the longest
    // (a slow server); with nothing asked and nothing on the way, at once.
    const double until = engine::Engine::Current().Time() + kLoadingSeconds;
    // Started at second 10 with answers in at 10.4, the wait ends at 10.4; with a slow server it
    // ends at 12. If a sign-in finishes meanwhile, its RestartLoading replaces this sequence and
    // the two seconds count afresh.
    co_await engine::WaitUntil{[this, until] {
        return answersIn_ || (!SignedIn() && !signingIn) || engine::Engine::Current().Time() >= until;
    }};
    if (_loadComplete) _loadComplete->SetActive(true);
    if (_loading) _loading->SetActive(false);
}

void ServerController::ShowOpenView() {
    // Position in _views is compared with listOpen, so the views must stand in the order of
    // tournament::Kinds() or a tab would open the wrong one.
    for (std::size_t i = 0; i < _views.size(); ++i)
        if (_views[i] && _views[i]->node()) _views[i]->node()->SetActive(int(i) == listOpen);
    if (onListShown) onListShown(listOpen);
}

void ServerController::ChangeList(int i) {
    // Pressing the open tab again does nothing, so it does not reload the list.
    if (i == listOpen || i < 0 || i >= int(tournament::Kinds().size())) return;
    if (rowAnim && rowAnim->GetAnimator()) rowAnim->GetAnimator()->Play(tournament::Kinds()[i].tabClip);
    // Set before the two calls below, since both read it: one to choose the visible view, the
    // other to choose what to load.
    listOpen = i;
    ShowOpenView();
    RestartLoading();
}

void ServerController::LoadList() {
    // The date comes first because LoadOpen works out the current period from it. Each failure on
    // the way calls AnswersIn, so the loading indicator does not stay up for an answer that will
    // not come.
    GetDate([](const ServerResult<Date>& r) {
        if (!r.Ok()) {
            Log::Info("Get time failed...");
            if (instance) instance->AnswersIn();
            return;
        }
        auto t = engine::DateTime::ParseText(r.record.current_date_time);
        if (!t) {
            Log::Error("Server time not in the expected form: " + r.record.current_date_time);
            if (instance) instance->AnswersIn();
            return;
        }
        dateTime = *t;
        if (instance) instance->LoadOpen();
    });
}

void ServerController::LoadOpen() {
    const tournament::Rules* open = OpenRules();
    if (!open) {
        AnswersIn();
        return;
    }
    tournament::PenaltyInit(*open);
    Log::Info("Server time: " + dateTime.ToText());
    // The kind is captured instead of reading listOpen later: the player may change tabs while
    // requests are out, and each answer must reach the view that asked.
    const int kind = open->kind;
    GetField(open->lastVariable, [kind](const ServerResult<GetResault>& r) {
        const tournament::Rules* rules = tournament::RulesOf(kind);
        if (!rules) return;
        // A failed request, a missing variable and an unreadable value all end up empty here, and
        // the current period's table is then loaded.
        auto last = r.Ok() && r.record.result ? tournament::ParseNumber(r.record.value) : std::nullopt;
        const int current = rules->period(dateTime);
        // The table asked for is that of the last joined tournament, not always the current one.
        // With a last joined day of 100 and today being 103, joined is 100 and current 103; the
        // view gets both and can tell an old table from today's.
        int joined = current;
        if (last) {
            joined = int(*last);
            Log::Info(rules->lastLine + r.record.value);
        } else {
            Log::Info("Today tournament: " + std::to_string(current));
        }
        // Some kinds may have no such static, so the pointer is checked. For the daily kind this
        // sets DailyTournaments::lastTournament, which JoinedIsCurrent compares with today.
        if (rules->lastTournament) *rules->lastTournament = joined;
        GetList(tournament::ListVariables(*rules, joined), kListLimit, [kind, joined, current](const ServerResult<::GetList>& list) {
            if (!list.Ok()) {
                Log::Error(list.error);
                if (instance) instance->AnswersIn();
                return;
            }
            // The view may be gone by now. On this path the loading wait is not ended here, unlike
            // on the failures above; the view is handed the table first.
            if (TournamentView* view = TournamentView::Of(kind)) view->ShowLoaded(joined, current, list.record);
        });
    });
}
