#pragma once

#include <string>

#include "logic/Explain.h"
#include "platform/Behaviour.h"

namespace engine {
class Node;
}

// What a hint teaches, in a sentence of the selected language: the technique that finds the
// digit from the board as it stands, with the unit or the cells it rests on.
std::string HintSentence(const logic::Explanation& why, int digit);

// The banner under the number strip that says which technique finds a hint's digit. It shares
// its place with the start hint, and closes with a tap, a new board or the win.
class HintBanner : public engine::Behaviour {
public:
    static inline HintBanner* instance = nullptr;
    engine::Node* banner = nullptr;
    engine::Node* text = nullptr;
    // The start hint that shares the place.
    engine::Node* startHint = nullptr;

    ~HintBanner() override;
    void Awake() override;

    void Show(const std::string& sentence);
    void Close();
    // Closes the banner and the start hint with it: the board they speak of is done.
    void CloseAll();
    bool IsShowing() const;
};
