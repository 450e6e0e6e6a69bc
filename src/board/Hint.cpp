/*
 * Fits the notes grid to its parent at start and on every update, with square cells a third of the
 * parent's width.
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
    float side = parentRt->Size().x / 3;
    gridLayout->cellSize = {side, side};
    node()->SetSize(parentRt->Size());
}
