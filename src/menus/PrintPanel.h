#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/Behaviour.h"
#include "platform/PuzzlePrinter.h"

namespace engine {
class Node;
}

struct MenuLinks;

// The print panel, opened from the home screen over a game: the puzzle on the board, or 1 to 12
// of the game's levels of one difficulty, 1, 2, 4 or 6 a page. It writes the PDF into the data
// folder and opens it with the desktop's viewer (PrintAndOpen), from which the player prints.
class PrintPanel : public engine::Behaviour {
public:
    static inline PrintPanel* instance = nullptr;
    static constexpr int kMostPuzzles = 12;

    engine::Node* panel = nullptr;
    engine::Node* closeButton = nullptr;
    // The puzzle on the board, then puzzles of a difficulty.
    std::array<engine::Node*, 2> choices{};
    std::array<engine::Node*, 2> choiceMarks{};
    engine::Node* currentAbout = nullptr;
    std::array<engine::Node*, 4> difficulties{};
    engine::Node* fewer = nullptr;
    engine::Node* more = nullptr;
    engine::Node* count = nullptr;
    std::array<engine::Node*, 4> perPageChips{};
    engine::Node* note = nullptr;
    engine::Node* printButton = nullptr;
    // The shipped levels to print: `count` of a difficulty, `perPage` a page; the home scene
    // picks them.
    std::function<std::optional<engine::PrintJob>(int difficulty, int count, int perPage, std::string& error)> levels;

    ~PrintPanel() override;
    void Awake() override;
    void OnEnable() override { Redraw(); }

    void Open();
    // 0: the puzzle on the board; 1: puzzles of a difficulty.
    void Choose(int choice);
    void SetDifficulty(int difficulty);
    void ChangeCount(int by);
    void SetPerPage(int perPage);
    // Writes the PDF and opens it; the panel closes once the viewer was started, otherwise it
    // says what went wrong.
    void Print();

    int Choice() const { return choice_; }
    int Difficulty() const { return difficulty_; }
    int Count() const { return count_; }
    int PerPage() const { return perPage_; }
    // Where the PDF of the current choice goes.
    std::string OutputPath() const;

private:
    void Redraw();
    int choice_ = 0;
    int difficulty_ = 0;
    int count_ = 4;
    int perPage_ = 4;
    std::string error_;
};

PrintPanel* BuildPrintPanel(engine::Node* parent, const MenuLinks& links);
