#include "progression/Statistics.h"

#include "play/Events.h"

#include "play/Clock.h"
#include "play/Session.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numeric>

#include "platform/KeyValueStore.h"
#include "progression/Achievements.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Widgets.h"

using engine::KeyValueStore;

namespace {
void Put(engine::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}

// A stored record is only checked for its shape, so a count may already sit at the top.
void Increment(int& n) {
    if (n < INT32_MAX) ++n;
}
}  // namespace

void Statistics::Awake() {
    if (!Instance) Instance = this;
    if (Instance == this)
        onSolved_ = play::On<play::BoardSolved>().Subscribe([this](const play::BoardSolved& e) { RecordWin(e.seconds, !e.clean); });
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
    auto& store = KeyValueStore::Current();
    if (!store.HasKey(kKey)) return;
    std::string why = "not stored as text";
    if (std::holds_alternative<std::string>(*store.GetValue(kKey))) {
        if (auto record = engine::DecodeRecord<::StatisticsData>(store.GetString(kKey, ""), &why)) {
            StatisticsData = std::move(*record);
            return;
        }
    }
    // Keep what could not be read, as it was stored, rather than lose it to the next save; the
    // new record replaces it at once, so the next start does not back it up again.
    std::string backup = store.BackUp(kKey, kBackupKey);
    engine::Log::Error(std::string("Statistics: undecodable value of \"") + kKey + "\" (" + why + "), kept under \"" +
                       backup + "\"; starting a new record");
    SaveStatistics();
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
}

std::string Statistics::ClockText(double seconds) {
    // The board's own clock text, so a time reads the same on the board, in the completion dialog
    // and here; hours are kept rather than dropped.
    std::int64_t ms = std::llround(std::max(0.0, seconds) * 1000.0);
    return play::TimeText(static_cast<float>(ms / 1000));
}

std::string Statistics::PercentText(float ratio) {
    // Halves round away from zero, where printf would round them to even. The product is exact:
    // a float times 100 fits in a double.
    double percent = std::round(static_cast<double>(ratio) * 100.0);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", percent);
    std::string digits = buf;
    bool ru = engine::Localization::Current().SelectedLocale() == "ru";
    // Russian groups with a no-break space and sets the sign apart with one too.
    const std::string group = ru ? "\u00A0" : ",";
    std::size_t first = digits[0] == '-' ? 1 : 0;
    std::string text = digits.substr(0, first);
    for (std::size_t k = first; k < digits.size(); ++k) {
        if (k > first && (digits.size() - k) % 3 == 0) text += group;
        text += digits[k];
    }
    return text + (ru ? "\u00A0%" : "%");
}

void Statistics::UpdateStatistics() {
    if (!loaded_) LoadStatistics();
    auto& s = StatisticsData;
    Put(_gamesPlayed, std::to_string(s.Games));
    Put(_gamesWon, std::to_string(s.Wons));
    Put(_gamesPlayedWithoutMistakes, std::to_string(s.GamesWonWithoutMistakes));

    std::string ratio = PercentText(s.Games <= 0 ? 0.0f : static_cast<float>(s.Wons) / static_cast<float>(s.Games));
    Put(_weeklyWinLoss, ratio);
    Put(_winLoss, ratio);

    if (!s.Times.empty()) {
        int best = *std::min_element(s.Times.begin(), s.Times.end());
        double sum = std::accumulate(s.Times.begin(), s.Times.end(), 0.0);
        Put(_bestTime, ClockText(best));
        Put(_averageTime, ClockText(sum / static_cast<double>(s.Times.size())));
    }

    // The wins the achievements count per difficulty, and the best time the board keeps for each.
    const int wins[4] = {Achievements::EasyGameComplete, Achievements::NormalGameComplete, Achievements::HardGameComplete,
                         Achievements::ExpertGameComplete};
    for (int mode = 0; mode < 4; ++mode) {
        Put(_winsByDifficulty[mode], std::to_string(wins[mode]));
        float best = play::Session::BestTime(mode);
        Put(_bestByDifficulty[mode], best < std::numeric_limits<float>::max() ? ClockText(best) : "-- : --");
    }

    Put(_series, std::to_string(s.Series));
    s.BestSeries = std::max(s.BestSeries, s.Series);
    Put(_bestSeries, std::to_string(s.BestSeries));
}
