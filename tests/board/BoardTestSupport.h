#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/HomeScene.h"
#include "play/DataGame.h"
#include "board/ErrorSettings.h"
#include "board/GameManager.h"
#include "board/PlayScreen.h"
#include "board/SudokuManager.h"
#include "menus/FirstExperience.h"
#include "menus/MainMenu.h"
#include "online/DailyTournaments.h"
#include "online/WeeklyTournaments.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Sound.h"
#include "play/Session.h"
#include "progression/Achievements.h"
#include "services/DefaultValues.h"
#include "support/Headless.h"
#include "themes/ThemeManager.h"

namespace boardtest {

inline std::optional<std::string> ReadAssetLevel(const std::string& path) {
    std::ifstream f(std::string(SUDOKU_ASSETS) + "/levels/" + path + ".json");
    if (!f) return std::nullopt;
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The home scene on the headless platform, as the player's device runs it.
class Game : public support::Headless {
protected:
    // A player past the first-run flow unless told otherwise.
    void MarkFirstRunDone() {
        FirstExperience::SetisFirstGame(false);
        FirstExperience::SetisEnterFirst(false);
    }

    // Starts (or restarts, with the store kept) the app with a launch's options; no frame runs yet.
    void Launch(LaunchOptions options, int levelsPerDifficulty = kLevelsPerDifficulty) {
        NewRun();
        // Decided at the start of a run, before the home scene is built.
        DefaultValues::isOffline = offlineRun;
        BuildHomeScene(engine->Root(), options);
        sm = SudokuManager::intance;
        sm->levelReader = ReadAssetLevel;
        sm->totalEasyLevel = sm->totalMediumLevel = sm->totalHardLevel = sm->totalExpertLevel = levelsPerDifficulty;
    }
    // A plain start that lets the board finish its start.
    void Boot(int levelsPerDifficulty = kLevelsPerDifficulty) {
        Launch(LaunchOptions{}, levelsPerDifficulty);
        engine->RunFor(0.5);
    }

    // A new game of a difficulty from the menu, then the new-game animation played out.
    void StartGame(int mode) {
        MainMenu::intance->StartGame(mode);
        engine->RunFor(0.6);
    }

    engine::Vec2 CellCentre(int index) { return sm->blocks[index]->node()->WorldRect().Center(); }
    engine::Vec2 DigitCentre(int d) {
        engine::Rect r = engine->Root().Find("NumberStrip")->WorldRect();
        return {r.x + (d - 0.5f) * r.w / 9, r.y + r.h / 2};
    }
    void TapCell(int index) {
        engine->Tap(CellCentre(index));
        Frame();
    }
    void TapDigit(int d) {
        engine->Tap(DigitCentre(d));
        Frame();
    }
    void TapNode(const std::string& path) {
        engine::Node* n = engine->Root().Find(path);
        ASSERT_NE(n, nullptr) << path;
        engine->Tap(n->WorldRect().Center());
        Frame();
    }
    void Key(engine::Key k, bool ctrl = false) {
        engine->KeyDown({k, ctrl, false});
        Frame();
    }

    Block* Cell(int i) { return sm->blocks[i]; }
    // The cells as the test laid them out (their digits, givens, solutions and notes) become the
    // board being played.
    void LayOut() {
        auto& board = play::Session::Current().board();
        for (int i = 0; i < 81; ++i) {
            const Block* b = Cell(i);
            board.SetCell(i, b->num, !b->canEdit, b->andNum, b->notes);
        }
        play::Raise(play::BoardChanged{});
    }
    int FirstOpenCell() {
        for (int i = 0; i < 81; ++i)
            if (Cell(i)->canEdit && Cell(i)->num == 0) return i;
        return -1;
    }
    // A digit that repeats a peer of cell i, or 0.
    int ConflictingDigit(int i) {
        for (Block* p : Cell(i)->rowList)
            if (p->num != 0) return p->num;
        return 0;
    }
    int FilledCount() {
        int n = 0;
        for (Block* b : sm->blocks) n += b->num != 0;
        return n;
    }

    // From the screen a start left, the player's way to a board that takes digits: Continue or
    // New game on the menu, or the board itself. Then one digit, which must be saved.
    void ExpectPlayerCanPlay() {
        engine->RunFor(1.0);
        auto* menu = MainMenu::intance;
        if (menu->IsMenuShowing()) {
            if (menu->_continueButton->ActiveInHierarchy()) {
                TapNode("MenuDialog/HomeTab/Continue");
            } else {
                TapNode("MenuDialog/HomeTab/NewGame");
                TapNode("NewGamePanel/Sheet/StartEasy");
            }
            engine->RunFor(1.0);
        }
        ASSERT_FALSE(menu->BoardCovered());
        ASSERT_TRUE(sm->AcceptsPlayerInput());
        DataGame shown;
        for (Block* b : sm->blocks) shown.blocks.push_back(b->GetDataBlock());
        ASSERT_TRUE(IsCompleteBoard(shown)) << "a real level is on the board";
        int open = FirstOpenCell();
        ASSERT_GE(open, 0);
        TapCell(open);
        TapDigit(Cell(open)->andNum);
        auto saved = ParseBoard(engine::KeyValueStore::Current().GetString("savedGame", ""));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->blocks[open].num, Cell(open)->andNum);
    }

    SudokuManager* sm = nullptr;
    // The next Boot starts a run without an internet connection.
    bool offlineRun = false;
};

}  // namespace boardtest
