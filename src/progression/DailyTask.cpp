/*
 * Counts the day's wins, clean wins and experience, and moves the day's gift from waiting to
 * offered to taken. Game events add to static counters, which CheckTask stores and compares with
 * the targets. Ticks and gift belong to the instance, so counting also works when none exists.
 * Each count first lets CheckDay change the day, and Start does the same before it loads the
 * counters.
 */
#include "progression/DailyTask.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "play/Events.h"
#include "play/Session.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/RemoteConfig.h"
#include "progression/CheckDay.h"
#include "progression/StoredValues.h"

using engine::KeyValueStore;

namespace {
// Clears only the shared counters in memory; ticks and gift belong to an instance and are reset by
// the handler its constructor registers.
const engine::RegisterReset kDaily{"DailyTask counters", [] {
    DailyTask::_dailyLevelCompleateWithoutMistakes = 0;
    DailyTask::_dailyLevelCompleate = 0;
    DailyTask::_dailyExp = 0;
}};

// Index i means the same task here, in kCounters, in Target and in _taskComplete, so the order
// must be changed in all of them together.
constexpr const char* kCounterKeys[3] = {"dailyLevelCompleateWithoutMistakes", "dailyLevelCompleate", "dailyExp"};
int* const kCounters[3] = {&DailyTask::_dailyLevelCompleateWithoutMistakes, &DailyTask::_dailyLevelCompleate,
                           &DailyTask::_dailyExp};

// A target read as a double and truncated; what has no whole value keeps the built-in one.
int ReadTarget(const char* key, int fallback) {
    double v = RemoteConfig::GetDouble(key);
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. 3.9 becomes 3, while 1e10 or a NaN returns the fallback.
    if (!std::isfinite(v) || v > INT_MAX || v < INT_MIN) {
        engine::Log::Error(std::string("DailyTask: remote value of \"") + key + "\" is out of range; kept " +
                           std::to_string(fallback));
        return fallback;
    }
    return static_cast<int>(std::trunc(v));
}

}  // namespace

bool DailyTask::wasError() { return !play::Session::Current().Clean(); }
void DailyTask::SetwasError(bool v) { play::Session::Current().SetClean(!v); }

DailyTask::DailyTask() {
    instance = this;
    afterWipe_ = engine::ScopedReset("DailyTask completion", [this] {
        _reward = false;
        StartDayOver();
    });
    // The day's wins are the game's puzzles; a player's own would make the tasks free.
    onSolved_ = play::On<play::BoardSolved>().Subscribe([](const play::BoardSolved& e) {
        if (!e.kind.custom) AddDailyTask();
    });
    onExperience_ = play::On<play::ExperienceGained>().Subscribe([](const play::ExperienceGained& e) { AddDailyExp(e.amount); });
}

DailyTask::~DailyTask() {
    // This listener is held as a plain number and has to be removed by hand.
    RemoteConfig::OnConfigUpdate.Remove(configListener_);
    // A newer instance may have taken the pointer over already, and it must keep it.
    if (instance == this) instance = nullptr;
}

void DailyTask::AddDailyExp(int amount) {
    CheckDay::CatchUp();
    // Added in 64 bits and capped, so a total near INT_MAX stays there instead of overflowing.
    _dailyExp = static_cast<int>(std::min<std::int64_t>(std::int64_t{_dailyExp} + amount, INT_MAX));
    CheckTask();
}

void DailyTask::Start() {
    // Listening starts before the update is requested, so an answer that comes at once is not
    // missed.
    configListener_ = RemoteConfig::OnConfigUpdate.Add([] {
        if (instance) instance->UpdateConfig();
    });
    RemoteConfig::UpdateConfig();
    // Must run before the counters are loaded: a day change writes zeros to their keys, and
    // loading first would bring yesterday's counts back into memory.
    CheckDay::Check();
    LoadCounters();
    for (int i = 0; i < 3; ++i) UpdateBackground(i);
    bool taken = false;
    stored::ReadFlag("giveReward", taken);
    _reward = taken;
    if (taken) gift_ = Gift::Taken;
    // Done before the game was closed, and not taken: the gift is still there.
    else if (AllComplete()) ShowCompleted();
    changed.Invoke();
}

void DailyTask::OnApplicationPause(bool paused) {
    if (paused) StoreCounters();
    else LoadCounters();
}

void DailyTask::OnApplicationQuit() { StoreCounters(); }

void DailyTask::UpdateConfig() {
    // The present target is the fallback, so an unusable remote value leaves the one in force.
    _daily_task_levels_without_mistakes = ReadTarget("daily_task_levels_without_mistakes", _daily_task_levels_without_mistakes);
    _daily_task_levels = ReadTarget("daily_task_levels", _daily_task_levels);
    _daily_exp = ReadTarget("daily_exp", _daily_exp);
}

void DailyTask::LoadCounters() {
    for (int i = 0; i < 3; ++i) stored::ReadCount(kCounterKeys[i], *kCounters[i]);
}

void DailyTask::StoreCounters() {
    auto& store = KeyValueStore::Current();
    for (int i = 0; i < 3; ++i) store.SetInt(kCounterKeys[i], *kCounters[i]);
}

void DailyTask::ResetCounters() {
    for (int* c : kCounters) *c = 0;
    auto& store = KeyValueStore::Current();
    for (const char* key : kCounterKeys) store.SetInt(key, 0);
}

void DailyTask::AddDailyTask() {
    CheckDay::CatchUp();
    if (_dailyLevelCompleate < INT_MAX) ++_dailyLevelCompleate;
    // A clean win counts for two tasks, a win with an error for one: two clean wins and one other
    // give 2 and 3.
    if (!wasError() && _dailyLevelCompleateWithoutMistakes < INT_MAX) ++_dailyLevelCompleateWithoutMistakes;
    CheckTask();
}

void DailyTask::CheckTask() {
    auto& store = KeyValueStore::Current();
    // Stored before the instance is looked at, so counts are kept even when there is none.
    for (int i = 0; i < 3; ++i) store.SetInt(kCounterKeys[i], *kCounters[i]);
    DailyTask* t = instance;
    if (!t) return;
    for (int i = 0; i < 3; ++i) {
        // A ticked task is skipped, so the offer is made in the pass that ticks the last one.
        if (t->_taskComplete[i]) continue;
        t->UpdateBackground(i);
        if (t->AllComplete()) t->ShowCompleted();
    }
    for (int i = 0; i < 3; ++i) t->UpdateBackground(i);
    changed.Invoke();
}

void DailyTask::NewDay() {
    if (instance) instance->StartDayOver();
}

int DailyTask::Counter(int i) const { return i >= 0 && i < 3 ? *kCounters[i] : 0; }

int DailyTask::Target(int i) const {
    return i == 0 ? _daily_task_levels_without_mistakes : i == 1 ? _daily_task_levels : _daily_exp;
}

bool DailyTask::AllComplete() const { return _taskComplete[0] && _taskComplete[1] && _taskComplete[2]; }

void DailyTask::UpdateBackground(int i) {
    // Only ever sets the tick: a target raised later does not take it back, and StartDayOver alone
    // clears it.
    if (Counter(i) >= Target(i)) _taskComplete[i] = true;
}

void DailyTask::ShowCompleted() {
    // Only a waiting gift moves on, so a repeated call changes nothing and a taken gift is not
    // offered twice.
    if (gift_ == Gift::Waiting) gift_ = Gift::Offered;
}

void DailyTask::GiveReward() {
    allCompleted.Invoke();
    // Start reads this flag to keep the gift taken after a restart. gift_ itself changes only in
    // RewardWasGived.
    KeyValueStore::Current().SetString("giveReward", "True");
}

void DailyTask::RewardWasGived() {
    gift_ = Gift::Taken;
    changed.Invoke();
}

void DailyTask::StartDayOver() {
    _taskComplete.fill(false);
    gift_ = Gift::Waiting;
    // Ticks are worked out again from the current counters, so these must be zero beforehand;
    // CheckDay::NewDay calls ResetCounters first for that reason.
    for (int i = 0; i < 3; ++i) UpdateBackground(i);
    changed.Invoke();
}
