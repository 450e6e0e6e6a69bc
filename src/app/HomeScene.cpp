#include "app/HomeScene.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "app/PrintLevels.h"
#include "app/WireAnalytics.h"
#include "board/GameManager.h"
#include "board/OrdinaryGame.h"
#include "board/PlayScreen.h"
#include "board/PuzzleEditor.h"
#include "board/SudokuManager.h"
#include "menus/FirstExperience.h"
#include "menus/HowToPlay.h"
#include "menus/MainMenu.h"
#include "menus/MenuScreens.h"
#include "menus/Navigation.h"
#include "menus/PopUp.h"
#include "menus/PrintPanel.h"
#include "online/ChangeAvatar.h"
#include "online/TournamentView.h"
#include "online/TournamentsScreen.h"
#include "platform/Localization.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/RemoteConfig.h"
#include "progression/Achievements.h"
#include "progression/AchievementsScreen.h"
#include "progression/CollectionsScreen.h"
#include "progression/DailyTask.h"
#include "progression/DailyTaskView.h"
#include "progression/ExpManager.h"
#include "progression/Keeper.h"
#include "progression/LevelBar.h"
#include "progression/LevelCard.h"
#include "progression/NewLevelScreen.h"
#include "progression/ParentStars.h"
#include "progression/Packs.h"
#include "progression/ProfileScreen.h"
#include "progression/StatisticsScreen.h"
#include "progression/UnlocksView.h"
#include "services/AnalitycManager.h"
#include "services/DefaultValues.h"
#include "services/Language.h"
#include "services/LeaveReview.h"
#include "services/Notification.h"
#include "play/DataGame.h"
#include "play/GameMode.h"
#include "play/Session.h"
#include "themes/ThemeManager.h"
#include "ui/KeyboardFocus.h"
#include "ui/Panels.h"

using engine::Node;

namespace {

// Calls f this long after the component started.
class InvokeOnStart : public engine::Behaviour {
public:
    InvokeOnStart(float delay, std::function<void()> f) : delay_(delay), f_(std::move(f)) {}
    void Start() override { Invoke(delay_, f_); }

private:
    float delay_;
    std::function<void()> f_;
};

// The main menu's references into the screens it drives.
void WireMainMenu(MainMenu& m, const PlayScreen& play, const HomeMenuScreen& home, const NewGamePanel& newGame,
                  const PauseDialog& pause, const SettingsPanel& settings, const ThemePanel& themes, PopUp* popUp) {
    m.modeLable = play.modeLabel;
    m.timeLable = play.clockLabel;
    m._gameComlete = play.dialog;
    m._menuDialog = home.dialog;
    m._continueButton = home.continueButton;
    m.modeMenuLable = home.continueCaption;
    m.navigation = home.navigation;
    m.newGameBG = newGame.background;
    m.newGameMenu = newGame.menu;
    m._warning = newGame.warning;
    m._notWarningText = newGame.notWarning;
    m._pasteError = newGame.pasteError;
    m._pauseDialog = pause.panel;
    m.soundToggle = settings.soundToggle;
    m.duplicateToggle = settings.duplicateToggle;
    m.identicalNumToggle = settings.identicalNumToggle;
    m.autoToggle = settings.autoToggle;
    m._themeMenu = themes.panel;
    m._startHint = play.startHint;
    m._popUp = popUp;
}

// What the play screen's buttons do to the menu around it.
PlayScreenActions PlayActions() {
    PlayScreenActions a;
    a.pause = [] {
        if (MainMenu::intance) MainMenu::intance->PauseGame();
    };
    a.pauseFirstGame = [] {
        if (Navigation::Instance) Navigation::Instance->OpenSettings();
    };
    a.newGame = [] {
        if (MainMenu::intance) MainMenu::intance->StartNewGame();
    };
    a.backToThemes = [] {
        if (!MainMenu::intance) return;
        MainMenu::intance->PauseGame();
        MainMenu::intance->ToggleThemeMenu(true);
    };
    a.firstGameContinue = [] {
        if (FirstExperience::instance) FirstExperience::instance->OpenInterfaceForFirst();
        if (MainMenu::intance) MainMenu::intance->PauseGame();
    };
    return a;
}

void StartTutorial() {
    if (Achievements::instance) Achievements::instance->StartLearning();
}

// The tutorial the achievements chose, as a panel over the menu (or alone without one).
void ShowTutorial(Node* tutorial) {
    if (kit::HasPanelHost()) kit::OpenPanel(tutorial);
    else tutorial->SetActive(true);
}

// What the menu's screens open and show of the other screens.
MenuLinks MenuActions() {
    MenuLinks l;
    l.showProfile = [] {
        if (ProfileScreen::instance) ProfileScreen::instance->Show();
    };
    l.showStatistics = [] {
        if (StatisticsScreen::instance) StatisticsScreen::instance->Show();
    };
    l.startTutorial = StartTutorial;
    l.difficultyTerms = []() -> std::optional<DifficultyTerms> {
        auto* exp = ExpManager::instance;
        if (!exp) return std::nullopt;
        return DifficultyTerms{{exp->ExpForEasyGame(), exp->ExpForNormalGame(), exp->ExpForHardGame(), exp->ExpForExpertGame()},
                               {0, exp->levelMedium(), exp->levelHard(), exp->levelExpert()}};
    };
    l.themePicked = [] {
        if (SudokuManager::intance) SudokuManager::intance->UpdateUI();
    };
    l.moreSettings = [](Node* cards) { BuildLanguageSelector(cards); };
    l.openEditor = [](const std::optional<logic::Grid>& givens) {
        if (!PuzzleEditor::instance) return;
        if (givens) PuzzleEditor::instance->Open(*givens);
        else PuzzleEditor::instance->Open();
    };
    l.printLevels = [](int difficulty, int count, int perPage, std::string& error) {
        // Levels picked at random, so that every sheet brings new ones; the number under each
        // board plays it again with --mode and --level.
        std::vector<int> levels;
        const int n = SudokuManager::intance ? SudokuManager::intance->LevelCount(difficulty) : kLevelsPerDifficulty;
        while (static_cast<int>(levels.size()) < std::min(count, n)) {
            int level = engine::Random::Current().Range(0, n);
            if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
        }
        std::sort(levels.begin(), levels.end());
        return LevelsToPrint(difficulty, levels, perPage, error);
    };
    return l;
}

// What the editor's Play and its way back do.
PuzzleEditorActions EditorActions() {
    PuzzleEditorActions a;
    a.play = [](const logic::Grid& givens, const logic::Grid& solution) {
        if (MainMenu::intance) MainMenu::intance->StartCustomGame(BoardOfGrids(givens, solution));
    };
    a.back = [] {
        if (MainMenu::intance) MainMenu::intance->OpenNewMenu();
    };
    return a;
}

// --puzzle: the player's own puzzle on the board. The same puzzle already being played (the
// line given again on a later start) carries on where it stands instead of starting over.
void StartLaunchPuzzle(const logic::PuzzleLine& line) {
    play::Session& game = play::Session::Current();
    if (!line.progress && game.Kind().custom && game.HasBoard() && !game.board().Solved()) {
        bool same = true;
        for (int c = 0; c < play::Board::kCells && same; ++c)
            same = (game.board().Given(c) ? game.board().Digit(c) : 0) == line.givens[std::size_t(c)];
        if (same) {
            if (MainMenu::intance) MainMenu::intance->ResumeGame();
            return;
        }
    }
    DataGame start = BoardOfGrids(line.givens, line.solution);
    if (line.progress) {
        DataGame progress = BoardOfGrids(line.givens, line.solution, &*line.progress);
        if (MainMenu::intance) MainMenu::intance->StartCustomGame(start, &progress);
    } else if (MainMenu::intance) {
        MainMenu::intance->StartCustomGame(start);
    }
}

// What the screens open and show as the player level rises.
void WireExperience(UnlocksView& e, const HomeMenuScreen& home, const NewGamePanel& newGame,
                    const NewLevelScreen& notice, const ProfileScreen& profile) {
    e.levelTextMenu = home.levelNumber;
    e.newLevelPanel = notice.panel;
    e._newFeatures = notice.features;
    e._unlockOnLevelOne = notice.levelOne;
    e._unlockedFunctionProfile = profile.unlockRows;
    e._newFunctions = profile.newFunctions;
    for (int d = 0; d < 3; ++d) {
        e._newGameButtons[d] = newGame.captions[d + 1];
        e._lockOnLevel[d] = newGame.locks[d + 1];
        e._lockOnLevelText[d] = newGame.lockTexts[d + 1];
        e._textOpenLevel[d] = newGame.openTexts[d + 1];
        e._imagesLevel[d] = newGame.icons[d + 1];
        e._openSprite[d] = "icon:play";
        e._expForGame[d] = newGame.expLabels[d + 1];
    }
    e._tournamentsButton = home.tabButtons[2];
    e._lockTournaments = home.tournamentsLock;
    e._openTournaments = home.tabIcons[2];
    e._themeButton = home.themeButton;
}

// What the completion dialog brings and what the analytics hear of the menu and the board.
void WireCompletion(SudokuManager& sm, MainMenu& menu) {
    sm.startGame = [](int mode) {
        if (MainMenu::intance) MainMenu::intance->StartGame(mode);
    };
    menu.endingShown = [&sm] { return sm.GameOverRunning(); };
    sm.onCompletionShown.AddListener([bar = sm.levelBar] {
        if (LeaveReview::instance) LeaveReview::instance->CheckNeedtoReview();
        if (bar) bar->StartSweep();
        if (ParentStars::instance) ParentStars::instance->StartAnimatoin();
    });
    sm.onFirstGameDone.AddListener([] {
        if (AnalitycManager::instance) AnalitycManager::instance->CompleteFirstLevel();
    });
    menu.onNewGame.AddListener([](int mode) {
        if (AnalitycManager::instance) AnalitycManager::instance->StartNewGame(GameModeName(mode));
    });
}

// What starting a themed set's game takes from the tournaments, the board, the menu and the
// remote configuration.
void WireThemedSets(ThemeManager& tm, const ThemePanel& themes) {
    tm.themePanel = themes.panel;
    // A tournament game in progress is given up, and charged, by its tournament.
    tm.leaveTournament = [] { play::Session::Current().Abandon(); };
    tm.startLevel = [](int mode, int level) {
        if (SudokuManager::intance) SudokuManager::intance->LoadNewGame(mode, level);
    };
    tm.resume = [] {
        if (!MainMenu::intance) return;
        MainMenu::intance->HideCompletionWindow();
        MainMenu::intance->ResumeGame();
    };
    tm.setCounts = [] {
        return ThemeManager::SetCounts{RemoteConfig::GetLong("numb_of_easy_level_theme"),
                                       RemoteConfig::GetLong("numb_of_medium_level_theme"),
                                       RemoteConfig::GetLong("numb_of_hard_level_theme")};
    };
}

}  // namespace

Node* BuildHomeScene(Node& root, const LaunchOptions& options, bool active) {
    // The loading screen reads the string tables; a home scene started without it reads them here.
    if (!engine::Localization::Current().IsInitialized()) engine::Localization::Current().Load();
    // The loading screen installed the remote defaults already; a home scene started without it
    // installs them here, before any component reads a remote value.
    DefaultValues::SetDefault();

    Node* home = root.CreateChild("HomeScene");
    home->SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);
    // Hidden before anything is built on it, so nothing is shown or started before it is.
    home->SetActive(active);
    // Before any component reads the stored difficulty.
    RestoreOrdinaryGameMode();

    // Creation order is start order: the theme is in force before the first cell is drawn, and
    // the board is built before the first-run flow puts a level on it.
    Node* managers = home->CreateChild("Managers");
    managers->SetRect(0, 0, 0, 0);
    managers->AddBehaviour<GameManager>();
    managers->AddBehaviour<AnalitycManager>();
    // Before any screen exists to announce something.
    auto* links = managers->AddBehaviour<SceneLinks>();
    WireAnalytics(*links);
    managers->AddBehaviour<Notification>();
    auto* themeManager = managers->AddBehaviour<ThemeManager>();
    auto* menu = managers->AddBehaviour<MainMenu>();
    // The arrows are the board's while it takes input; elsewhere they move the keyboard focus.
    managers->AddBehaviour<kit::KeyboardFocus>()->arrowsTaken = [] {
        return (SudokuManager::intance && SudokuManager::intance->AcceptsPlayerInput()) ||
               (PuzzleEditor::instance && PuzzleEditor::instance->TakesKeys());
    };

    // Drawn in this order, the play screen at the bottom.
    PlayScreen play = BuildPlayScreen(*home, PlayActions());

    // Progress lives on nodes that are never hidden: they must see every trip to the background.
    Node* progress = home->CreateChild("Progress");
    progress->SetRect(0, 0, 0, 0);
    ExpManager& exp = Keep<ExpManager>(progress);
    auto* unlocks = progress->AddBehaviour<UnlocksView>();
    Achievements& achievements = Keep<Achievements>(managers);
    // After the achievements: their load reads the stored day count before the first day check.
    DailyTask& daily = Keep<DailyTask>(progress);

    LevelCard levelCard = BuildLevelCard(play.dialog);
    const MenuLinks menuLinks = MenuActions();
    HomeMenuScreen homeMenu = BuildHomeMenu(home, menuLinks);
    engine::Vec2 barRoom = homeMenu.levelBarHolder->Size();
    BuildLevelBar(homeMenu.levelBarHolder, "LevelBar", {0, 0, barRoom.x, barRoom.y}, false);
    NewLevelScreen notice = BuildNewLevelScreen(homeMenu.noticeLayer);
    NewGamePanel newGame = BuildNewGamePanel(home, menuLinks);
    PauseDialog pause = BuildPauseDialog(home);
    SettingsPanel settings = BuildSettingsPanel(home, menuLinks);
    ThemePanel themes = BuildThemePanel(home, menuLinks);
    ProfileScreen* profile = BuildProfileScreen(home);
    BuildStatisticsScreen(home);
    BuildDailyTaskView(homeMenu.dailyTasks, daily);
    CollectionsScreen collections = BuildCollectionsScreen(home, homeMenu.collectionsTab);
    BuildAchievementsScreen(home, achievements);
    const std::array<int, 3> openingLevels{exp.levelMedium(), exp.levelHard(), exp.levelExpert()};
    HowToPlay* tutorial = BuildHowToPlay(home, 1, openingLevels);
    HowToPlay* tutorialSecond = BuildHowToPlay(home, 2, openingLevels);
    BuildPuzzleEditor(home, EditorActions());
    BuildPrintPanel(home, menuLinks);
    PopUp* popUp = BuildPopUp(home);
    BuildLeaveReview(home)->completionDialog = play.dialog;
    TournamentsScreen tournaments = BuildTournamentsScreen(homeMenu.tournamentsTab, home);
    // One picture for one player, wherever it shows.
    for (engine::Node* picture : {homeMenu.avatarPicture, profile->avatarPicture})
        tournaments.avatar->_avatarsImage.push_back(picture);

    WireMainMenu(*menu, play, homeMenu, newGame, pause, settings, themes, popUp);
    WireThemedSets(*themeManager, themes);
    homeMenu.navigation->_settingPanel = settings.panel;
    homeMenu.navigation->_learnSticker = collections.learnSticker;
    homeMenu.navigation->takeLearnSticker = TakeLearnSticker;
    links->Hold(tournament::prizeTaken.Subscribe([] {
        if (Packs::instance) Packs::instance->ShowGiveReward();
    }));
    WireExperience(*unlocks, homeMenu, newGame, notice, *profile);
    play.sm->levelBar = levelCard.bar;
    WireCompletion(*play.sm, *menu);
    links->Hold(Achievements::learningStarted.Subscribe([tutorial, tutorialSecond](int variant) {
        ShowTutorial((variant == 1 ? tutorial : tutorialSecond)->node());
    }));

    // The first run: during the first game the pause only pauses, and the window after its win
    // leads back to the normal interface and the menu.
    auto* first = managers->AddBehaviour<FirstExperience>();
    first->_hideObject = {play.pauseButton, pause.menuButton};
    first->_showObject = {play.firstGamePause};
    first->_close = play.sm->firstGameContinueButton;
    first->startTutorial = StartTutorial;

    if (options.puzzle) {
        // As a launch into a level: no first-run flow brings a game over it.
        first->skipFirstRun = true;
        play.sm->launchedIntoLevel = true;
        auto launch = [line = *options.puzzle] {
            FirstExperience::SetisEnterFirst(false);
            FirstExperience::SetisFirstGame(false);
            StartLaunchPuzzle(line);
        };
        if (active) menu->Invoke(0.2f, launch);
        else managers->AddBehaviour<InvokeOnStart>(0.2f, launch);
    } else if (options.mode) {
        // Straight into a level, for looking at the play screen: an ordinary game, not a new
        // player's first one.
        first->skipFirstRun = true;
        play.sm->launchedIntoLevel = true;
        int mode = *options.mode < 0 || *options.mode > 3 ? 0 : *options.mode;
        int level = options.level.value_or(-1);
        auto launch = [mode, level] {
            // Cleared in the frame that loads the level, so that both are stored together: a run
            // killed before it finds its first run still ahead, never an empty board.
            FirstExperience::SetisEnterFirst(false);
            FirstExperience::SetisFirstGame(false);
            // An ordinary game in place of whatever was in front, which its tournament charges.
            play::Session::Current().Abandon();
            play::Session::Current().StartNew(play::GameKind{}, mode, level);
            if (MainMenu::intance) {
                MainMenu::intance->HideCompletionWindow();
                MainMenu::intance->ResumeGame();
            }
        };
        // A scene built hidden counts the delay from when it is shown.
        if (active) menu->Invoke(0.2f, launch);
        else managers->AddBehaviour<InvokeOnStart>(0.2f, launch);
    }
    return home;
}
