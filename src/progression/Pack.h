#pragma once

#include <string>

#include "platform/Behaviour.h"

namespace engine {
class Node;
}

// One pack on the collections screen: closed until it holds a sticker, then its picture and name
// show and its button opens it.
class Pack : public engine::Behaviour {
public:
    int _stickerCount = 0;
    int _stickerMaxCount = 9;
    // Its tiles are built.
    bool packWasOpen = false;
    engine::Node* button = nullptr;
    engine::Node* image = nullptr;
    std::string _openSprite;
    std::string _closedSprite;
    engine::Node* _packNameText = nullptr;
    engine::Node* _stickerCountText = nullptr;
    engine::Node* _closeImage = nullptr;

    void UpdateUI();
    // Opens pack `pack` (from 0): builds its tiles the first time, then shows them.
    void OpenPack(int pack);
};
