#include "progression/Achievements.h"

#include <cmath>

#include "menus/MainMenu.h"
#include "platform/Node.h"
#include "services/RemoteConfig.h"
#include "platform/StateRegistry.h"

namespace {
const engine::RegisterReset kCounters{"Achievements counters", [] {
    for (auto& family : Achievements::achievements) family.assign(family.size(), false);
    Achievements::EasyGameComplete = Achievements::NormalGameComplete = 0;
    Achievements::HardGameComplete = Achievements::ExpertGameComplete = 0;
    Achievements::HintUses = 0;
}};
const engine::RegisterReset kVariant{"Achievements tutorial variant", [] { Achievements::variable = 2; },
                                     engine::StateKind::Run};
}  // namespace

void Achievements::Awake() {
    instance = this;
    double v = RemoteConfig::GetDouble("demonstrable_learning");
    variable = std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int>(std::trunc(v)) : 2;
}

void Achievements::StartLearning() {
    engine::Node* tutorial = variable == 1 ? HowToPlay : HowToPlaySecond;
    if (!tutorial) return;
    if (MainMenu::intance) MainMenu::intance->OpenPanel(tutorial);
    else tutorial->SetActive(true);
}

void Achievements::UpdateAchieve(int, int, bool) {}
