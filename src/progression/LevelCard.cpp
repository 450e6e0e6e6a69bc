#include "progression/LevelCard.h"

#include <string>

#include "platform/Node.h"
#include "progression/ExpManager.h"
#include "progression/GetExpAnim.h"
#include "progression/LevelBar.h"
#include "progression/ParentStars.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Node;

LevelCard BuildLevelCard(Node* dialog) {
    LevelCard s;
    s.card = kit::Box(dialog, "LevelCard", {90, 1450, 900, 300}, kit::Role::Card, 44);
    Node* gained = kit::Label(s.card, "Gained", {560, 30, 300, 60}, "", 40, kit::Role::Accent, Align::Right, true);
    gained->AddBehaviour<kit::LocalizedText>("XP", [](const std::string& unit) {
        return "+" + std::to_string(ExpManager::instance ? ExpManager::instance->getExp : 0) + " " + unit;
    });
    s.bar = BuildLevelBar(s.card, "LevelBar", {50, 120, 800, 140}, true);
    Node* group = s.card->CreateChild("Stars");
    group->SetRect(50, 20, 400, 80);
    s.stars = group->AddBehaviour<ParentStars>();
    for (int i = 0; i < 4; ++i) {
        Node* star = kit::Icon(group, "Star" + std::to_string(i), {i * 90.0f, 0, 76, 76}, "icon:star",
                               kit::Fixed(engine::Color::Bytes(245, 166, 35)));
        auto* anim = star->AddBehaviour<GetExpAnim>();
        anim->Image = star->GetImage();
        anim->LevelBar = s.bar->node();
        anim->delay = i;
    }
    return s;
}
