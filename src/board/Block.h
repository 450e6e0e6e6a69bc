#pragma once

#include <array>
#include <vector>

#include "play/DataGame.h"
#include "platform/Types.h"
#include "platform/Behaviour.h"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine
struct Theme;

// One cell of the board: its contents, its screen parts and its 24 peers.
class Block : public engine::Behaviour {
public:
    int num = 0;
    bool selected = false;
    bool canEdit = true;
    int andNum = 1;
    std::array<bool, 9> notes{};

    engine::Node* bg = nullptr;
    engine::Node* upperBg = nullptr;
    engine::Node* lbl = nullptr;
    engine::Node* notesGrid = nullptr;
    std::array<engine::Node*, 9> noteLabels{};
    // Cues that need no colour: a bar under a wrong digit, and a two-tone ring (outer, and inner
    // as its child) round the selected cell that shows over every background.
    engine::Node* wrongMark = nullptr;
    engine::Node* selectionRing = nullptr;
    engine::Button* btn = nullptr;

    std::vector<Block*> boxList;
    std::vector<Block*> rowList;
    std::vector<Block*> colList;

    // The cell's digit repeats one of its peers.
    bool IsWoungInput() const;
    // The cell holds a digit that repeats none of its peers.
    bool IsRigthInput() const;
    // `other` is in this cell's row, column or box.
    bool IsPeerOf(const Block* other) const;

    // The stored record; copies the notes both ways so a cell and a record never share them.
    DataBlock GetDataBlock() const;
    void SetDataBlock(const DataBlock& data);

    void UpdateUI();
    void UpdateNotes();
    // The background of a cell holding the selected cell's digit: past the peers' highlight,
    // short of the selection.
    static engine::Color SameDigitColor(const Theme& theme);

    void Start() override { UpdateUI(); }

private:
    bool RepeatsIn(const std::vector<Block*>& peers) const;
};
