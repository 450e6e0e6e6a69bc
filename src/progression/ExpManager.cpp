#include "progression/ExpManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/RemoteConfig.h"
#include "platform/StateRegistry.h"
#include "play/Events.h"
#include "play/Player.h"

namespace {
// Both tables are rebuilt from the remote values at each start.
const engine::RegisterReset kTables{"ExpManager tables", [] {
    ExpManager::ExpForWinGame = {};
    // Back to a single entry, which makes the size check in Awake build the table again.
    ExpManager::LevelExp = std::vector<int>(1, 0);
}, engine::StateKind::Run};

// Clamps while still in 64 bits, so the narrowing cast cannot change the value.
int ClampToInt(std::int64_t v, int lo, int hi) {
    return static_cast<int>(std::clamp<std::int64_t>(v, lo, hi));
}

}  // namespace

void ExpManager::ConfigUpdate() {
    // A win grants twice the base, so the base must leave room for that doubling.
    static const char* kWinKeys[4] = {"exp_per_level_easy", "exp_per_level_medium", "exp_per_level_hard",
                                      "exp_per_level_expert"};
    // The largest base, 1073741823, doubles to 2147483646, which still fits an int.
    for (int i = 0; i < 4; ++i) ExpForWinGame[i] = ClampToInt(RemoteConfig::GetLong(kWinKeys[i]), 0, INT_MAX / 2);

    // Thresholds below 1 would let the level-up loop spin without taking anything away.
    std::int64_t base = ClampToInt(RemoteConfig::GetLong("exp_for_level_base"), INT_MIN, INT_MAX);
    std::int64_t step = ClampToInt(RemoteConfig::GetLong("exp_additional_per_level"), INT_MIN, INT_MAX);
    LevelExp.assign(_maxLevel, 0);
    // The sum is made in 64 bits, as 999 steps of a large value would overflow an int. With base
    // 100 and step 50, entry 2 becomes 200; a negative step bottoms out at 1.
    for (int i = 0; i < _maxLevel; ++i) LevelExp[i] = ClampToInt(base + i * step, 1, INT_MAX);
    // Replaces the computed first threshold, so it must follow the loop. With an easy base of 50,
    // level 1 costs 50 and an easy win at multiplier 1 grants 100, so one win reaches it.
    LevelExp[1] = std::max(1, ExpForWinGame[0]);
}

int ExpManager::ThresholdOf(int level) {
    if (LevelExp.size() < 2) return 1;
    // Leaving a level costs the next entry: level 0 reads entry 1. Level 999 has no next entry and
    // reads 999, the same one as level 998.
    int index = std::clamp(level + 1, 1, static_cast<int>(LevelExp.size()) - 1);
    return std::max(1, LevelExp[index]);
}

ExpManager::ExpManager() {
    if (LevelExp.size() < 10) ConfigUpdate();
    instance = this;
    afterWipe_ = engine::ScopedReset("ExpManager unlocks", [this] { ResetUnlocks(); });
    // A win is worth its difficulty's experience; a stored difficulty outside the table earns
    // what Easy earns, as it plays as Easy. A player's own puzzle earns nothing: it could be typed
    // in one given short of solved, and the levels open difficulties and themes.
    onSolved_ = play::On<play::BoardSolved>().Subscribe([this](const play::BoardSolved& e) {
        if (e.kind.custom) return;
        AddExp(ExpForWinGame[e.mode >= 0 && e.mode <= 3 ? e.mode : 0], 1);
    });
}

ExpManager::~ExpManager() {
    if (instance == this) instance = nullptr;
}

void ExpManager::Start() {
    _wasFuncOpen = {};
    replaying.Invoke(false);
    LevelUp(false);
}

void ExpManager::ResetUnlocks() {
    _wasFuncOpen = {};
    getExp = 0;
    replaying.Invoke(true);
    LevelUp(false);
}

void ExpManager::AddExp(int Experience, float MultiUpExp) {
    float grant = static_cast<float>(Experience) * MultiUpExp * 2.0f;
    int amount = 0;
    if (std::isfinite(grant) && grant > 0) amount = grant >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(grant);
    getExp = amount;
    int experience = static_cast<int>(std::min<std::int64_t>(std::int64_t{PlayerStats::experience()} + amount, INT_MAX));
    PlayerStats::experience(experience);

    const int levelBefore = PlayerStats::lvl();
    int lvl = levelBefore;
    while (lvl < kTopLevel && experience >= ThresholdOf(lvl)) {
        experience -= ThresholdOf(lvl);
        ++lvl;
        PlayerStats::experience(experience);
        PlayerStats::lvl(lvl);
        if (lvl <= levelsToOpenFunction[4]) LevelUp(true);
        levelReached.Invoke(lvl);
    }
    // The table ends at the top level: experience stops just short of a threshold that has no next level.
    if (lvl >= kTopLevel && experience >= ThresholdOf(lvl)) PlayerStats::experience(ThresholdOf(lvl) - 1);

    // The level bars take the level before the grant from this, to sweep from it.
    play::Raise(play::ExperienceGained{amount, levelBefore, PlayerStats::lvl()});
}

void ExpManager::LevelUp(bool isAddExp) {
    Unlocks pass{PlayerStats::lvl(), isAddExp};
    for (int k = 0; k < 5; ++k)
        if (pass.level >= levelsToOpenFunction[k] && !_wasFuncOpen[k]) pass.opened[k] = _wasFuncOpen[k] = true;
    pass.allDue = pass.level >= levelsToOpenFunction[4];
    levelApplied.Invoke(pass);
}

int ExpManager::level() const { return PlayerStats::lvl(); }
int ExpManager::levelExp() const { return ThresholdOf(PlayerStats::lvl()); }
// With a threshold of 250 and 100 held, 150 are missing. AddExp leaves experience below the
// threshold, so the result is at least 1 after it.
int ExpManager::nextlvlExp() const { return ThresholdOf(PlayerStats::lvl()) - PlayerStats::experience(); }
int ExpManager::playerExp() const { return PlayerStats::experience(); }
