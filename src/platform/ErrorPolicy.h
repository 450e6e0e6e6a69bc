#pragma once

#include <exception>
#include <string>
#include <utility>

namespace engine {

class Behaviour;
class Node;

// Nothing thrown by game code ends a frame: the frame loop runs every click handler, update,
// sequence step, delayed call, tween completion and posted piece of work through here. A failure
// is written to the log with where it came from, and the frame goes on with the next piece.

// Inside a catch block: logs the exception being handled as thrown by source.
void LogUncaught(const std::string& source);
// What an exception says: its what(), or a note that it is no std::exception.
std::string ExceptionMessage(std::exception_ptr e);

// Runs f; describe() names the source, and is only called when f threw.
template <class F, class D>
void Guarded(F&& f, D&& describe) {
    try {
        std::forward<F>(f)();
    } catch (...) {
        LogUncaught(describe());
    }
}

// "Root/PlayScreen/TopBar/PauseButton"
std::string PathOf(const Node* n);
// "SudokuManager on Root/PlayScreen/Controllers"
std::string NameOf(const Behaviour* b);

}  // namespace engine
