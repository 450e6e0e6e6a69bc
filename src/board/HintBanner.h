#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logic/Explain.h"
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace engine {
class Node;
}

// What a hint teaches, in a sentence of the selected language: the technique that finds the
// digit from the board as it stands, with the unit or the cells it rests on.
std::string HintSentence(const logic::Explanation& why, int digit);

// What the sentence points at, to be found on the board without counting: its rows, columns and
// boxes (bit u for unit u: rows 0-8, columns 9-17, boxes 18-26) and the cells of a wing.
struct HintMarks {
    uint32_t units = 0;
    logic::CellSet cells;
};
HintMarks MarksOf(const logic::Explanation& why);

// The banner under the number strip that says which technique finds a hint's digit, with the
// units it names framed on the board. It shares its place with the start hint, and closes with a
// tap, the next move, the selection moving on, a new board or the win.
class HintBanner : public engine::Behaviour {
public:
    static inline HintBanner* instance = nullptr;
    engine::Node* banner = nullptr;
    engine::Node* text = nullptr;
    // The start hint that shares the place.
    engine::Node* startHint = nullptr;
    // The frames drawn over the board while the banner shows.
    std::vector<engine::Node*> frames;

    ~HintBanner() override;
    void Awake() override;
    void LateUpdate() override;

    void Show(const std::string& sentence, const HintMarks& marks = {});
    void Close();
    // Closes the banner and the start hint with it: the board they speak of is done.
    void CloseAll();
    bool IsShowing() const;
    // The world rectangles of the frames the banner asks for, in the order they are drawn.
    std::vector<engine::Rect> MarkedRects() const;

private:
    HintMarks marks_;
};
