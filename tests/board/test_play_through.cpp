// Whole games played the way a player plays them, to the win and the completion dialog.
#include <algorithm>
#include <cstdlib>

#include "BoardTestSupport.h"
#include "platform/Log.h"

using namespace boardtest;

// Adds helpers that solve a board through real taps, so a win comes about through the same input
// path a player uses. Most tests hold back one cell, which lets them control the winning move and
// its time.
class PlayThrough : public Game {
protected:
    // Returns a snapshot in rising order, so back() is the open cell with the highest index. A
    // wrongly filled cell is not listed, since it is not 0.
    std::vector<int> OpenCells() {
        std::vector<int> out;
        for (int i = 0; i < 81; ++i)
            if (Cell(i)->num == 0) out.push_back(i);
        return out;
    }
    // Solves every open cell but `last` by taps on the cell and the strip.
    void SolveAllBut(int last) {
        // Walks the list made before the first tap, so filling cells does not disturb the loop. A
        // failed ASSERT leaves this helper only; the calling test carries on.
        for (int i : OpenCells())
            if (i != last) {
                TapCell(i);
                TapDigit(Cell(i)->andNum);
                ASSERT_EQ(Cell(i)->num, Cell(i)->andNum) << "cell " << i;
            }
    }
    // Matches the whole line, so a message that merely contains the text is not counted.
    int Count(const std::string& line) {
        int n = 0;
        for (auto& l : log.Lines()) n += l.text == line;
        return n;
    }
    // Looked up on each call, because a Boot in the middle of a test replaces sm and its nodes.
    engine::Node* Dialog() { return sm->gameCompletedDailog; }
    std::string Text(engine::Node* n) { return n->GetText()->Value(); }
};

TEST_F(PlayThrough, EasyLevelToTheWinThroughTapsAndTheStrip) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    engine->RunFor(2.0);
    log.Clear();
    std::vector<int> open = OpenCells();
    ASSERT_FALSE(open.empty());
    int last = open.back();
    SolveAllBut(last);
    EXPECT_FALSE(GameManager::WinRecorded());
    EXPECT_FALSE(Dialog()->ActiveSelf());
    EXPECT_EQ(ErrorSettings::CurrError(), 0);

    TapCell(last);
    engine->Tap(DigitCentre(Cell(last)->andNum));
    float time = std::max(GameManager::GameTime(), 1.f);
    GameManager::SetGameTime(time);
    Frame();

    // Recorded at once, then the ripple, then the dialog.
    EXPECT_TRUE(GameManager::WinRecorded());
    EXPECT_EQ(Achievements::EasyGameComplete, 1);
    EXPECT_EQ(Count("GameComplete difficult Easy"), 1);
    EXPECT_TRUE(GameManager::IsGamePause());
    EXPECT_EQ(sm->CurrentSelected(), nullptr);
    EXPECT_TRUE(Cell(last)->upperBg->ActiveSelf());
    EXPECT_FALSE(sm->AcceptsPlayerInput());
    engine->RunFor(0.9);
    EXPECT_FALSE(Dialog()->ActiveSelf());
    engine->RunFor(0.4);
    ASSERT_TRUE(Dialog()->ActiveSelf());
    EXPECT_EQ(Dialog()->GetAnimator()->State(), "GameOver");
    EXPECT_EQ(Text(sm->timeLbl), GameManager::GetTimeString(time));
    EXPECT_EQ(Text(sm->bestTimeLbl), GameManager::GetTimeString(time));
    EXPECT_EQ(Text(sm->modeLbl), "Easy");
    EXPECT_FLOAT_EQ(GameManager::HighScoreTime(), time);
    EXPECT_TRUE(sm->NewGameButton->ActiveSelf());
    EXPECT_TRUE(sm->MenuButton->ActiveSelf());
    EXPECT_FALSE(sm->BackToThemeButton->ActiveSelf());
    EXPECT_FALSE(sm->ContinueThemeButton->ActiveSelf());
    EXPECT_TRUE(SudokuManager::completionShown);
    EXPECT_EQ(GameManager::GameTime(), 0);
    EXPECT_EQ(sound.played.back(), "win");
    EXPECT_FLOAT_EQ(sm->_progressImage->GetImage()->FillAmount(), 1.f);

    // A second refresh of the solved board records nothing and keeps the best time.
    sm->UpdateAllBlockUI(false);
    MainMenu::intance->ResumeGame();
    engine->RunFor(2.0);
    EXPECT_EQ(Achievements::EasyGameComplete, 1);
    EXPECT_EQ(Count("GameComplete difficult Easy"), 1);
    EXPECT_FLOAT_EQ(GameManager::HighScoreTime(), time);

    // Nor does a restart of the app over the solved board, which waits behind the menu with no
    // Continue and is never played on again, whatever asks for play to resume.
    Boot();
    EXPECT_TRUE(MainMenu::intance->IsMenuShowing());
    EXPECT_FALSE(MainMenu::intance->_continueButton->ActiveSelf());
    MainMenu::intance->ResumeGame();
    engine->RunFor(2.0);
    EXPECT_TRUE(MainMenu::intance->IsMenuShowing());
    EXPECT_FALSE(Dialog()->ActiveSelf());
    EXPECT_TRUE(GameManager::IsGamePause());
    EXPECT_EQ(GameManager::GameTime(), 0);
    EXPECT_EQ(Count("GameComplete difficult Easy"), 1);
    EXPECT_FLOAT_EQ(GameManager::HighScoreTime(), time);

    // New game from the menu: the next level, play running.
    TapNode("MenuDialog/HomeTab/NewGame");
    TapNode("NewGamePanel/Sheet/StartEasy");
    engine->RunFor(0.6);
    EXPECT_FALSE(Dialog()->ActiveSelf());
    EXPECT_FALSE(GameManager::WinRecorded());
    EXPECT_FALSE(SudokuManager::completionShown);
    EXPECT_EQ(GameManager::LastLoaded(), 1);
    EXPECT_TRUE(sm->AcceptsPlayerInput());
}

TEST_F(PlayThrough, EasyLevelToTheWinThroughTheKeyboard) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    Key(engine::Key::Up);  // selects the first cell
    int at = 0;
    for (int target : OpenCells()) {
        while (at / 9 < target / 9) Key(engine::Key::Down), at += 9;
        while (at % 9 < target % 9) Key(engine::Key::Right), ++at;
        while (at % 9 > target % 9) Key(engine::Key::Left), --at;
        ASSERT_EQ(sm->CurrentSelectedIndex(), target);
        Key(static_cast<engine::Key>(static_cast<int>(engine::Key::Digit0) + Cell(target)->andNum));
    }
    EXPECT_TRUE(GameManager::WinRecorded());
    engine->RunFor(1.5);
    EXPECT_TRUE(Dialog()->ActiveSelf());
    EXPECT_EQ(Achievements::EasyGameComplete, 1);
    // Keys do nothing behind the dialog.
    std::string saved = engine::KeyValueStore::Current().GetString("savedGame", "");
    Key(engine::Key::Backspace);
    Key(engine::Key::Z, true);
    EXPECT_EQ(engine::KeyValueStore::Current().GetString("savedGame", ""), saved);
}

TEST_F(PlayThrough, BestTimeIsKeptPerDifficulty) {
    MarkFirstRunDone();
    store->SetString("ReviewIsNeed", "False");  // no review panel over the next boards
    Boot();
    struct Win {
        int mode;
        float time, best;
        const char* bestText;
    } wins[] = {{1, 312.4f, 312.4f, "05 : 12"}, {1, 400.f, 312.4f, "05 : 12"}, {2, 500.f, 500.f, "08 : 20"},
                {1, 300.f, 300.f, "05 : 00"}};
    for (auto& w : wins) {
        StartGame(w.mode);
        int last = OpenCells().back();
        SolveAllBut(last);
        TapCell(last);
        engine->Tap(DigitCentre(Cell(last)->andNum));
        GameManager::SetGameTime(w.time);
        Frame();
        engine->RunFor(1.5);
        ASSERT_TRUE(Dialog()->ActiveSelf());
        EXPECT_FLOAT_EQ(GameManager::HighScoreTime(), w.best) << w.mode << " " << w.time;
        EXPECT_EQ(Text(sm->timeLbl), GameManager::GetTimeString(w.time));
        EXPECT_EQ(Text(sm->bestTimeLbl), w.bestText);
    }
    GameManager::SetGameMode(2);
    EXPECT_FLOAT_EQ(GameManager::HighScoreTime(), 500.f);
}

TEST_F(PlayThrough, RippleSpreadsFromTheLastCell) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    // Make the centre the last open cell.
    for (int i = 0; i < 81; ++i) {
        if (i == 40) {
            Cell(40)->num = 0;
            Cell(40)->canEdit = true;
        } else {
            Cell(i)->num = Cell(i)->andNum;
        }
    }
    LayOut();
    sm->UpdateAllBlockUI(true);
    engine->RunFor(0.6);
    TapCell(40);
    TapDigit(Cell(40)->andNum);
    ASSERT_TRUE(GameManager::WinRecorded());
    EXPECT_TRUE(Cell(40)->upperBg->ActiveSelf());
    EXPECT_FALSE(Cell(0)->upperBg->ActiveSelf());
    engine->RunFor(0.21);  // rings 1 to 4
    for (int corner : {0, 8, 72, 80}) EXPECT_TRUE(Cell(corner)->upperBg->ActiveSelf()) << corner;
    engine->RunFor(1.5);
    EXPECT_TRUE(Dialog()->ActiveSelf());
    for (Block* b : sm->blocks) EXPECT_FALSE(b->upperBg->ActiveSelf());
}

TEST_F(PlayThrough, AFullGridWithARepeatIsNotSolved) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    std::vector<int> open = OpenCells();
    ASSERT_GE(open.size(), 2u);
    int last = open.back();
    SolveAllBut(last);
    TapCell(last);
    TapDigit(ConflictingDigit(last));
    EXPECT_EQ(FilledCount(), 81);
    EXPECT_FALSE(GameManager::WinRecorded());
    engine->RunFor(2.0);
    EXPECT_FALSE(Dialog()->ActiveSelf());
    // Putting it right wins, and the mistakes counter goes back to 0 for the next board.
    EXPECT_EQ(ErrorSettings::CurrError(), 1);
    TapDigit(Cell(last)->andNum);
    EXPECT_TRUE(GameManager::WinRecorded());
    EXPECT_EQ(ErrorSettings::CurrError(), 0);
}

TEST_F(PlayThrough, AnyConflictFreeGridCountsWhateverTheStoredSolution) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    // Relabelling every digit of a solution gives another valid grid; fill the board with it,
    // so every cell differs from its stored solution digit.
    for (Block* b : sm->blocks) {
        b->canEdit = true;
        b->num = b->andNum % 9 + 1;
    }
    Cell(80)->num = 0;
    TapCell(80);
    int d = 0;
    for (int c = 1; c <= 9; ++c) {
        Cell(80)->num = c;
        if (Cell(80)->IsRigthInput()) d = c;
    }
    Cell(80)->num = 0;
    ASSERT_NE(d, 0);
    EXPECT_NE(d, Cell(80)->andNum);
    LayOut();
    TapDigit(d);
    EXPECT_TRUE(GameManager::WinRecorded());
}

TEST_F(PlayThrough, FirstWinOfANewPlayerOffersOnlyTheWayOn) {
    Boot();  // fresh install: the tutorial, skipped, then Easy level 0
    TapNode("HowToPlaySecond/Skip");
    engine->RunFor(0.6);
    int last = OpenCells().back();
    SolveAllBut(last);
    TapCell(last);
    TapDigit(Cell(last)->andNum);
    engine->RunFor(1.5);
    ASSERT_TRUE(Dialog()->ActiveSelf());
    EXPECT_FALSE(sm->NewGameButton->ActiveSelf());
    EXPECT_FALSE(sm->MenuButton->ActiveSelf());
    EXPECT_FALSE(FirstExperience::isFirstGame());
    EXPECT_EQ(Count("CompleteFirstLevel"), 1);
    EXPECT_TRUE(sm->firstGameContinueButton->ActiveSelf());
    // The first win also brings the review panel, but not over the dialog.
    EXPECT_FALSE(engine->Root().Find("ReviewPanel")->ActiveInHierarchy());
    TapNode("GameCompleted/Card/FirstGameContinue");
    engine->RunFor(0.6);
    // On to the home screen, with the normal interface back and the level-one notice.
    EXPECT_FALSE(Dialog()->ActiveSelf());
    EXPECT_TRUE(MainMenu::intance->IsMenuShowing());
    EXPECT_TRUE(engine->Root().Find("TopBar/PauseButton")->ActiveSelf());
    EXPECT_TRUE(engine->Root().Find("NewLevelPanel")->ActiveInHierarchy());
    EXPECT_FALSE(engine->Root().Find("ReviewPanel")->ActiveInHierarchy()) << "one panel at a time";
    EXPECT_EQ(GameManager::LastLoaded(), 0);
    // Once the notice is closed, the review panel has its turn.
    TapNode("NewLevelPanel/Card/Close");
    Frame();
    EXPECT_TRUE(engine->Root().Find("ReviewPanel")->ActiveInHierarchy());
}

TEST_F(PlayThrough, LivesEmptyFromTheFirstSlotAndPlayGoesOn) {
    MarkFirstRunDone();
    Boot();
    StartGame(2);
    auto* errors = ErrorSettings::instance;
    errors->maxError = 3;
    errors->UpdateErrors();
    int open = OpenCells().front();
    TapCell(open);
    int wrong = ConflictingDigit(open);
    struct Step {
        int mistakes;
        std::vector<bool> full;
    } steps[] = {{1, {false, true, true}}, {2, {false, false, true}}, {3, {false, false, false}},
                 {4, {false, false, false}}};
    for (auto& s : steps) {
        TapDigit(wrong);
        TapNode("Tools/Eraser");
        EXPECT_EQ(ErrorSettings::CurrError(), s.mistakes);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(errors->_lifes[k]->ActiveSelf());
            EXPECT_EQ(errors->_fullLifes[k]->ActiveSelf(), s.full[k]) << s.mistakes << " slot " << k;
        }
        for (std::size_t k = 3; k < errors->_lifes.size(); ++k) EXPECT_FALSE(errors->_lifes[k]->ActiveSelf());
        // Once the lives are used up, the count alone.
        std::string count = std::to_string(s.mistakes) + (s.mistakes <= 3 ? "/3" : "");
        EXPECT_EQ(Text(errors->_errorString), "Mistakes: " + count);
    }
    EXPECT_TRUE(sm->AcceptsPlayerInput());
    engine::Localization::Current().SelectLocale("ru");
    errors->UpdateErrors();
    EXPECT_EQ(Text(errors->_errorString), "Ошибки: 4");
    engine::Localization::Current().SelectLocale("en");
    // A limit of 0 hides every slot, and the text has no limit to give.
    errors->maxError = 0;
    errors->UpdateErrors();
    for (auto* slot : errors->_lifes) EXPECT_FALSE(slot->ActiveSelf());
    EXPECT_EQ(Text(errors->_errorString), "Mistakes: 4");
}
