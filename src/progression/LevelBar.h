#pragma once

#include <string>

#include "platform/Behaviour.h"
#include "platform/Types.h"
#include "platform/Widgets.h"

namespace engine {
class Image;
class Node;
}

// A bar showing the experience share of the player level, with an overlay that sweeps through
// every level gained after a win. It follows each grant of experience by itself.
class LevelBar : public engine::Behaviour {
public:
    // The overlay (absent on bars that never sweep) and the caption are given at creation.
    LevelBar(engine::Image* completeBar, engine::Node* caption) : CompleteBar(completeBar), Level(caption) {}

    // The bar's own fill, the sweep's overlay fill and the caption.
    engine::Image* Bar = nullptr;
    engine::Image* CompleteBar = nullptr;
    engine::Node* Level = nullptr;
    // The level this bar is showing; set to the level before each grant.
    int lvl = 0;
    // Fill of Bar before its latest update.
    float expBeforeUp = 0;

    void Awake() override;
    void Start() override;

    void UpdateMask(bool start);
    engine::Sequence UpdateMaskSmoothly();
    // Starts the sweep as a sequence of this bar (restarting one already running).
    void StartSweep();
    bool IsSweeping() const;
    // The caption shows the player level (after a level change that did not sweep).
    void RefreshCaption();

    // The share of the current level's threshold the player has gathered.
    static float CurrentShare();

private:
    void ShowLevel(int level);
    engine::TaskId sweep_ = 0;
    engine::Subscription localeChanged_, onExperience_, onReplay_;
};

// A level bar: a track, the bar's own fill and, with sweep, the overlay that the completion
// window animates; the caption sits above the track.
LevelBar* BuildLevelBar(engine::Node* parent, const std::string& name, engine::Rect r, bool sweep);
