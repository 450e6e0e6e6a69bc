#include "online/TournamentResults.h"

#include <memory>
#include <string>

#include "online/ServerController.h"
#include "online/TournamentDates.h"
#include "online/TournamentKinds.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/StateRegistry.h"
#include "platform/Toast.h"

using engine::Log;

namespace {

bool g_sending = false;
std::vector<std::function<void(bool)>> g_waiting;

// The store holds the results themselves; only the requests in flight belong to the run.
const engine::RegisterReset kSending{"TournamentResults sending", [] {
    g_sending = false;
    g_waiting.clear();
}};

void Keep(const std::vector<TournamentResult>& results) {
    auto& store = engine::KeyValueStore::Current();
    if (results.empty()) store.DeleteKey(TournamentResults::kKey);
    else store.SetString(TournamentResults::kKey, engine::EncodeRecord(TournamentResultList{results}));
}

// The result just confirmed leaves the list; one added meanwhile stays behind it.
void DropFront(const TournamentResult& sent) {
    auto results = TournamentResults::Pending();
    if (!results.empty() && results.front() == sent) results.erase(results.begin());
    Keep(results);
}

void Finish(bool allSent) {
    g_sending = false;
    auto waiting = std::move(g_waiting);
    g_waiting.clear();
    for (auto& done : waiting)
        if (done) done(allSent);
}

void SendNext();

// The writes of one result, in order; the result is confirmed once every one of them is.
struct Writes {
    TournamentResult result;
    std::vector<std::pair<std::string, long long>> fields;
    int lifetime = 0;
};

void Write(std::shared_ptr<Writes> w, std::size_t i) {
    if (i == w->fields.size()) {
        DropFront(w->result);
        SendNext();
        return;
    }
    const auto& [name, value] = w->fields[i];
    ServerController::SetField(name, value, w->lifetime, [w, i](const ServerResult<SetResault>& r) {
        if (!r.Ok()) {
            Log::Error("Tournament result kept to send later: " + r.error);
            Finish(false);
            return;
        }
        Write(w, i + 1);
    });
}

// A kind that keeps a game history: the history is read first, and written with the score.
void SendWithHistory(const tournament::Rules& kind, const TournamentResult& result) {
    const std::string games = tournament::Variable(kind.gamesVariable, result.period);
    const std::string score = tournament::Variable(kind.scoreVariable, result.period);
    const int lifetime = kind.lifetime;
    ServerController::GetField(games, [result, games, score, lifetime](const ServerResult<GetResault>& r) {
        const FieldNumber history = FieldNumber::Of(r);
        if (!history.Known() || history.OrZero() < 0) {
            Log::Error("Weekly result kept to send later: the week's games could not be read" +
                       (r.Ok() ? std::string() : ": " + r.error));
            Finish(false);
            return;
        }
        const long long before = history.OrZero();
        // A history already longer than when the game started holds this game: an answer to an
        // earlier send was lost, and the total is written again as it is.
        const bool recorded = result.game >= 0 && tournament::HistoryDigits(before) > result.game;
        const long long after = recorded ? before : before * 10 + result.outcome;
        auto w = std::make_shared<Writes>();
        w->result = result;
        w->lifetime = lifetime;
        Log::Info("Weekly games before this one: " + std::to_string(before));
        if (result.outcome == 1) w->fields = {{games, after}, {score, result.score}};
        else w->fields = {{score, result.score}, {games, after}};
        Write(w, 0);
    });
}

void SendNext() {
    const auto results = TournamentResults::Pending();
    if (results.empty()) return Finish(true);
    if (!ServerController::SignedIn()) return Finish(false);
    const TournamentResult& next = results.front();
    const tournament::Rules* kind = tournament::RulesOf(next.kind);
    if (!kind) {
        // Nothing could ever send it, and it would hold back every result after it.
        Log::Error("Tournament result of unknown kind " + std::to_string(next.kind) + " dropped");
        DropFront(next);
        return SendNext();
    }
    if (!kind->gamesVariable.empty()) return SendWithHistory(*kind, next);
    auto w = std::make_shared<Writes>();
    w->result = next;
    w->lifetime = kind->lifetime;
    w->fields = {{tournament::Variable(kind->scoreVariable, next.period), next.score}};
    Write(w, 0);
}

}  // namespace

std::vector<TournamentResult> TournamentResults::Pending() {
    const std::string text = engine::KeyValueStore::Current().GetString(kKey, "");
    if (text.empty()) return {};
    std::string why;
    auto list = engine::DecodeRecord<TournamentResultList>(text, &why);
    if (!list) {
        Log::Error(std::string(kKey) + " is unreadable, no results to send: " + why);
        return {};
    }
    return list->results;
}

bool TournamentResults::Sending() { return g_sending; }

void TournamentResults::Add(const TournamentResult& r) {
    auto results = Pending();
    results.push_back(r);
    Keep(results);
    Send([](bool allSent) {
        if (allSent) return;
        auto& texts = engine::Localization::Current();
        engine::Toast::Show(texts.Get(engine::Localization::kUiText, "Result sent later"), 3);
    });
}

void TournamentResults::Send(std::function<void(bool)> done) {
    g_waiting.push_back(std::move(done));
    if (g_sending) return;
    g_sending = true;
    SendNext();
}
