#pragma once

#include <array>
#include <vector>

// One cell's contents before an action.
struct BlockState {
    int index = 0;
    int value = 0;
    std::array<bool, 9> hintValue{};
};

// One undo step: the cell acted on first, then the peers whose notes the action removed.
struct State {
    std::vector<BlockState> blockStates;

    void AddBlockState(int index, int value, const std::array<bool, 9>& hintValue) {
        blockStates.push_back(BlockState{index, value, hintValue});
    }
};

namespace play {

// Undo and redo of one board. Only cell contents come back: a mistake, a penalty or a hint's
// reports happened once and stay done. Kept in memory only: a load or a restart empties it.
class History {
public:
    // The steps to undo, oldest first, and the steps undone since the last action, newest last;
    // each redo step holds the cells as the undone action had left them.
    std::vector<State> undo;
    std::vector<State> redo;

    // A new action: its step, to which the action may add peers; any new action ends the redos.
    State& Push(State step) {
        redo.clear();
        undo.push_back(std::move(step));
        return undo.back();
    }
    void Clear() {
        undo.clear();
        redo.clear();
    }
};

}  // namespace play
