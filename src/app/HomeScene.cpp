#include "app/HomeScene.h"

#include "board/GameManager.h"
#include "board/PlayScreen.h"
#include "board/SudokuManager.h"
#include "menus/FirstExperience.h"
#include "menus/MainMenu.h"
#include "menus/MenuScene.h"
#include "platform/Localization.h"
#include "platform/Node.h"
#include "services/AnalitycManager.h"
#include "themes/ThemeManager.h"

void BuildHomeScene(engine::Node& root, const LaunchOptions& options) {
    // The loading screen reads the string tables; a home scene started without it reads them here.
    if (!engine::Localization::Current().IsInitialized()) engine::Localization::Current().Load();

    engine::Node* home = root.CreateChild("HomeScene");
    home->SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);

    // Creation order is start order: the theme is in force before the first cell is drawn, and
    // the board is built before the first-run flow puts a level on it.
    engine::Node* managers = home->CreateChild("Managers");
    managers->SetRect(0, 0, 0, 0);
    managers->AddBehaviour<GameManager>();
    managers->AddBehaviour<AnalitycManager>();
    managers->AddBehaviour<ThemeManager>();
    auto* menu = managers->AddBehaviour<MainMenu>();

    SudokuManager* sm = BuildPlayScreen(*home);
    MenuScene scene = BuildMenuScene(home, managers, sm);

    if (options.mode) {
        // Straight into a level, for looking at the play screen: an ordinary game, not a new
        // player's first one.
        scene.first->skipFirstRun = true;
        int mode = *options.mode < 0 || *options.mode > 3 ? 0 : *options.mode;
        int level = options.level.value_or(-1);
        menu->Invoke(0.2f, [mode, level] {
            // Cleared in the frame that loads the level, so that both are stored together: a run
            // killed before it finds its first run still ahead, never an empty board.
            FirstExperience::SetisEnterFirst(false);
            FirstExperience::SetisFirstGame(false);
            GameManager::SetGameMode(mode);
            if (SudokuManager::intance) SudokuManager::intance->LoadNewGame(mode, level);
            if (MainMenu::intance) {
                MainMenu::intance->CheckCompleteWindow();
                MainMenu::intance->ResumeGame();
            }
        });
    }
}
