#include "board/NumberDragHandler.h"

#include <cmath>

#include "board/SudokuManager.h"
#include "platform/Node.h"

void NumberDragHandler::Awake() {
    if (!rt) rt = node();
}

void NumberDragHandler::Handle(const engine::PointerEvent& e) {
    if (!rt || !SudokuManager::intance || !SudokuManager::intance->AcceptsPlayerInput()) return;
    engine::Rect r = rt->WorldRect();
    if (r.w <= 0 || r.h <= 0) return;
    // Local coordinates from the strip's lower-left corner, y growing upwards.
    float x = e.position.x - r.x;
    float y = (r.y + r.h) - e.position.y;
    // Only positions on the strip can name a digit; this also keeps stray values out of the cast.
    if (!(x >= 0 && x < r.w && y >= 0 && y < r.h)) return;
    float w = r.w / 9;
    int d = static_cast<int>(std::floor(x / w)) + 1;
    if (d >= 1 && d <= 9 && std::floor(y / r.h) == 0 && d != currentNumber) {
        SudokuManager::intance->SetNumber(d);
        currentNumber = d;
    }
}
