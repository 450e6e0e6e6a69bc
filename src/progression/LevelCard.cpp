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
    // The dialog's column places the card; its size is its own.
    constexpr engine::Vec2 kCard{900, 300};
    constexpr float kInset = 50;  // the stars and the bar from the card's left edge
    constexpr float kStar = 76, kStarGap = 14;
    LevelCard s;
    s.card = kit::Box(dialog, "LevelCard", {0, 0, kCard.x, kCard.y}, kit::Role::Card, 44);
    Node* gained = kit::Anchor(kit::Label(s.card, "Gained", {}, "", 40, kit::Role::Accent, Align::Right, true),
                               kit::TopRight(40, 30, {300, 60}));
    gained->AddBehaviour<kit::LocalizedText>("XP", [](const std::string& unit) {
        return "+" + std::to_string(ExpManager::instance ? ExpManager::instance->getExp : 0) + " " + unit;
    });
    s.bar = BuildLevelBar(s.card, "LevelBar", {kInset, 120, kCard.x - 2 * kInset, 140}, true);
    // The stars fly into the bar and come back to their places, so no row layout holds them.
    Node* group = kit::Group(s.card, "Stars", {kInset, 20, 400, 80});
    s.stars = group->AddBehaviour<ParentStars>();
    for (int i = 0; i < 4; ++i) {
        Node* star = kit::Icon(group, "Star" + std::to_string(i), {i * (kStar + kStarGap), 0, kStar, kStar},
                               "icon:star", kit::Fixed(engine::Color::Bytes(245, 166, 35)));
        auto* anim = star->AddBehaviour<GetExpAnim>();
        anim->Image = star->GetImage();
        anim->LevelBar = s.bar->node();
        anim->delay = i;
    }
    return s;
}
