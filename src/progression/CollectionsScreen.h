#pragma once

namespace engine {
class Node;
}
class Packs;

// What the collections screen gives the home scene to wire.
struct CollectionsScreen {
    Packs* packs = nullptr;
    // The one-time tip of the tab, for the navigation.
    engine::Node* learnSticker = nullptr;
    engine::Node* achievementsButton = nullptr;
};

// Builds the sticker collections: the packs and the achievements entry on the tab, and under
// parent the always-present collections object with its panels (the opened pack, the
// give-reward panel and the drawn sticker), hidden.
CollectionsScreen BuildCollectionsScreen(engine::Node* parent, engine::Node* tab);
// Whether the tab's tip is still due, which it is no longer after this answered true.
bool TakeLearnSticker();
