#include "progression/ExpManager.h"

#include "play/Events.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/RemoteConfig.h"
#include "play/Player.h"
#include "progression/DailyTask.h"
#include "progression/LevelBar.h"
#include "platform/StateRegistry.h"

namespace {
// Both tables are rebuilt from the remote values at each start.
const engine::RegisterReset kTables{"ExpManager tables", [] {
    ExpManager::ExpForWinGame = {};
    ExpManager::LevelExp = std::vector<int>(1, 0);
}, engine::StateKind::Run};
}  // namespace

using engine::Node;

namespace {

int ClampToInt(std::int64_t v, int lo, int hi) {
    return static_cast<int>(std::clamp<std::int64_t>(v, lo, hi));
}

void Show(Node* n, bool on) {
    if (n) n->SetActive(on);
}

void SetTextOf(Node* n, const std::string& s) {
    if (n && n->GetText()) n->GetText()->SetText(s);
}

void SetInteractable(Node* n, bool on) {
    if (!n) return;
    if (auto* b = n->GetButton()) b->SetInteractable(on);
}

}  // namespace

void ExpManager::ConfigUpdate() {
    // A win grants twice the base, so the base must leave room for that doubling.
    static const char* kWinKeys[4] = {"exp_per_level_easy", "exp_per_level_medium", "exp_per_level_hard",
                                      "exp_per_level_expert"};
    for (int i = 0; i < 4; ++i) ExpForWinGame[i] = ClampToInt(RemoteConfig::GetLong(kWinKeys[i]), 0, INT_MAX / 2);

    // Thresholds below 1 would let the level-up loop spin without taking anything away.
    std::int64_t base = ClampToInt(RemoteConfig::GetLong("exp_for_level_base"), INT_MIN, INT_MAX);
    std::int64_t step = ClampToInt(RemoteConfig::GetLong("exp_additional_per_level"), INT_MIN, INT_MAX);
    LevelExp.assign(_maxLevel, 0);
    for (int i = 0; i < _maxLevel; ++i) LevelExp[i] = ClampToInt(base + i * step, 1, INT_MAX);
    LevelExp[1] = std::max(1, ExpForWinGame[0]);
}

int ExpManager::ThresholdOf(int level) {
    if (LevelExp.size() < 2) return 1;
    int index = std::clamp(level + 1, 1, static_cast<int>(LevelExp.size()) - 1);
    return std::max(1, LevelExp[index]);
}

void ExpManager::Awake() {
    if (LevelExp.size() < 10) ConfigUpdate();
    instance = this;
    afterWipe_ = engine::ScopedReset("ExpManager unlocks", [this] { ResetUnlocks(); });
    // A win is worth its difficulty's experience; a stored difficulty outside the table earns
    // what Easy earns, as it plays as Easy.
    onSolved_ = play::On<play::BoardSolved>().Subscribe([this](const play::BoardSolved& e) {
        AddExp(ExpForWinGame[e.mode >= 0 && e.mode <= 3 ? e.mode : 0], 1);
    });
}

ExpManager::~ExpManager() {
    if (instance == this) instance = nullptr;
}

void ExpManager::Remember(Node* n) {
    if (!n) return;
    Looks l{n, n->Lifetime(), n->ActiveSelf(), n->GetButton() ? n->GetButton()->Interactable() : false,
            n->GetText() ? n->GetText()->GetColor() : engine::Color{}, n->GetImage() ? n->GetImage()->Sprite() : ""};
    setUp_.push_back(std::move(l));
}

void ExpManager::ResetUnlocks() {
    for (auto& l : setUp_) {
        if (l.alive.expired()) continue;
        l.node->SetActive(l.active);
        if (auto* b = l.node->GetButton()) b->SetInteractable(l.interactable);
        if (auto* t = l.node->GetText()) t->SetColor(l.textColor);
        if (auto* i = l.node->GetImage()) i->SetSprite(l.sprite);
    }
    _wasFuncOpen = {};
    getExp = 0;
    LevelUp(false);
    EnableTournaments();
    RefreshLevelDisplays();
}

void ExpManager::RefreshLevelDisplays() {
    SetTextOf(levelTextMenu, std::to_string(PlayerStats::lvl()));
    for (auto* bar : _levelsBars) {
        bar->lvl = PlayerStats::lvl();
        bar->UpdateMask(false);
        bar->RefreshCaption();
    }
}

void ExpManager::Start() {
    setUp_.clear();
    for (Node* n : {newLevelPanel, _newFunctions, _tournamentsButton, _lockTournaments, _openTournaments,
                    _lockTournamentsText, _openTournamentsText, _themeButton})
        Remember(n);
    for (Node* n : _newFeatures) Remember(n);
    for (Node* n : _unlockOnLevelOne) Remember(n);
    for (Node* n : _unlockedFunctionProfile) Remember(n);
    for (int d = 0; d < 3; ++d) {
        if (_newGameButtons[d]) Remember(_newGameButtons[d]->Parent());
        for (Node* n : {_newGameButtons[d], _lockOnLevel[d], _lockOnLevelText[d], _textOpenLevel[d], _imagesLevel[d],
                        _expForGame[d]})
            Remember(n);
    }
    _wasFuncOpen = {};
    _levelsBars.clear();
    engine::Engine::Current().Root().ForEachDescendant([this](Node* n) {
        for (auto& b : n->Behaviours())
            if (auto* bar = dynamic_cast<LevelBar*>(b.get())) _levelsBars.push_back(bar);
    });
    SetTextOf(levelTextMenu, std::to_string(PlayerStats::lvl()));
    LevelUp(false);
    EnableTournaments();
}

void ExpManager::AddExp(int Experience, float MultiUpExp) {
    for (auto* bar : _levelsBars) bar->lvl = PlayerStats::lvl();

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
        SetTextOf(levelTextMenu, std::to_string(lvl));
    }
    // The table ends at the top level: experience stops just short of a threshold that has no next level.
    if (lvl >= kTopLevel && experience >= ThresholdOf(lvl)) PlayerStats::experience(ThresholdOf(lvl) - 1);

    for (auto* bar : _levelsBars) bar->UpdateMask(false);
    play::Raise(play::ExperienceGained{amount, levelBefore, PlayerStats::lvl()});
}

void ExpManager::CloseAllNotices() {
    for (auto* n : _newFeatures)
        if (n && n->ActiveSelf()) n->SetActive(false);
    for (auto* n : _unlockOnLevelOne)
        if (n && n->ActiveSelf()) n->SetActive(false);
}

void ExpManager::Notify(int k) {
    CloseAllNotices();
    Show(_newFeatures[k], true);
    Show(newLevelPanel, true);
}

void ExpManager::OpenDifficultySlot(int d) {
    if (Node* caption = _newGameButtons[d]) {
        SetInteractable(caption->Parent(), true);
        if (auto* t = caption->GetText()) t->SetColor(engine::Color{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1});
    }
    Show(_lockOnLevel[d], false);
    Show(_lockOnLevelText[d], false);
    Show(_textOpenLevel[d], true);
    if (Node* icon = _imagesLevel[d]) icon->AddImage().SetSprite(_openSprite[d]);
    Show(_expForGame[d], true);
}

void ExpManager::ProfileRow(int r) {
    for (auto* row : _unlockedFunctionProfile)
        if (row && row->ActiveSelf()) row->SetActive(false);
    if (r >= 0 && r < static_cast<int>(_unlockedFunctionProfile.size())) Show(_unlockedFunctionProfile[r], true);
}

void ExpManager::EnableTournaments() {
    SetInteractable(_tournamentsButton, true);
    Show(_lockTournaments, false);
    Show(_openTournaments, true);
    Show(_lockTournamentsText, false);
    Show(_openTournamentsText, true);
}

void ExpManager::LevelUp(bool isAddExp) {
    int level = PlayerStats::lvl();
    levelApplied.Invoke(level);
    Show(newLevelPanel, false);
    if (isAddExp && level == 1) {
        Show(newLevelPanel, true);
        CloseAllNotices();
        for (auto* n : _unlockOnLevelOne) Show(n, true);
        Show(_newFeatures[1], true);
    }

    auto due = [&](int k) {
        if (level < levelsToOpenFunction[k] || _wasFuncOpen[k]) return false;
        _wasFuncOpen[k] = true;
        return true;
    };
    if (due(0)) {
        OpenDifficultySlot(0);
        if (isAddExp) Notify(0);
        ProfileRow(1);
    }
    if (due(1)) {
        ProfileRow(2);
        if (isAddExp) {
            CloseAllNotices();
            EnableTournaments();
            Show(_newFeatures[1], true);
            Show(newLevelPanel, true);
        }
    }
    if (due(2)) {
        OpenDifficultySlot(1);
        if (isAddExp) Notify(2);
        ProfileRow(3);
    }
    if (due(3)) {
        if (isAddExp) Notify(3);
        Show(_themeButton, true);
        ProfileRow(4);
    }
    if (level >= levelsToOpenFunction[4]) CloseAllNotices();
    if (due(4)) {
        OpenDifficultySlot(2);
        if (isAddExp) {
            Show(_newFeatures[4], true);
            Show(newLevelPanel, true);
        }
        Show(_newFunctions, false);
    }
}

int ExpManager::level() const { return PlayerStats::lvl(); }
int ExpManager::levelExp() const { return ThresholdOf(PlayerStats::lvl()); }
int ExpManager::nextlvlExp() const { return ThresholdOf(PlayerStats::lvl()) - PlayerStats::experience(); }
int ExpManager::playerExp() const { return PlayerStats::experience(); }
