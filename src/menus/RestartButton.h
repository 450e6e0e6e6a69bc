#pragma once

namespace engine {
class Node;
}

// The home screen's Restart, beside Continue: the board in progress from its start, in every kind
// of game. It shows with its row, while a board is under way, and asks before it throws the
// entries away.
engine::Node* BuildRestartButton(engine::Node* parent, float side);
