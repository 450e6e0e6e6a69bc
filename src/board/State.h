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
