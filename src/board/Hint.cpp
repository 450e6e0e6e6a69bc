/*
 * Refits the notes grid to its parent on each update: a 110-wide cell with inset 10 leaves 90, so
 * notes are 30 square.
 */
#include "board/Hint.h"

#include "platform/Node.h"

void Hint::Start() {
    parentRt = node()->Parent();
    gridLayout = node()->GetLayout();
    Update();
}

void Hint::Update() {
    if (!parentRt || !gridLayout) return;
    engine::Vec2 room = parentRt->Size() - engine::Vec2{2 * inset, 2 * inset};
    float side = room.x / 3;
    gridLayout->cellSize = {side, side};
    node()->SetPosition({inset, inset});
    node()->SetSize(room);
}
