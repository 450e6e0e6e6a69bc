#include "progression/DailyTask.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>

#include "play/Events.h"
#include "play/Session.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/RemoteConfig.h"
#include "platform/StateRegistry.h"
#include "progression/CheckDay.h"
#include "progression/StoredValues.h"
#include "ui/ScreenKit.h"

using engine::Color;
using engine::KeyValueStore;
using engine::Node;

namespace {
const engine::RegisterReset kDaily{"DailyTask counters", [] {
    DailyTask::_dailyLevelCompleateWithoutMistakes = 0;
    DailyTask::_dailyLevelCompleate = 0;
    DailyTask::_dailyExp = 0;
}};

constexpr const char* kCounterKeys[3] = {"dailyLevelCompleateWithoutMistakes", "dailyLevelCompleate", "dailyExp"};
int* const kCounters[3] = {&DailyTask::_dailyLevelCompleateWithoutMistakes, &DailyTask::_dailyLevelCompleate,
                           &DailyTask::_dailyExp};

// Texts on the completed colours: the light window and the strong green of a finished task.
const Color kOnCompletedWindow = Color::Bytes(22, 70, 30);
const Color kOnCompletedWindowSubtle = Color::Bytes(46, 104, 56);
const Color kOnCompletedTask = Color::Bytes(8, 40, 14);
// The gift waits dimmed until the three tasks are done.
constexpr float kGiftWaiting = 0.35f;
constexpr float kGiftTaken = 0.15f;
constexpr float kTakenBackground = 0.5f;

void Show(Node* n, bool on) {
    if (n) n->SetActive(on);
}

void SetText(Node* n, const std::string& s) {
    if (n && n->GetText()) n->GetText()->SetText(s);
}

void Colour(Node* n, Color c) {
    if (!n) return;
    if (auto* img = n->GetImage()) img->SetColor(c);
    if (auto* t = n->GetText()) t->SetColor(c);
}

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// A target read as a double and truncated; what has no whole value keeps the built-in one.
int ReadTarget(const char* key, int fallback) {
    double v = RemoteConfig::GetDouble(key);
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

DailyTask::~DailyTask() {
    RemoteConfig::OnConfigUpdate.Remove(configListener_);
    if (instance == this) instance = nullptr;
}

void DailyTask::Awake() {
    instance = this;
    afterWipe_ = engine::ScopedReset("DailyTask view", [this] {
        _reward = false;
        ResetView();
    });
    onSolved_ = play::On<play::BoardSolved>().Subscribe([](const play::BoardSolved&) { AddDailyTask(); });
    onExperience_ = play::On<play::ExperienceGained>().Subscribe([](const play::ExperienceGained& e) { AddDailyExp(e.amount); });
}

void DailyTask::AddDailyExp(int amount) {
    CheckDay::CatchUp();
    _dailyExp = static_cast<int>(std::min<std::int64_t>(std::int64_t{_dailyExp} + amount, INT_MAX));
    CheckTask();
}

void DailyTask::Start() {
    configListener_ = RemoteConfig::OnConfigUpdate.Add([] {
        if (instance) instance->UpdateConfig();
    });
    RemoteConfig::UpdateConfig();
    CheckDay::Check();
    LoadCounters();
    for (int i = 0; i < 3; ++i) UpdateBackground(i);
    bool taken = false;
    stored::ReadFlag("giveReward", taken);
    _reward = taken;
    if (taken) {
        completedColours_ = true;
        Paint();
        RewardWasGived();
    } else if (AllComplete()) {
        // Done before the game was closed, and not taken: the gift is still there.
        ShowCompleted();
    } else {
        Paint();
    }
}

void DailyTask::OnApplicationPause(bool paused) {
    if (paused) StoreCounters();
    else LoadCounters();
}

void DailyTask::OnApplicationQuit() { StoreCounters(); }

void DailyTask::UpdateConfig() {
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
    if (!wasError() && _dailyLevelCompleateWithoutMistakes < INT_MAX) ++_dailyLevelCompleateWithoutMistakes;
    CheckTask();
}

void DailyTask::CheckTask() {
    auto& store = KeyValueStore::Current();
    for (int i = 0; i < 3; ++i) store.SetInt(kCounterKeys[i], *kCounters[i]);
    DailyTask* t = instance;
    if (!t) return;
    for (int i = 0; i < 3; ++i) {
        if (t->_taskComplete[i]) continue;
        t->UpdateBackground(i);
        if (t->AllComplete()) t->ShowCompleted();
    }
    for (int i = 0; i < 3; ++i) t->UpdateBackground(i);
}

void DailyTask::NewDay() {
    if (instance) instance->ResetView();
}

int DailyTask::Counter(int i) const { return *kCounters[i]; }

int DailyTask::Target(int i) const {
    return i == 0 ? _daily_task_levels_without_mistakes : i == 1 ? _daily_task_levels : _daily_exp;
}

bool DailyTask::AllComplete() const { return _taskComplete[0] && _taskComplete[1] && _taskComplete[2]; }

void DailyTask::UpdateBackground(int i) {
    SetText(_numberOfActionsText[i], std::to_string(Counter(i)) + "/" + std::to_string(Target(i)));
    if (Counter(i) >= Target(i)) {
        Show(_checkboxs[i], true);
        SetText(_numberOfActionsText[i], "");
        _taskComplete[i] = true;
    }
}

void DailyTask::ShowCompleted() {
    completedColours_ = true;
    Paint();
    Show(_getSticker, true);
    Show(_preopenGift, true);
    Show(_preopenGiftMenu, true);
    if (_getSticker && _getSticker->GetButton()) _getSticker->GetButton()->SetInteractable(true);
    if (_gift && _gift->GetImage()) _gift->GetImage()->SetColor(Color::White());
}

void DailyTask::GiveReward() {
    allCompleted.Invoke();
    KeyValueStore::Current().SetString("giveReward", "True");
}

void DailyTask::RewardWasGived() {
    rewardTaken_ = true;
    Show(_preopenGift, false);
    Show(_preopenGiftMenu, false);
    if (_getSticker && _getSticker->GetButton()) _getSticker->GetButton()->SetInteractable(false);
    if (_gift && _gift->GetImage()) {
        _gift->GetImage()->SetSprite(_openGift);
        _gift->GetImage()->SetColor(WithAlpha(Color::White(), kGiftTaken));
    }
    for (Node* n : _backgroundReward)
        if (n && n->GetImage()) n->GetImage()->SetColor(WithAlpha(n->GetImage()->GetColor(), kTakenBackground));
}

void DailyTask::ResetView() {
    _taskComplete.fill(false);
    completedColours_ = false;
    rewardTaken_ = false;
    for (Node* c : _checkboxs) Show(c, false);
    Show(_getSticker, false);
    Show(_preopenGift, false);
    Show(_preopenGiftMenu, false);
    if (_gift && _gift->GetImage()) {
        _gift->GetImage()->SetSprite(_closedGift);
        _gift->GetImage()->SetColor(WithAlpha(Color::White(), kGiftWaiting));
    }
    Paint();
    for (int i = 0; i < 3; ++i) UpdateBackground(i);
}

void DailyTask::Paint() {
    const kit::Palette p = kit::Colors();
    const bool done = completedColours_;
    Colour(_taskWindow, done ? kCompletedWindow : p.card);
    Colour(_tasksRow, done ? kCompletedWindow : p.card);
    for (std::size_t k = 0; k < _windowTexts.size(); ++k)
        Colour(_windowTexts[k], done ? (k == 0 ? kOnCompletedWindow : kOnCompletedWindowSubtle) : (k == 0 ? p.text : p.subtle));
    for (int i = 0; i < 3; ++i) {
        Color background = done ? kCompletedTask : p.cardAlt;
        if (done && rewardTaken_) background.a = kTakenBackground;
        Colour(_tasksBackground[i], background);
        Colour(_taskCaptions[i], done ? kOnCompletedTask : p.text);
        Colour(_numberOfActionsText[i], done ? kOnCompletedTask : p.text);
        Colour(_checkRings[i], done ? kOnCompletedTask : p.subtle);
        // A finished task's mark: green on the page, white on the green of a finished day.
        if (Node* mark = _checkboxs[i]) {
            Colour(mark, done ? Color::White() : kCompletedTask);
            Colour(mark->Child(0), done ? kCompletedTask : Color::White());
        }
    }
}
