// The menu's controls pressed in random orders: double taps, a start while a panel opens, the
// back key during the tutorial. Two panels never show over each other, and the clock never runs
// while anything covers the board.
#include <random>

#include "MenuTestSupport.h"

using namespace menutest;

namespace {

// The random steps pick from this list by index, so adding, removing or reordering entries changes
// what each seed plays. Controls that are hidden at the moment may be picked too.
const char* const kControls[] = {
    "HowToPlaySecond/Skip", "HowToPlaySecond/Pages/Page0/Continue", "HowToPlaySecond/Pages/Page1/Continue",
    "HowToPlaySecond/Pages/Page2/Continue", "TopBar/PauseButton", "TopBar/FirstGamePause",
    "MenuDialog/HomeTab/Settings", "MenuDialog/HomeTab/Continue", "MenuDialog/HomeTab/NewGame",
    "MenuDialog/HomeTab/PlayerCard", "MenuDialog/HomeTab/Tiles/Statistics", "MenuDialog/HomeTab/Tiles/Themes",
    "MenuDialog/HomeTab/Tiles/HowToPlay", "MenuDialog/NavBar/Tab0", "MenuDialog/NavBar/Tab1", "MenuDialog/NavBar/Tab2",
    "NewLevelPanel/Card/Close", "NewGamePanel/Sheet/StartEasy", "NewGamePanel/Sheet/StartMedium",
    "NewGamePanel/Sheet/StartHard", "NewGamePanel/Sheet/StartExpert", "NewGamePanel/Sheet/Close",
    "PauseDialog/Card/Resume", "PauseDialog/Card/Restart", "PauseDialog/Card/Menu", "SettingsPanel/TitleBar/Back",
    "SettingsPanel/Body/Switches/Sound/Switch", "SettingsPanel/Body/Links/HowToPlay", "SettingsPanel/Body/Links/Reset",
    "SettingsPanel/Body/Links/Rate", "ThemePanel/Card/Close", "ThemePanel/Card/Theme2", "ProfileScreen/TitleBar/Back",
    "StatisticsScreen/TitleBar/Back", "PopUp/Card/Yes", "PopUp/Card/No", "GameCompleted/Card/NewGame",
    "GameCompleted/Card/Menu", "GameCompleted/Card/FirstGameContinue", "Tools/Undo", "Tools/Hint", "Tools/Pencil",
};

}  // namespace

class MenuPresses : public Menus {
protected:
    // One frame, then the two rules.
    void CheckedFrame() {
        // Read before the frame and compared with "not greater": under a cover the clock may be
        // set back by a new board but may not advance.
        float before = GameManager::GameTime();
        Frame();
        ++frames;
        ASSERT_LE(PanelsShowing(), 1) << "frame " << frames << ", after " << lastAction;
        if (menu->BoardCovered()) {
            ASSERT_TRUE(GameManager::IsGamePause()) << "frame " << frames << ", after " << lastAction;
            ASSERT_LE(GameManager::GameTime(), before) << "frame " << frames << ", after " << lastAction;
        }
    }
    // A hidden control still has a place, so the tap lands on whatever is there now. If the path
    // finds nothing, a fixed point is tapped instead.
    engine::Vec2 CentreOf(const std::string& path) {
        engine::Node* n = Find(path);
        return n ? n->WorldRect().Center() : engine::Vec2{540, 300};
    }
    void Run(unsigned seed, int steps) {
        std::mt19937 rng(seed);
        // Gives 0 to n - 1, so n must be positive. The standard fixes the generator's output for a
        // seed, and the plain remainder keeps the picks the same everywhere, so a failing run can
        // be repeated.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const int controls = static_cast<int>(std::size(kControls));
        for (int step = 0; step < steps; ++step) {
            // Shares out of 100: 50 single taps, 10 double, 8 pairs, 6 back keys, 10 moves, 2 wins
            // and 14 waits. A win drawn while the board takes no input becomes a wait.
            int what = pick(100);
            if (what < 50) {
                lastAction = kControls[pick(controls)];
                engine->Tap(CentreOf(lastAction));
            } else if (what < 60) {  // a double tap
                lastAction = std::string("double ") + kControls[pick(controls)];
                // "double " is seven characters long, so cutting them off gives the path back. The
                // point is taken once, and the second tap hits the same spot even if the first
                // changed the screen.
                engine::Vec2 p = CentreOf(lastAction.substr(7));
                engine->Tap(p);
                engine->Tap(p);
            } else if (what < 68) {  // two controls in one frame, such as a start while a panel opens
                std::string a = kControls[pick(controls)], b = kControls[pick(controls)];
                lastAction = a + " + " + b;
                engine->Tap(CentreOf(a));
                engine->Tap(CentreOf(b));
            } else if (what < 74) {
                lastAction = "back key";
                engine->KeyDown({engine::Key::Escape});
            } else if (what < 84) {
                lastAction = "cell and digit";
                engine->Tap(CellCentre(pick(81)));
                CheckedFrame();
                engine->Tap(DigitCentre(1 + pick(9)));
            } else if (what < 86 && !menu->BoardCovered() && sm->AcceptsPlayerInput()) {
                lastAction = "win";
                // Solves the board cell by cell, with a checked frame after each tap.
                for (int i = 0; i < 81; ++i)
                    if (Cell(i)->num != Cell(i)->andNum) {
                        engine->Tap(CellCentre(i));
                        CheckedFrame();
                        engine->Tap(DigitCentre(Cell(i)->andNum));
                        CheckedFrame();
                        if (HasFatalFailure()) return;
                    }
            } else {
                lastAction = "wait";
                // The inner pick runs first: one wait in four lasts up to 120 frames, the others
                // up to 20.
                int n = 1 + pick(pick(4) == 0 ? 120 : 20);
                for (int k = 0; k < n && !HasFatalFailure(); ++k) CheckedFrame();
            }
            CheckedFrame();
            // A failed ASSERT in CheckedFrame leaves only that function, so the run has to look
            // for it and stop here.
            if (HasFatalFailure()) return;
        }
    }
    int frames = 0;
    std::string lastAction;
};

TEST_F(MenuPresses, FromAFreshInstall) {
    for (unsigned seed : {1u, 2u}) {
        // A new store for each seed, so the second run also begins at the tutorial.
        FreshStore();
        Start();
        Run(seed, 300);
        if (HasFatalFailure()) return;
    }
}

TEST_F(MenuPresses, FromAPlayerWithEverythingOpen) {
    MarkFirstRunDone();
    PlayerStats::lvl(25);
    Start();
    // Begins with a board already in play, so the early steps can reach pause, moves and wins
    // without passing the tutorial.
    StartGame(1);
    Run(7, 300);
}
