#include "progression/LevelBar.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Node.h"
#include "play/Events.h"
#include "play/Player.h"
#include "progression/ExpManager.h"
#include "ui/ScreenKit.h"

using engine::WaitSeconds;

float LevelBar::CurrentShare() {
    float share = static_cast<float>(PlayerStats::experience()) / static_cast<float>(ExpManager::ThresholdOf(PlayerStats::lvl()));
    return std::clamp(share, 0.0f, 1.0f);
}

void LevelBar::ShowLevel(int level) {
    if (!Level || !Level->GetText()) return;
    Level->GetText()->SetText(engine::Localization::Current().Get("UI Text", "LeveL") + " " + std::to_string(level));
}

// Set up at creation as well, so a bar that is first shown in the middle of a win (the completion
// dialog's) already holds the level and share from before the grant.
void LevelBar::Awake() {
    localeChanged_ = engine::Localization::Current().LocaleChanged().Subscribe([this] { RefreshCaption(); });
    // A grant: the bar sweeps from the level before it, and its fill goes to the new share.
    onExperience_ = play::On<play::ExperienceGained>().Subscribe([this](const play::ExperienceGained& e) {
        lvl = e.levelBefore;
        UpdateMask(false);
    });
    // All progress wiped: the bar starts over from the stored level.
    onReplay_ = ExpManager::replaying.Subscribe([this](bool afterWipe) {
        if (!afterWipe) return;
        lvl = PlayerStats::lvl();
        UpdateMask(false);
        RefreshCaption();
    });
    Bar = &node()->AddImage();
    lvl = PlayerStats::lvl();
    ShowLevel(lvl);
    Bar->SetFillAmount(CurrentShare());
    expBeforeUp = Bar->FillAmount();
    if (CompleteBar) CompleteBar->SetFillAmount(Bar->FillAmount());
}

void LevelBar::Start() {
    if (IsSweeping()) return;
    ShowLevel(PlayerStats::lvl());
    Bar = &node()->AddImage();
    UpdateMask(false);
    if (CompleteBar) CompleteBar->SetFillAmount(Bar->FillAmount());
}

void LevelBar::UpdateMask(bool) {
    if (!Bar) return;
    expBeforeUp = Bar->FillAmount();
    Bar->SetFillAmount(CurrentShare());
    // A bar without the sweep has nothing else to carry its caption to a new level.
    if (!CompleteBar) ShowLevel(PlayerStats::lvl());
}

void LevelBar::RefreshCaption() {
    if (!IsSweeping()) ShowLevel(PlayerStats::lvl());
}

bool LevelBar::IsSweeping() const { return sweep_ && engine::Engine::Current().Tasks().IsRunning(sweep_); }

void LevelBar::StartSweep() {
    if (IsSweeping()) StopSequence(sweep_);
    sweep_ = StartSequence(UpdateMaskSmoothly());
}

engine::Sequence LevelBar::UpdateMaskSmoothly() {
    if (!CompleteBar) co_return;
    CompleteBar->SetFillAmount(expBeforeUp);
    co_await WaitSeconds{2.0f};
    for (;;) {
        float target = CurrentShare();
        int level = PlayerStats::lvl();
        float fill = CompleteBar->FillAmount();
        if (std::fabs(fill - target) < 0.01f && lvl >= level) break;
        CompleteBar->SetFillAmount(fill + 0.02f);
        co_await WaitSeconds{0.01f};
        fill = CompleteBar->FillAmount();
        // On the last level the overlay stops at the new share: climbing to the top there would
        // start another lap that can never end when the share sits just under 1 or between two steps.
        if (lvl >= PlayerStats::lvl() && fill >= CurrentShare()) break;
        if (fill >= 1.0f) {
            ++lvl;
            ShowLevel(lvl);
            CompleteBar->SetFillAmount(0);
        }
    }
    CompleteBar->SetFillAmount(CurrentShare());
    ShowLevel(PlayerStats::lvl());
}

LevelBar* BuildLevelBar(engine::Node* parent, const std::string& name, engine::Rect r, bool sweep) {
    // The caption along the top; the track takes the rest, below a gap.
    constexpr float kCaptionHeight = 56, kGap = 10;
    float trackH = r.h - kCaptionHeight - kGap;
    engine::Node* frame = kit::Group(parent, name, r);
    engine::Node* caption = kit::Label(frame, "Level", {}, "", 40, kit::Role::Text, engine::Align::Left, true);
    caption->SetAnchors(engine::Anchors::Top(kCaptionHeight));
    engine::Node* track = kit::Box(frame, "Track", {}, kit::Role::CardAlt, trackH / 2);
    track->SetAnchors(engine::Anchors::Fill({.top = kCaptionHeight + kGap}));
    // Under a sweep the bar's own fill only marks where the overlay is heading.
    kit::Tint target(kit::Role::Accent, sweep ? 0.3f : 1.0f);
    engine::Node* fill = kit::Box(track, "Bar", {}, target, trackH / 2);
    fill->SetAnchors(engine::Anchors::Fill());
    fill->GetImage()->SetFillMethod(engine::FillMethod::Horizontal);
    engine::Image* overlay = nullptr;
    if (sweep) {
        engine::Node* over = kit::Box(fill, "CompleteBar", {}, kit::Role::Accent, trackH / 2);
        over->SetAnchors(engine::Anchors::Fill());
        overlay = over->GetImage();
        overlay->SetFillMethod(engine::FillMethod::Horizontal);
    }
    return fill->AddBehaviour<LevelBar>(overlay, caption);
}
