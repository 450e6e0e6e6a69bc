#pragma once

namespace engine {
class Node;
}
class LevelBar;
class ParentStars;

// The level card of the completion window: the experience gained, stars that fly into the level
// bar, then the bar's sweep through every level the win gained.
struct LevelCard {
    engine::Node* card = nullptr;
    LevelBar* bar = nullptr;
    ParentStars* stars = nullptr;
};

// Joins the end of the dialog's column of cards.
LevelCard BuildLevelCard(engine::Node* dialog);
