#include "progression/Achievements.h"

#include <cmath>

#include "menus/MainMenu.h"
#include "platform/Node.h"
#include "services/RemoteConfig.h"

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
