#include "progression/Statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "play/Events.h"

using engine::KeyValueStore;

namespace {
// A stored record is only checked for its shape, so a count may already sit at the top.
void Increment(int& n) {
    if (n < INT32_MAX) ++n;
}
}  // namespace

Statistics::Statistics() {
    if (!Instance) Instance = this;
    if (Instance == this)
        onSolved_ = play::On<play::BoardSolved>().Subscribe([this](const play::BoardSolved& e) {
            if (e.kind.custom) RecordCustomWin();
            else RecordWin(e.seconds, !e.clean);
        });
    // The record in memory would otherwise be written back over the wiped store.
    afterWipe_ = engine::ScopedReset("Statistics record", [this] { LoadStatistics(); });
}

Statistics::~Statistics() {
    if (Instance == this) Instance = nullptr;
}

void Statistics::Start() {
    if (!loaded_) LoadStatistics();
}

void Statistics::LoadStatistics() {
    loaded_ = true;
    StatisticsData = {};
    std::string why;
    if (!ReadRecord(why)) {
        // Keep what could not be read, as it was stored, rather than lose it to the next save; the
        // new record replaces it at once, so the next start does not back it up again.
        auto& store = KeyValueStore::Current();
        std::string backup = store.BackUp(kKey, kBackupKey);
        engine::Log::Error(std::string("Statistics: undecodable value of \"") + kKey + "\" (" + why + "), kept under \"" +
                           backup + "\"; starting a new record");
        SaveStatistics();
    }
    changed.Invoke();
}

bool Statistics::ReadRecord(std::string& why) {
    auto& store = KeyValueStore::Current();
    if (!store.HasKey(kKey)) return true;
    why = "not stored as text";
    if (!std::holds_alternative<std::string>(*store.GetValue(kKey))) return false;
    auto record = engine::DecodeRecord<::StatisticsData>(store.GetString(kKey, ""), &why);
    if (!record) return false;
    StatisticsData = std::move(*record);
    return true;
}

void Statistics::SaveStatistics() {
    if (!loaded_) return;
    KeyValueStore::Current().SetString(kKey, engine::EncodeRecord(StatisticsData));
}

void Statistics::OnApplicationPause(bool paused) {
    if (paused) SaveStatistics();
}

void Statistics::OnApplicationQuit() { SaveStatistics(); }

void Statistics::RecordWin(float gameTime, bool wasError) {
    if (!loaded_) LoadStatistics();
    auto& s = StatisticsData;
    double t = std::trunc(static_cast<double>(gameTime));
    s.Times.push_back(static_cast<int>(std::clamp(t, 0.0, 2147483647.0)));
    Increment(s.Series);
    if (!wasError) Increment(s.GamesWonWithoutMistakes);
    Increment(s.Games);
    Increment(s.Wons);
    // Written at once as well: a win must survive the app being killed before it is backgrounded.
    SaveStatistics();
    changed.Invoke();
}

int Statistics::CustomWins() { return std::max(0, KeyValueStore::Current().GetInt(kCustomWinsKey, 0)); }

void Statistics::RecordCustomWin() {
    int n = CustomWins();
    Increment(n);
    KeyValueStore::Current().SetInt(kCustomWinsKey, n);
    changed.Invoke();
}

void Statistics::UpdateStatistics() {
    if (!loaded_) LoadStatistics();
    StatisticsData.BestSeries = std::max(StatisticsData.BestSeries, StatisticsData.Series);
    changed.Invoke();
}
