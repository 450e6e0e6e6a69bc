// Redo as the inverse of undo, notes typed without the notes mode, and every candidate filled in
// as one step.
#include <vector>

#include "board/BoardTestSupport.h"

using namespace boardtest;

namespace {

// What the player sees of the board: every digit and note, and the filled-cell count.
struct Snapshot {
    std::vector<int> digits;
    std::vector<std::array<bool, 9>> notes;
    int filled;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

class Redo : public Game {
protected:
    void SetUp() override {
        Game::SetUp();
        MarkFirstRunDone();
        Boot();
        StartGame(0);
    }
    Snapshot Take() {
        Snapshot s;
        for (Block* b : sm->blocks) {
            s.digits.push_back(b->num);
            s.notes.push_back(b->notes);
        }
        s.filled = SudokuManager::totalNumbers;
        return s;
    }
    int OpenCellAfter(int from) {
        for (int i = from + 1; i < 81; ++i)
            if (Cell(i)->canEdit && Cell(i)->num == 0) return i;
        return -1;
    }
    void KeyWith(engine::Key k, bool ctrl, bool shift) {
        engine->KeyDown({k, ctrl, shift});
        Frame();
    }
    std::size_t HintReports() {
        std::size_t n = 0;
        for (const auto& l : log.Lines()) n += l.text.rfind("TapOnHint", 0) == 0;
        return n;
    }
    void Undo() { Key(engine::Key::Z, true); }
    void RedoY() { Key(engine::Key::Y, true); }
    void RedoShiftZ() { KeyWith(engine::Key::Z, true, true); }
};

}  // namespace

TEST_F(Redo, WalksBackAndForthOverTheSameStepsInterleavedWithHintsAndMistakes) {
    const int a = FirstOpenCell(), b = OpenCellAfter(a), c = OpenCellAfter(b);
    std::vector<Snapshot> states{Take()};
    // A mistake, a hint, a right digit over the mistake, a note: four steps.
    TapCell(a);
    TapDigit(ConflictingDigit(a));
    states.push_back(Take());
    TapCell(b);
    TapNode("Tools/Hint");
    states.push_back(Take());
    TapCell(a);
    TapDigit(Cell(a)->andNum);
    states.push_back(Take());
    TapCell(c);
    KeyWith(engine::Key::Digit4, false, true);
    states.push_back(Take());
    const int mistakes = ErrorSettings::CurrError(), hintUses = Achievements::HintUses;
    const std::size_t hintReports = HintReports();
    ASSERT_EQ(mistakes, 1);
    ASSERT_EQ(hintReports, 1u);

    // All the way back, then forward again by both keys, then back halfway.
    for (int k = 4; k > 0; --k) {
        Undo();
        EXPECT_EQ(Take(), states[k - 1]) << "after undoing step " << k;
    }
    Undo();  // nothing left to undo
    EXPECT_EQ(Take(), states[0]);
    for (int k = 1; k <= 4; ++k) {
        k % 2 ? RedoY() : RedoShiftZ();
        EXPECT_EQ(Take(), states[k]) << "after redoing step " << k;
    }
    RedoY();  // nothing left to redo
    EXPECT_EQ(Take(), states[4]);
    Undo();
    Undo();
    EXPECT_EQ(Take(), states[2]);
    // The redone mistake and hint happened once: no count, no penalty use, no report again.
    RedoY();
    EXPECT_EQ(Take(), states[3]);
    EXPECT_EQ(ErrorSettings::CurrError(), mistakes);
    EXPECT_EQ(Achievements::HintUses, hintUses);
    EXPECT_EQ(HintReports(), hintReports);
    // Undo and redo save like any action: the stored board is the one on screen.
    DataGame saved = GameManager::SavedGame();
    ASSERT_EQ(saved.blocks.size(), 81u);
    for (int i = 0; i < 81; ++i) EXPECT_EQ(saved.blocks[i].num, Cell(i)->num) << i;
}

TEST_F(Redo, IsClearedByANewActionAndByANewBoard) {
    const int a = FirstOpenCell(), b = OpenCellAfter(a);
    TapCell(a);
    TapDigit(Cell(a)->andNum);
    Undo();
    ASSERT_EQ(sm->redoList.size(), 1u);
    // A new action, even an erase of an empty cell, drops what could be redone.
    TapCell(b);
    TapNode("Tools/Eraser");
    EXPECT_TRUE(sm->redoList.empty());
    RedoY();
    EXPECT_EQ(Cell(a)->num, 0);

    TapCell(a);
    TapDigit(Cell(a)->andNum);
    Undo();
    ASSERT_FALSE(sm->redoList.empty());
    MainMenu::intance->RestartGame();
    EXPECT_TRUE(sm->redoList.empty());
}

TEST_F(Redo, ShiftOrCtrlWithADigitTogglesANoteWithoutTheNotesMode) {
    const int a = FirstOpenCell();
    TapCell(a);
    KeyWith(engine::Key::Digit3, false, true);
    KeyWith(engine::Key::Digit7, true, false);
    EXPECT_TRUE(Cell(a)->notes[2]);
    EXPECT_TRUE(Cell(a)->notes[6]);
    EXPECT_EQ(Cell(a)->num, 0);
    EXPECT_FALSE(sm->PencilOn);
    KeyWith(engine::Key::Digit3, false, true);
    EXPECT_FALSE(Cell(a)->notes[2]);
    // Over a digit a note takes the digit's place, as in the notes mode.
    TapDigit(Cell(a)->andNum);
    KeyWith(engine::Key::Digit1, false, true);
    EXPECT_EQ(Cell(a)->num, 0);
    EXPECT_TRUE(Cell(a)->notes[0]);
    // Plain digits still enter digits.
    Key(engine::Key::Digit5);
    EXPECT_EQ(Cell(a)->num, 5);
}

TEST_F(Redo, CandidateNotesFillEveryEmptyCellAsOneUndoableStep) {
    const int a = FirstOpenCell();
    TapCell(a);
    TapDigit(Cell(a)->andNum);
    Snapshot before = Take();
    std::size_t steps = sm->stateList.size();
    Key(engine::Key::C);
    EXPECT_EQ(sm->stateList.size(), steps + 1);
    for (Block* b : sm->blocks) {
        if (b->num != 0) {
            EXPECT_EQ(b->notes, (std::array<bool, 9>{})) << "a filled cell keeps no notes";
            continue;
        }
        for (int d = 1; d <= 9; ++d) {
            bool seen = false;
            for (const auto* list : {&b->rowList, &b->colList, &b->boxList})
                for (const Block* p : *list) seen = seen || p->num == d;
            EXPECT_EQ(b->notes[d - 1], !seen) << sm->IndexOf(b) << " note " << d;
        }
    }
    // Nothing left to fill: no second step.
    Key(engine::Key::C);
    EXPECT_EQ(sm->stateList.size(), steps + 1);
    Undo();
    EXPECT_EQ(Take(), before);

    // A long press on the notes tool does the same; the press is no tap, so the mode stays off.
    engine::Node* pencil = engine->Root().Find("Tools/Pencil");
    engine->PointerDown(pencil->WorldRect().Center());
    engine->RunFor(1.0);
    engine->PointerUp(pencil->WorldRect().Center());
    Frame();
    EXPECT_FALSE(sm->PencilOn);
    EXPECT_EQ(sm->stateList.size(), steps + 1);
    EXPECT_NE(Take(), before);
    // A short tap still switches the mode.
    TapNode("Tools/Pencil");
    EXPECT_TRUE(sm->PencilOn);
}
