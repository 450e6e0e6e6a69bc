#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "logic/Grid.h"
#include "logic/Verdict.h"
#include "platform/Behaviour.h"
#include "platform/Event.h"

namespace engine {
class Node;
}

// What the editor asks of the screens around it; the home scene gives it.
struct PuzzleEditorActions {
    // Plays givens with exactly one solution as the player's own game; the editor is closed then.
    std::function<void(const logic::Grid& givens, const logic::Grid& solution)> play;
    // The way back: to where the editor was opened from.
    std::function<void()> back;
};

// A board to type a puzzle's givens into, with the keyboard (arrows, digits, Backspace, Delete or
// 0 to empty a cell) or the pointer and a number strip. Under the board the grader's
// verdict: no solution (the clashing givens marked), several, or exactly one with its difficulty
// and hardest technique; Play starts it only then.
//
// The verdict is taken in the first frame without an edit, not in the frame of the keystroke: the
// digit shows at once, a burst of keys (a held key, a fast typist) costs one verdict, and the
// slowest grids a search found (about 70 ms) delay the frame after the last key, never a key.
class PuzzleEditor : public engine::Behaviour {
public:
    static inline PuzzleEditor* instance = nullptr;

    engine::Node* page = nullptr;
    engine::Node* backButton = nullptr;
    engine::Node* board = nullptr;
    // Row-major: the cell, its digit, its mark under a clashing given, its selection ring.
    std::array<engine::Node*, 81> cells{};
    std::array<engine::Node*, 81> digits{};
    std::array<engine::Node*, 81> clashMarks{};
    std::array<engine::Node*, 81> rings{};
    // 1..9, then the eraser.
    std::array<engine::Node*, 10> keys{};
    engine::Node* verdictTitle = nullptr;
    engine::Node* verdictDetail = nullptr;
    engine::Node* givensCount = nullptr;
    engine::Node* clearButton = nullptr;
    engine::Node* playButton = nullptr;
    engine::Node* playVeil = nullptr;  // over Play while there is not exactly one solution
    PuzzleEditorActions actions;

    ~PuzzleEditor() override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // Shows the editor with what it held last (givens typed before are kept for the run), or with
    // these givens in place of them.
    void Open();
    void Open(const logic::Grid& givens);
    // Whether it is on screen and in front, taking the keys and the arrows.
    bool TakesKeys() const;

    void Select(int cell);
    int Selected() const { return selected_; }
    // The digit as the selected cell's given; 0 empties the cell.
    void Enter(int digit);
    void Clear();
    // Starts the puzzle when it has exactly one solution.
    void Play();

    const logic::Grid& Givens() const { return givens_; }
    // The verdict on screen, and whether the givens changed since it was taken.
    const logic::Verdict& ShownVerdict() const { return verdict_; }
    bool VerdictPending() const { return pending_; }

private:
    void SetGiven(int cell, int digit);
    void HandleKeys();
    void Judge();
    void ShowVerdict();
    void DrawCells();

    logic::Grid givens_{};
    logic::Verdict verdict_;
    // The givens the verdict was taken on.
    logic::Grid judged_{};
    bool pending_ = false;
    std::int64_t editedFrame_ = -1;
    int selected_ = 0;
    engine::Subscription localeChanged_;
};

PuzzleEditor* BuildPuzzleEditor(engine::Node* parent, PuzzleEditorActions actions);

// The verdict in the player's language: its title ("One solution") and what it rests on ("Hard,
// hardest step: X-Wing", "Two 5s in row 3").
std::string VerdictTitle(const logic::Verdict& verdict, const logic::Grid& givens);
std::string VerdictDetail(const logic::Verdict& verdict, const logic::Grid& givens);
