// Digits, notes, the eraser, undo, hints and the keyboard, through the buttons a player uses.
#include <set>

#include "BoardTestSupport.h"
#include "progression/DailyTask.h"

using namespace boardtest;

// Each test starts from level 0 and then either keeps that board or calls Blank() and sets up its
// own pattern by writing cells directly. Input goes in through taps, pointer moves and keys, and
// the checks read what it left behind: the digit and notes of a cell, SudokuManager::totalNumbers
// for the count of filled cells, sm->stateList for the undo steps and Mistakes() for the error
// count. Cells are numbered 0 to 80 by rows, so cell 40 is the centre, and notes[d - 1] belongs to
// digit d.
class Input : public Game {
protected:
    void SetUp() override {
        Game::SetUp();
        MarkFirstRunDone();
        Boot();
        StartGame(0);
    }
    // An empty board of open cells with solution 1 everywhere, for patterns.
    void Blank() {
        for (Block* b : sm->blocks) {
            b->num = 0;
            b->canEdit = true;
            b->notes = {};
        }
        // The cells are emptied behind the manager's back, so its counters have to be zeroed by
        // hand; otherwise the later checks of totalNumbers would start from the old board.
        SudokuManager::totalNumbers = SudokuManager::startLevelNumbers = 0;
        LayOut();
        // Cleared last, so that a test can read stateList.size() as the number of steps it made
        // itself.
        sm->stateList.clear();
    }
    int Mistakes() { return ErrorSettings::CurrError(); }
};

TEST_F(Input, MistakesCountOnlyDigitsThatRepeatAPeer) {
    Blank();
    Cell(36)->num = 5;  // row of 40
    Cell(4)->num = 6;   // column of 40
    // Cell 41 shares both the row and the box of 40, and cell 4 holds a 6 as well. Entering 6
    // therefore clashes with two peers in three units, yet must add only one mistake.
    Cell(41)->num = 6;  // row of 40 too
    LayOut();
    TapCell(40);
    TapDigit(5);
    EXPECT_EQ(Mistakes(), 1);
    EXPECT_TRUE(DailyTask::wasError());
    TapDigit(5);  // the same digit again changes nothing
    EXPECT_EQ(Mistakes(), 1);
    EXPECT_EQ(sm->stateList.size(), 1u);
    TapDigit(6);
    EXPECT_EQ(Mistakes(), 2);
    TapDigit(9);  // differs from the solution but repeats nobody
    EXPECT_EQ(Mistakes(), 2);
    EXPECT_TRUE(Achievements::achievements[0][0]);
    // Notes, erasing, hints and undo never count.
    TapNode("Tools/Eraser");
    // The eraser and the note are one undo step each and the pencil switch is none, so the two
    // undos below bring back the 9 before the hint is asked for.
    TapNode("Tools/Pencil");
    TapDigit(5);
    TapNode("Tools/Pencil");
    TapNode("Tools/Undo");
    TapNode("Tools/Undo");
    TapNode("Tools/Hint");
    EXPECT_EQ(Mistakes(), 2);
    // Past the limit of 1 the text gives the count alone, never "2/1".
    EXPECT_EQ(ErrorSettings::instance->_errorString->GetText()->Value(), "Mistakes: 2");
}

TEST_F(Input, MistakesCostTheRunningTournamentScore) {
    struct Case {
        int kind, daily, weekly;
    } cases[] = {{0, 1000, 1000}, {1, 900, 1000}, {2, 1000, 900}};
    // Both tournaments get the same score and penalty, so each case shows that only the running
    // one pays: kind 1 takes the daily score from 1000 to 900 and kind 2 does the same to the
    // weekly one.
    for (auto& c : cases) {
        Blank();
        WeeklyTournaments::SetisTournamentGame(c.kind);
        DailyTournaments::Score = WeeklyTournaments::Score = 1000;
        DailyTournaments::PenaltyError = WeeklyTournaments::PenaltyError = 100;
        Cell(36)->num = 5;
        LayOut();
        TapCell(40);
        TapDigit(5);
        TapDigit(3);  // not a mistake
        // The first undo takes back the 3, the second the 5 that cost the points.
        TapNode("Tools/Undo");
        TapNode("Tools/Undo");  // undo gives nothing back
        EXPECT_EQ(DailyTournaments::Score, c.daily) << c.kind;
        EXPECT_EQ(WeeklyTournaments::Score, c.weekly) << c.kind;
    }
    // The kind is set through a static call, not on an object of this test, so it is put back to 0
    // at the end.
    WeeklyTournaments::SetisTournamentGame(0);
}

TEST_F(Input, UndoBringsBackTheDigitAndEveryNoteTakenFromPeers) {
    Blank();
    // The three lists name 8 + 8 + 8 cells, but four cells of the box also lie in the row or
    // column of 40. The set merges them, which leaves 20.
    std::set<int> peers;
    for (auto* list : {&Cell(40)->rowList, &Cell(40)->colList, &Cell(40)->boxList})
        for (Block* p : *list) peers.insert(sm->IndexOf(p));
    // Notes for 3 and for 5: entering 3 must take the first and leave the second.
    for (int i : peers) Cell(i)->notes[2] = Cell(i)->notes[4] = true;
    Cell(0)->notes[2] = true;  // not a peer
    Cell(40)->notes[7] = true;
    LayOut();
    TapCell(40);
    TapDigit(3);
    for (int i : peers) {
        ASSERT_FALSE(Cell(i)->notes[2]) << i;
        ASSERT_TRUE(Cell(i)->notes[4]) << i;
    }
    EXPECT_TRUE(Cell(0)->notes[2]);
    EXPECT_FALSE(Cell(40)->notes[7]);
    ASSERT_EQ(sm->stateList.size(), 1u);
    EXPECT_EQ(sm->stateList.back().blockStates.size(), 21u);  // the cell and 20 distinct peers
    EXPECT_EQ(SudokuManager::totalNumbers, 1);

    // Moves the selection away from 40, so that undo has to find its cell from the recorded step
    // and not from the selection.
    TapCell(0);
    TapNode("Tools/Undo");
    EXPECT_EQ(Cell(40)->num, 0);
    EXPECT_TRUE(Cell(40)->notes[7]);
    for (int i : peers) ASSERT_TRUE(Cell(i)->notes[2]) << i;
    EXPECT_EQ(SudokuManager::totalNumbers, 0);
    EXPECT_EQ(sm->CurrentSelectedIndex(), 40);  // undo selects the cell it changed
    EXPECT_TRUE(sm->stateList.empty());

    // With the switch off no peer loses a note.
    GameManager::SetAutoRemoveNotes(false);
    TapCell(40);
    TapDigit(3);
    for (int i : peers) ASSERT_TRUE(Cell(i)->notes[2]) << i;
    // A step records just the cells it changed, here 40 alone against 21 above.
    EXPECT_EQ(sm->stateList.back().blockStates.size(), 1u);
}

TEST_F(Input, PencilOnAFilledCellReplacesTheDigitByANote) {
    Blank();
    TapCell(10);
    TapDigit(7);
    EXPECT_EQ(SudokuManager::totalNumbers, 1);
    TapNode("Tools/Pencil");
    // In notes mode the 7 gives way to a note for 4, so the count of filled cells drops from 1 to
    // 0.
    TapDigit(4);
    EXPECT_EQ(Cell(10)->num, 0);
    EXPECT_TRUE(Cell(10)->notes[3]);
    EXPECT_EQ(SudokuManager::totalNumbers, 0);
    TapDigit(4);  // toggles back off
    EXPECT_FALSE(Cell(10)->notes[3]);
    // Three steps are on the list by now: the 7, the note set and the note removed. Two undos take
    // back both notes and stop at the 7.
    TapNode("Tools/Undo");
    TapNode("Tools/Undo");
    EXPECT_EQ(Cell(10)->num, 7);
    EXPECT_EQ(SudokuManager::totalNumbers, 1);
    // Replacing one digit by another keeps the count; undo brings the old one back.
    TapNode("Tools/Pencil");
    TapDigit(5);
    EXPECT_EQ(Cell(10)->num, 5);
    EXPECT_EQ(SudokuManager::totalNumbers, 1);
    TapNode("Tools/Undo");
    EXPECT_EQ(Cell(10)->num, 7);
    EXPECT_EQ(SudokuManager::totalNumbers, 1);
    // The three undos add nothing to this list; it holds only the digits, the notes and the two
    // pencil switches.
    EXPECT_EQ(sound.played, (std::vector<std::string>{"digit", "pencil_on", "note", "note", "pencil_off", "digit"}));
}

TEST_F(Input, EraserOnAnEmptyCellStillMakesAnUndoStep) {
    Blank();
    Cell(12)->notes[1] = true;
    LayOut();
    TapCell(12);
    TapNode("Tools/Eraser");
    EXPECT_FALSE(Cell(12)->notes[1]);
    EXPECT_EQ(sm->stateList.size(), 1u);
    TapNode("Tools/Eraser");
    EXPECT_EQ(sm->stateList.size(), 2u);
    // This takes back the second erasure, which had changed nothing, so the note is still missing.
    // Only the next undo reaches the first erasure and restores it.
    TapNode("Tools/Undo");
    EXPECT_FALSE(Cell(12)->notes[1]);
    TapNode("Tools/Undo");
    EXPECT_TRUE(Cell(12)->notes[1]);
    EXPECT_EQ(SudokuManager::totalNumbers, 0);
}

TEST_F(Input, GivenCellsCanBeSelectedButNotChanged) {
    int given = -1;
    for (int i = 0; i < 81 && given < 0; ++i)
        if (!Cell(i)->canEdit) given = i;
    // Stops here if the level has no given cell, since -1 must not be used as an index below.
    ASSERT_GE(given, 0);
    int digit = Cell(given)->num;
    std::string saved = engine::KeyValueStore::Current().GetString("savedGame", "");
    TapCell(given);
    EXPECT_TRUE(Cell(given)->selected);
    // Gives a digit from 1 to 9 that differs from the given one: 4 becomes 5, and 9 wraps round to
    // 1.
    TapDigit(digit % 9 + 1);
    TapNode("Tools/Eraser");
    TapNode("Tools/Pencil");
    TapDigit(digit % 9 + 1);
    TapNode("Tools/Hint");
    EXPECT_EQ(Cell(given)->num, digit);
    EXPECT_TRUE(sm->stateList.empty());
    EXPECT_EQ(engine::KeyValueStore::Current().GetString("savedGame", ""), saved);
}

TEST_F(Input, SlidingAlongTheStripEntersEachDigitItArrivesOn) {
    Blank();
    Cell(44)->num = 2;  // row of 40: entering 2 is a mistake
    LayOut();
    TapCell(40);
    engine->PointerDown(DigitCentre(1));
    Frame();
    EXPECT_EQ(Cell(40)->num, 1);
    // t counts in digit widths from the centre of 1, so t = 2 is the centre of 2. Steps of 0.3 put
    // several moves on one digit, yet the whole slide must leave just four undo steps, for 1, 2, 3
    // and 4.
    for (float t = 1.1f; t <= 4.0f; t += 0.3f) {
        engine->PointerMove(DigitCentre(1) + engine::Vec2{(t - 1) * (DigitCentre(2).x - DigitCentre(1).x), 0});
        Frame();
    }
    engine->PointerMove(DigitCentre(4));
    Frame();
    engine->PointerUp(DigitCentre(4));
    Frame();
    EXPECT_EQ(Cell(40)->num, 4);
    EXPECT_EQ(sm->stateList.size(), 4u);
    EXPECT_EQ(Mistakes(), 1);
    // Sliding back onto an earlier digit enters it again; leaving the strip enters nothing.
    engine->PointerDown(DigitCentre(4));
    Frame();
    engine->PointerMove(DigitCentre(3));
    Frame();
    engine::Rect strip = engine->Root().Find("NumberStrip")->WorldRect();
    // Points past each of the four sides of the strip and one very far off. Two of them keep the x
    // of digit 6, so their height alone has to rule them out.
    for (engine::Vec2 p : {engine::Vec2{strip.x - 30, strip.y + 50}, engine::Vec2{strip.x + strip.w + 5, strip.y + 50},
                           engine::Vec2{DigitCentre(6).x, strip.y - 200}, engine::Vec2{DigitCentre(6).x, strip.y + strip.h + 1},
                           engine::Vec2{-1e9f, 5e8f}}) {
        engine->PointerMove(p);
        Frame();
    }
    // The release is over 6, but after the pointer has left the strip that must not enter it; the
    // 3 stays.
    engine->PointerUp(DigitCentre(6));
    Frame();
    EXPECT_EQ(Cell(40)->num, 3);
    EXPECT_EQ(sm->stateList.size(), 5u);
    // A release away from the strip ends the press: the next press enters its digit again.
    engine->PointerDown(DigitCentre(3));
    Frame();
    engine->PointerUp({10, 10});
    Frame();
    EXPECT_EQ(sm->stateList.size(), 5u);  // 3 again: no change
    TapDigit(7);
    EXPECT_EQ(Cell(40)->num, 7);
}

TEST_F(Input, BadInputLeavesBoardAndStoreConsistent) {
    Blank();
    // Stores the blank board first, so that the text read next is a baseline for it.
    sm->SaveSudoku();
    std::string saved = engine::KeyValueStore::Current().GetString("savedGame", "");
    // Nothing selected: digits, eraser, hint and undo do nothing; the hint is still reported.
    log.Clear();
    TapDigit(5);
    TapNode("Tools/Eraser");
    TapNode("Tools/Hint");
    TapNode("Tools/Undo");
    EXPECT_TRUE(sm->stateList.empty());
    EXPECT_EQ(Achievements::HintUses, 0);
    EXPECT_TRUE(log.Contains("TapOnHint StartWatchVideo"));
    EXPECT_EQ(engine::KeyValueStore::Current().GetString("savedGame", ""), saved);
    // Digits outside 1..9 never reach a cell.
    TapCell(40);
    // Calls SetNumber directly with values outside the range of the digits.
    for (int d : {0, 10, -1, 1000}) sm->SetNumber(d);
    EXPECT_EQ(Cell(40)->num, 0);
    EXPECT_TRUE(sm->stateList.empty());
    // Keys that are not ours, and Ctrl+digit, do nothing.
    Key(engine::Key::Q);
    Key(engine::Key::Digit0);
    Key(engine::Key::Digit5, true);
    EXPECT_EQ(Cell(40)->num, 0);
    // Undo on an empty list, many times.
    for (int k = 0; k < 5; ++k) sm->OnUndoAction();
    // Undo on an empty list must not push the count below zero.
    EXPECT_EQ(SudokuManager::totalNumbers, 0);

    // While paused nothing reaches the board, neither taps, the strip nor keys.
    MainMenu::intance->PauseGame();
    // Read again after the pause, so that anything stored up to then is not taken for a change
    // made by the input below.
    saved = engine::KeyValueStore::Current().GetString("savedGame", "");
    engine->Tap(DigitCentre(5));
    Frame();
    Key(engine::Key::Digit6);
    Key(engine::Key::H);
    Key(engine::Key::Backspace);
    EXPECT_EQ(Cell(40)->num, 0);
    EXPECT_TRUE(sm->stateList.empty());
    EXPECT_EQ(engine::KeyValueStore::Current().GetString("savedGame", ""), saved);
    MainMenu::intance->ResumeGame();
    // Cell 40 is not tapped again: the selection has to survive the pause.
    TapDigit(5);
    EXPECT_EQ(Cell(40)->num, 5);
}

TEST_F(Input, KeyboardWorksThroughTheSameOperations) {
    Blank();
    Key(engine::Key::Right);  // nothing selected: the first cell
    EXPECT_EQ(sm->CurrentSelectedIndex(), 0);
    Key(engine::Key::Down);
    Key(engine::Key::Down);
    Key(engine::Key::Right);
    // From cell 0, two moves down add 9 each and one to the right adds 1, which makes 19.
    EXPECT_EQ(sm->CurrentSelectedIndex(), 19);
    Key(engine::Key::Left);
    Key(engine::Key::Left);
    Key(engine::Key::Left);  // stops at the edge
    Key(engine::Key::Up);
    // The first Left reaches 18, the start of the row. The other two must not wrap to 17, and Up
    // then gives 9.
    EXPECT_EQ(sm->CurrentSelectedIndex(), 9);
    Key(engine::Key::Digit8);
    EXPECT_EQ(Cell(9)->num, 8);
    Key(engine::Key::N);
    EXPECT_TRUE(sm->PencilOn);
    Key(engine::Key::Digit2);
    EXPECT_EQ(Cell(9)->num, 0);
    EXPECT_TRUE(Cell(9)->notes[1]);
    Key(engine::Key::N);
    // The second argument holds Ctrl, so this is undo: it removes the note and brings the 8 back.
    Key(engine::Key::Z, true);
    EXPECT_EQ(Cell(9)->num, 8);
    Key(engine::Key::Delete);
    EXPECT_EQ(Cell(9)->num, 0);
    Key(engine::Key::Backspace);
    Key(engine::Key::H);
    EXPECT_EQ(Cell(9)->num, Cell(9)->andNum);
}

TEST_F(Input, HintOnAWrongDigitReplacesItAndClearsTheConflict) {
    int open = FirstOpenCell();
    int wrong = ConflictingDigit(open);
    Block* peer = nullptr;
    for (Block* p : Cell(open)->rowList)
        if (p->num == wrong) peer = p;
    // The colour checks need a peer in the row that really holds the wrong digit.
    ASSERT_NE(peer, nullptr);
    TapCell(open);
    TapDigit(wrong);
    EXPECT_EQ(peer->bg->GetImage()->GetColor(), ThemeManager::CurrentTheme().boxWithWorngNum);
    // Counted with the wrong digit already in place, so a hint that replaces it must leave the
    // number unchanged while still adding one undo step.
    int filled = SudokuManager::totalNumbers;
    int steps = static_cast<int>(sm->stateList.size());
    TapNode("Tools/Hint");
    EXPECT_EQ(Cell(open)->num, Cell(open)->andNum);
    EXPECT_EQ(SudokuManager::totalNumbers, filled);
    EXPECT_EQ(static_cast<int>(sm->stateList.size()), steps + 1);
    EXPECT_NE(peer->bg->GetImage()->GetColor(), ThemeManager::CurrentTheme().boxWithWorngNum);
    EXPECT_EQ(Achievements::HintUses, 1);
    // On a cell that already holds its solution a hint does nothing.
    TapNode("Tools/Hint");
    EXPECT_EQ(Achievements::HintUses, 1);
    EXPECT_EQ(static_cast<int>(sm->stateList.size()), steps + 1);
    EXPECT_EQ(sm->hintCount->GetText()->Value(), "\xE2\x88\x9E");
}

TEST_F(Input, HintRemovesItsNoteFromPeersAndCostsTournamentScore) {
    int open = FirstOpenCell();
    int d = Cell(open)->andNum;
    std::vector<Block*> touched;
    for (auto* list : {&Cell(open)->rowList, &Cell(open)->colList, &Cell(open)->boxList})
        for (Block* p : *list)
            if (p->num == 0) {
                p->notes[d - 1] = true;
                // A peer in both the box and the row or column is added twice, which only repeats
                // its check.
                touched.push_back(p);
            }
    // With no open peer the loops below would pass without checking anything.
    ASSERT_FALSE(touched.empty());
    LayOut();
    WeeklyTournaments::SetisTournamentGame(2);
    WeeklyTournaments::Score = 1000;
    WeeklyTournaments::PenaltyHint = 10;
    TapCell(open);
    TapNode("Tools/Hint");
    for (Block* p : touched) EXPECT_FALSE(p->notes[d - 1]);
    EXPECT_EQ(WeeklyTournaments::Score, 990);
    TapNode("Tools/Undo");
    EXPECT_EQ(Cell(open)->num, 0);
    for (Block* p : touched) EXPECT_TRUE(p->notes[d - 1]);
    // Undo returns the notes but not the 10 points the hint cost.
    EXPECT_EQ(WeeklyTournaments::Score, 990);
    WeeklyTournaments::SetisTournamentGame(0);
}
