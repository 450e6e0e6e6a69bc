// The menus without a pointer (Escape back, Return for the main button, Tab and the arrows through
// what a tap could reach), Restart from the home screen in every kind of game, and the new-game
// panel's locked rows readable.
#include <algorithm>

#include "MenuTestSupport.h"
#include "menus/KeysHelp.h"
#include "platform/Toast.h"
#include "themes/Theme.h"
#include "ui/KeyboardFocus.h"

using namespace menutest;

namespace {

class Keyboard : public Menus {
protected:
    void Play() {
        MarkFirstRunDone();
        Start();
        StartGame(0);
    }
    void Press(engine::Key k, bool shift = false) {
        engine->KeyDown({k, false, shift});
        Frame();
        Frame();  // the panel that opened is laid out
    }
    engine::Node* Focused() { return kit::KeyboardFocus::instance->Focused(); }
    std::string FocusedName() { return Focused() ? Focused()->Name() : "<none>"; }
    // Enters one digit into the first open cell and lets the clock count.
    bool confirmed = false;
    void PlayABit() {
        int cell = FirstOpenCell();
        TapCell(cell);
        TapDigit(Cell(cell)->andNum);
        engine->RunFor(3.0);
    }
};

}  // namespace

TEST_F(Keyboard, EscapeGoesBackFromEveryPanelAndWarnsOnlyWhereNothingIsBehind) {
    Play();
    menu->PauseGame();
    struct Case {
        const char* open;  // a control of the home screen, or of the panel before
        const char* panel;
    } cases[] = {
        {"MenuDialog/HomeTab/TitleRow/Settings", "SettingsPanel"},
        {"MenuDialog/HomeTab/NewGame", "NewGamePanel"},
        {"MenuDialog/HomeTab/Tiles/Statistics", "StatisticsScreen"},
        {"MenuDialog/HomeTab/PlayerCard", "ProfileScreen"},
    };
    for (const Case& c : cases) {
        Menus::Press(c.open);
        ASSERT_TRUE(Shown(c.panel)) << c.panel;
        Press(engine::Key::Escape);
        EXPECT_FALSE(Shown(c.panel)) << c.panel;
        EXPECT_TRUE(menu->IsMenuShowing()) << c.panel;
        EXPECT_EQ(engine::Toast::Current(), "") << c.panel;
    }
    // Panels over panels go one at a time: the keyboard page, then the settings.
    Menus::Press("MenuDialog/HomeTab/TitleRow/Settings");
    Menus::Press("SettingsPanel/Body/Cards/Links/Rows/Keys");
    ASSERT_TRUE(Shown("SettingsPanel/KeysHelp"));
    Press(engine::Key::Escape);
    EXPECT_FALSE(Shown("SettingsPanel/KeysHelp"));
    EXPECT_TRUE(Shown("SettingsPanel"));
    Press(engine::Key::Escape);
    EXPECT_FALSE(Shown("SettingsPanel"));
    // The confirmation pop-up answers no.
    Menus::Press("MenuDialog/HomeTab/TitleRow/Settings");
    Menus::Press("SettingsPanel/Body/Cards/Links/Rows/Reset");
    ASSERT_TRUE(Shown("PopUp"));
    Press(engine::Key::Escape);
    EXPECT_FALSE(Shown("PopUp"));
    EXPECT_EQ(GameManager::LastLoaded(), 0) << "nothing was reset";
    // On the home screen nothing lies behind: the quit warning, as before.
    Press(engine::Key::Escape);
    Press(engine::Key::Escape);
    EXPECT_EQ(engine::Toast::Current(), "Press Esc again to quit");
}

TEST_F(Keyboard, EscapeOnTheBoardGoesHomeAndOnlyTheHomeScreenQuits) {
    Play();
    PlayABit();
    // The board's Escape is its pause button: the home screen, the game paused, no warning.
    Press(engine::Key::Escape);
    EXPECT_TRUE(menu->IsMenuShowing());
    EXPECT_TRUE(GameManager::IsGamePause());
    EXPECT_TRUE(menu->_continueButton->ActiveInHierarchy());
    EXPECT_EQ(engine::Toast::Current(), "");
    EXPECT_FALSE(engine->QuitRequested());
    // From there, twice within 2.5 s quits.
    Press(engine::Key::Escape);
    EXPECT_EQ(engine::Toast::Current(), "Press Esc again to quit");
    EXPECT_FALSE(engine->QuitRequested());
    Press(engine::Key::Escape);
    EXPECT_TRUE(engine->QuitRequested());
}

TEST_F(Keyboard, EscapeIsNoStepToQuittingWhileTheBoardIsInFront) {
    // During a new player's first game the pause stand-in opens the plain pause panel.
    Start();
    Menus::Press("HowToPlaySecond/Skip");
    engine->RunFor(1.0);
    ASSERT_TRUE(FirstExperience::isFirstGame());
    ASSERT_FALSE(menu->BoardCovered());
    Press(engine::Key::Escape);
    EXPECT_TRUE(Shown("PauseDialog"));
    EXPECT_EQ(engine::Toast::Current(), "");
    Press(engine::Key::Escape);
    EXPECT_FALSE(Shown("PauseDialog")) << "Escape resumes from the pause panel";

    // A won board with its dialog on the way takes no pause and no quit warning.
    for (int i = 0; i < 81; ++i) {
        if (Cell(i)->num == Cell(i)->andNum) continue;
        TapCell(i);
        TapDigit(Cell(i)->andNum);
    }
    ASSERT_TRUE(sm->GameOverRunning());
    Press(engine::Key::Escape);
    EXPECT_FALSE(menu->IsMenuShowing());
    EXPECT_EQ(engine::Toast::Current(), "");
    EXPECT_FALSE(engine->QuitRequested());
}

TEST_F(Keyboard, CtrlQQuitsFromTheBoardAndFromAPanel) {
    for (bool panel : {false, true}) {
        Play();
        if (panel) {
            menu->PauseGame();
            Menus::Press("MenuDialog/HomeTab/TitleRow/Settings");
            ASSERT_TRUE(Shown("SettingsPanel"));
        }
        Press(engine::Key::Q);
        EXPECT_FALSE(engine->QuitRequested()) << "Q alone is no key of the game";
        engine->KeyDown({engine::Key::Q, true, false});
        Frame();
        EXPECT_TRUE(engine->QuitRequested()) << panel;
    }
}

TEST_F(Keyboard, ReturnPressesTheMainButtonOfThePanelInFront) {
    Play();
    PlayABit();
    menu->PauseGame();
    Frame();
    // The home screen's main button carries on the game.
    Press(engine::Key::Return);
    EXPECT_FALSE(menu->BoardCovered());
    EXPECT_FALSE(GameManager::IsGamePause());
    // On the board Return does nothing by itself.
    Press(engine::Key::Return);
    EXPECT_FALSE(menu->BoardCovered());

    // A pop-up's main button is its yes.
    menu->PauseGame();
    menu->ShowPopUp("Header", "Body", [this] { confirmed = true; });
    Frame();
    Press(engine::Key::Return);
    EXPECT_TRUE(confirmed);
    EXPECT_FALSE(Shown("PopUp"));
}

TEST_F(Keyboard, TabAndTheArrowsWalkWhatATapCouldReachAndReturnPressesIt) {
    Play();
    menu->PauseGame();
    Menus::Press("MenuDialog/HomeTab/TitleRow/Settings");
    // No focus shows until a key asks for it; then the settings page in reading order.
    EXPECT_FALSE(kit::KeyboardFocus::instance->Visible());
    std::vector<std::string> order;
    for (int k = 0; k < 9; ++k) {
        Press(engine::Key::Tab);
        order.push_back(FocusedName());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Back", "Switch", "Switch", "Switch", "Switch", "HowToPlay", "Keys", "Rate",
                                               "Reset"}));
    // Only the settings page: nothing of the home screen behind it.
    std::vector<engine::Node*> reachable = kit::ReachableControls();
    engine::Node* settings = Find("SettingsPanel");
    for (engine::Node* n : reachable) {
        bool inside = false;
        for (engine::Node* p = n; p; p = p->Parent()) inside = inside || p == settings;
        EXPECT_TRUE(inside) << n->Name();
    }
    Press(engine::Key::Tab, true);  // back to Rate
    Press(engine::Key::Up);
    Press(engine::Key::Up);
    Press(engine::Key::Up);  // the last switch
    EXPECT_EQ(FocusedName(), "Switch");
    bool before = GameManager::AutoRemoveNotes();
    Press(engine::Key::Space);
    EXPECT_NE(GameManager::AutoRemoveNotes(), before);
    // A pointer press hides the focus; Escape still goes back.
    Menus::Press("SettingsPanel/TitleBar/Title");
    EXPECT_FALSE(kit::KeyboardFocus::instance->Visible());
    Press(engine::Key::Escape);
    EXPECT_TRUE(menu->IsMenuShowing());

    // On the board the arrows are the board's; Tab still reaches the tools.
    Press(engine::Key::Return);  // Continue
    ASSERT_FALSE(menu->BoardCovered());
    TapCell(40);
    Press(engine::Key::Left);
    EXPECT_TRUE(Cell(39)->selected);
    Press(engine::Key::Tab);
    EXPECT_EQ(FocusedName(), "PauseButton");
    Press(engine::Key::Tab);
    EXPECT_EQ(FocusedName(), "Undo");
    Press(engine::Key::Tab);
    Press(engine::Key::Tab);
    EXPECT_EQ(FocusedName(), "Pencil");
    Press(engine::Key::Return);
    EXPECT_TRUE(sm->PencilOn);
    Press(engine::Key::Right);
    EXPECT_TRUE(Cell(40)->selected);
}

TEST_F(Keyboard, RestartSitsBesideContinueAndReplaysTheBoardOnScreenInEveryKindOfGame) {
    Play();
    EXPECT_FALSE(Shown("MenuDialog/HomeTab/ContinueRow/Restart"));
    PlayABit();
    menu->PauseGame();
    ASSERT_TRUE(Shown("MenuDialog/HomeTab/ContinueRow/Restart"));
    // It asks first; no keeps the board.
    Menus::Press("MenuDialog/HomeTab/ContinueRow/Restart");
    ASSERT_TRUE(Shown("PopUp"));
    Menus::Press("PopUp/Card/No");
    EXPECT_EQ(FilledCount(), SudokuManager::startLevelNumbers + 1);

    struct Kind {
        const char* what;
        int tournament;  // 0 ordinary, 1 daily, 2 weekly
        int themedSet;   // -1 none
        int mode, level;
    } kinds[] = {{"ordinary", 0, -1, 0, -1}, {"daily", 1, -1, 1, 7}, {"weekly", 2, -1, 2, 9}, {"themed", 0, 2, 3, 11}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        // As the tournaments and the themed sets start their games.
        WeeklyTournaments::SetisTournamentGame(k.tournament);
        ThemeManager::isGameForTheme = k.themedSet;
        sm->LoadNewGame(k.mode, k.level);
        menu->HideCompletionWindow();
        menu->ResumeGame();
        engine->RunFor(0.6);
        int ordinaryLevel = GameManager::LastLoaded();
        DailyTournaments::Score = WeeklyTournaments::Score = 5000;
        PlayABit();
        int cell = FirstOpenCell();
        TapCell(cell);
        TapDigit(ConflictingDigit(cell));
        ASSERT_EQ(ErrorSettings::CurrError(), 1);
        const int score = k.tournament == 1 ? DailyTournaments::Score : WeeklyTournaments::Score;
        menu->PauseGame();
        // Continue is not offered in a weekly game; Restart is, to play it again from its start.
        EXPECT_EQ(Shown("MenuDialog/HomeTab/ContinueRow/Continue"), k.tournament != 2);
        ASSERT_TRUE(Shown("MenuDialog/HomeTab/ContinueRow/Restart"));
        Menus::Press("MenuDialog/HomeTab/ContinueRow/Restart");
        Menus::Press("PopUp/Card/Yes");
        engine->RunFor(0.6);

        EXPECT_FALSE(menu->BoardCovered());
        EXPECT_FALSE(GameManager::IsGamePause());
        EXPECT_EQ(GameManager::GameMode(), k.mode);
        EXPECT_EQ(FilledCount(), SudokuManager::startLevelNumbers) << "the level's givens alone";
        EXPECT_LE(GameManager::GameTime(), 1.0f);
        EXPECT_EQ(ErrorSettings::CurrError(), 0);
        // The same level: a themed board is not the difficulty's LastLoaded, which stays put.
        for (int i = 0; i < 81; ++i) {
            if (Cell(i)->canEdit) continue;
            EXPECT_NE(Cell(i)->num, 0) << "given " << i;
        }
        if (k.themedSet >= 0) {
            EXPECT_EQ(GameManager::LastLoaded(), ordinaryLevel);
            EXPECT_EQ(ThemeManager::isGameForTheme, k.themedSet) << "still the set's game";
        } else if (k.level >= 0) {
            EXPECT_EQ(GameManager::LastLoaded(), k.level);
        }
        // A tournament's score keeps every penalty taken: a restart is no way to win points back
        // (and the clock, running again, goes on costing its penalty).
        if (k.tournament == 1) {
            EXPECT_LE(DailyTournaments::Score, score);
        } else if (k.tournament == 2) {
            EXPECT_LE(WeeklyTournaments::Score, score);
        }
        EXPECT_EQ(WeeklyTournaments::isTournamentGame(), k.tournament) << "the game goes on";
    }
}

TEST_F(Keyboard, ThemedRestartReloadsTheThemedLevelItself) {
    Play();
    // Its level file differs from the ordinary rotation's next one.
    ThemeManager::isGameForTheme = 1;
    sm->LoadNewGame(0, 37);
    menu->ResumeGame();
    engine->RunFor(0.6);
    std::vector<int> givens;
    for (Block* b : sm->blocks) givens.push_back(b->canEdit ? 0 : b->num);
    PlayABit();
    menu->RestartGame();
    std::vector<int> after;
    for (Block* b : sm->blocks) after.push_back(b->canEdit ? 0 : b->num);
    EXPECT_EQ(after, givens);
}

TEST_F(Keyboard, TheNewGamePanelsLockedRowsReadAtFourAndAHalfToOne) {
    Play();
    menu->PauseGame();
    Menus::Press("MenuDialog/HomeTab/NewGame");
    for (const char* name : {"StartMedium", "StartHard", "StartExpert"}) {
        engine::Node* row = Find(std::string("NewGamePanel/Sheet/Content/Difficulties/") + name);
        ASSERT_NE(row, nullptr) << name;
        engine::Color back = row->GetImage()->GetColor();
        // The veil lies over the row; the texts lie over the veil.
        engine::Node* veil = row->Find("Lock");
        ASSERT_TRUE(veil->ActiveInHierarchy());
        ASSERT_LT(veil->SiblingIndex(), row->Find("LockText")->SiblingIndex());
        engine::Color v = veil->GetImage()->GetColor();
        engine::Color under{back.r * (1 - v.a) + v.r * v.a, back.g * (1 - v.a) + v.g * v.a, back.b * (1 - v.a) + v.b * v.a, 1};
        for (const char* text : {"Caption", "LockText"})
            EXPECT_GE(ContrastRatio(row->Find(text)->GetText()->GetColor(), under), 4.5) << name << " " << text;
    }
    engine::Node* easy = Find("NewGamePanel/Sheet/Content/Difficulties/StartEasy");
    EXPECT_GE(ContrastRatio(easy->Find("About")->GetText()->GetColor(), easy->GetImage()->GetColor()), 4.5);
    EXPECT_GE(ContrastRatio(Find("NewGamePanel/Sheet/Content/Message/Choose")->GetText()->GetColor(), engine::Color::White()), 4.5);
}
