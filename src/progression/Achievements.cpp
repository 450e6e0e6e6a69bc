#include "progression/Achievements.h"

#include <climits>
#include <cmath>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/RemoteConfig.h"
#include "platform/StateRegistry.h"
#include "play/Events.h"
#include "play/FirstRun.h"
#include "progression/CheckDay.h"
#include "progression/StoredValues.h"

using engine::KeyValueStore;

namespace {
// Each family is refilled at its present size, so tier indices stay valid after a wipe.
const engine::RegisterReset kCounters{"Achievements counters", [] {
    for (auto& family : Achievements::achievements) family.assign(family.size(), false);
    Achievements::EasyGameComplete = Achievements::NormalGameComplete = 0;
    Achievements::HardGameComplete = Achievements::ExpertGameComplete = 0;
    Achievements::DayInGame = 0;
    Achievements::HintUses = 0;
}};
const engine::RegisterReset kVariant{"Achievements tutorial variant", [] { Achievements::variable = 2; },
                                     engine::StateKind::Run};

struct CounterKey {
    const char* key;
    int* counter;
};
// StoreCounters and Load both walk this table, so a counter is written and read under the same
// key; one left out would not be kept.
const CounterKey kCounterKeys[] = {
    {"EasyGameComplete", &Achievements::EasyGameComplete},
    {"NormalGameComplete", &Achievements::NormalGameComplete},
    {"HardGameComplete", &Achievements::HardGameComplete},
    {"ExpertGameComplete", &Achievements::ExpertGameComplete},
    {"HintUses", &Achievements::HintUses},
    {"DayInGame", &Achievements::DayInGame},
};

}  // namespace

const std::array<const char*, Achievements::kFamilies> Achievements::kFamilyNames = {
    "firstStep", "beginner", "masterEasy", "masterNormal", "masterHard", "masterExpert", "persistence", "ingenuity"};

Achievements::~Achievements() {
    // A newer screen may have taken over instance in its Awake; that pointer must survive this
    // one's destruction.
    if (instance == this) instance = nullptr;
}

Achievements::Achievements() {
    instance = this;
    for (int i = 0; i < kFamilies; ++i) CheckAllAchievement(i);
    // The flags and counters are wiped by their own reset, which runs first; the counts of the
    // earned tiers follow them here.
    afterWipe_ = engine::ScopedReset("Achievements earned counts", [this] {
        CountAchieve.fill(0);
        for (int i = 0; i < kFamilies; ++i) changed.Invoke(i);
    });
    // The first right digit ever.
    onPlaced_ = play::On<play::DigitPlaced>().Subscribe([this](const play::DigitPlaced& e) {
        if (e.conflict || achievements[0][0]) return;
        UpdateAchieve(0, 0, false);
        achievements[0][0] = true;
    });
    onHint_ = play::On<play::HintUsed>().Subscribe([this](const play::HintUsed&) {
        ++HintUses;
        for (int j = 0; j < TierCount(7); ++j) UpdateAchieve(7, j, false);
    });
    // A win counts for its difficulty: the beginner's tier of it, and every tier of its master.
    onSolved_ = play::On<play::BoardSolved>().Subscribe([this](const play::BoardSolved& e) {
        int* counter = e.mode >= 0 && e.mode <= 3 ? Counter(2 + e.mode) : nullptr;
        if (!counter) return;
        ++*counter;
        if (!achievements[1][e.mode]) UpdateAchieve(1, e.mode, false);
        for (int j = 0; j < TierCount(2 + e.mode); ++j) UpdateAchieve(2 + e.mode, j, false);
    });
}

void Achievements::Start() { Load(); }

void Achievements::OnApplicationPause(bool paused) {
    if (paused) Save();
    else Load();
}

void Achievements::OnApplicationQuit() { Save(); }

// Families 0 and 1 have no counter, and UpdateAchieve takes the null as a tier earned outright,
// with no threshold to reach.
int* Achievements::Counter(int i) {
    switch (i) {
    case 2: return &EasyGameComplete;
    case 3: return &NormalGameComplete;
    case 4: return &HardGameComplete;
    case 5: return &ExpertGameComplete;
    case 6: return &DayInGame;
    case 7: return &HintUses;
    default: return nullptr;
    }
}

std::string Achievements::FlagKey(int i, int j) {
    return "achievement[" + std::to_string(i) + "][" + std::to_string(j) + "]";
}

void Achievements::StoreCounters() {
    auto& store = KeyValueStore::Current();
    for (const auto& c : kCounterKeys) store.SetInt(c.key, *c.counter);
}

int Achievements::EarnedCount() {
    int n = 0;
    for (const auto& family : achievements)
        for (bool earned : family) n += earned;
    return n;
}

int Achievements::Threshold(int i, int j) const {
    const std::vector<int>* all[kFamilies] = {&firstStepCount,    &beginnerCount,   &masterEasyCount,
                                              &masterNormalCount, &masterHardCount, &masterExpertCount,
                                              &persistenceCount,  &ingenuityCount};
    // An index outside the lists yields 1, so such a tier reads "0/1" or "1/1".
    if (i < 0 || i >= kFamilies || j < 0 || j >= static_cast<int>(all[i]->size())) return 1;
    return (*all[i])[j];
}

void Achievements::StartLearning() {
    // Read when the tutorial opens, not when the scene is built: the remote configuration of
    // this run has arrived by then.
    double v = RemoteConfig::GetDouble("demonstrable_learning");
    variable = std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int>(std::trunc(v)) : 2;
    learningStarted.Invoke(variable);
}

void Achievements::UpdateAchieve(int i, int j, bool startGame) {
    // The caller has just raised the family's counter: it is kept first, earned tier or not.
    if (Counter(i)) StoreCounters();
    if (j < 0 || j >= TierCount(i) || achievements[i][j]) return;
    // A counted tier short of its threshold only shows how far it is.
    if (int* counter = Counter(i); counter && *counter < Threshold(i, j)) {
        changed.Invoke(i);
        return;
    }
    OpenAchieve(i, j);
    if (!startGame) earned.Invoke(kFamilyNames[i]);
}

void Achievements::OpenAchieve(int i, int j) {
    if (i < 0 || j < 0 || j >= TierCount(i)) return;
    achievements[i][j] = true;
    KeyValueStore::Current().SetString(FlagKey(i, j), "True");
    ++CountAchieve[i];
    changed.Invoke(i);
}

void Achievements::CheckAllAchievement(int i) {
    for (int j = 0; j < TierCount(i); ++j)
        if (achievements[i][j]) OpenAchieve(i, j);
}

void Achievements::Load() {
    // During the first start the tutorial is still open and nothing can have been earned before.
    if (!FirstRun::isEnterFirst()) {
        for (int i = 0; i < kFamilies; ++i) {
            for (int j = 0; j < TierCount(i); ++j) {
                bool earned = false;
                stored::ReadFlag(FlagKey(i, j), earned);
                achievements[i][j] = earned;
            }
            CountAchieve[i] = 0;
            CheckAllAchievement(i);
            changed.Invoke(i);
        }
    }
    for (const auto& c : kCounterKeys) stored::ReadCount(c.key, *c.counter);
    // The stored day count is read first, so a new day found now is counted once on top of it.
    CheckDay::Check();
    for (int i = 2; i < kFamilies; ++i)
        for (int j = 0; j < TierCount(i); ++j) UpdateAchieve(i, j, true);
}

void Achievements::Save() {
    auto& store = KeyValueStore::Current();
    // Unearned tiers are written too, so a flag cleared in memory replaces an older "True" in the
    // store.
    for (int i = 0; i < kFamilies; ++i)
        for (int j = 0; j < TierCount(i); ++j) store.SetString(FlagKey(i, j), achievements[i][j] ? "True" : "False");
    StoreCounters();
}
