#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Widgets.h"

// The subscriptions the home scene makes between its screens: they end with the scene.
class SceneLinks : public engine::Behaviour {
public:
    void Hold(engine::Subscription s) { held_.push_back(std::move(s)); }

private:
    std::vector<engine::Subscription> held_;
};

// What the screens announce (a tutorial shown, a tab opened, a tier earned, a level reached, a
// tournament's step...) reported through the one AnalitycManager.
void WireAnalytics(SceneLinks& links);
