/*
 * Assembles the menus around the board and joins them to the controllers that drive them.
 * BuildMenuScene first adds the experience and achievement components, then builds the screens,
 * and only then hands their nodes to MainMenu, Navigation, ExpManager and FirstExperience, because
 * that wiring copies pointers out of finished screens. After that, control runs through click
 * handlers: a tap calls a controller, which shows or hides the nodes it was given. The MenuScene
 * returned at the end is a bundle of pointers for the caller; the handlers keep their own copies
 * and do not refer back to it.
 */
#include "menus/MenuScene.h"

#include <string>

#include "board/GameManager.h"
#include "board/GameModeType.h"
#include "board/SudokuManager.h"
#include "menus/FirstExperience.h"
#include "menus/HowToPlay.h"
#include "menus/MainMenu.h"
#include "menus/Navigation.h"
#include "menus/PopUp.h"
#include "platform/Node.h"
#include "progression/Achievements.h"
#include "progression/ExpManager.h"
#include "progression/GetExpAnim.h"
#include "progression/LevelBar.h"
#include "progression/ParentStars.h"
#include "progression/ProfileScreen.h"
#include "progression/ProgressLevel.h"
#include "progression/Statistics.h"
#include "progression/StatisticsScreen.h"
#include "services/AnalitycManager.h"
#include "ui/ScreenKit.h"
#include "themes/ThemeManager.h"

using engine::Align;
using engine::Node;

namespace {

// A null node is skipped, so a button a screen did not build can be passed as it is. The handler
// is added to the button's listeners and does not replace those already there.
void OnClick(Node* n, std::function<void()> f) {
    if (n) n->AddButton().onClick.AddListener(std::move(f));
}

// Swaps the first occurrence only and returns the text unchanged when there is none. With "{0}"
// and "5", a text such as "Level {0}" becomes "Level 5".
std::string Replace(std::string s, const std::string& what, const std::string& with) {
    auto at = s.find(what);
    if (at != std::string::npos) s.replace(at, what.size(), with);
    return s;
}

// Keeps the new-game panel's experience and lock texts in step with the current configuration.
class NewGameTexts : public engine::Behaviour {
public:
    explicit NewGameTexts(NewGamePanel panel) : p_(panel) {}
    // Writes the texts on each enable and not once at build time, so changed grants or levels
    // appear the next time the panel opens. Without an ExpManager the labels keep what they had.
    void OnEnable() override {
        auto* exp = ExpManager::instance;
        if (!exp) return;
        const int grants[4] = {exp->ExpForEasyGame(), exp->ExpForNormalGame(), exp->ExpForHardGame(), exp->ExpForExpertGame()};
        // Both arrays follow the row order Easy, Medium, Hard, Expert. Easy is open from the
        // start, hence its 0. If levelHard() gives 7, row 2's lock text gets 7 in place of {0}.
        const int levels[4] = {0, exp->levelMedium(), exp->levelHard(), exp->levelExpert()};
        for (int d = 0; d < 4; ++d) {
            if (auto* t = p_.expLabels[d]->GetText()) t->SetText("+" + std::to_string(grants[d]) + " XP");
            if (auto* t = p_.lockTexts[d]->GetText())
                t->SetText(Replace(kit::T("Opens at level"), "{0}", std::to_string(levels[d])));
        }
    }

private:
    // A copy of the panel's node pointers, so the screen must be fully built before this component
    // is added.
    NewGamePanel p_;
};

// The level card under the completion window: stars that fly into the bar, then the sweep.
void BuildGameOverLevel(MenuScene& s, SudokuManager* sm) {
    // With no play screen or no completion dialog nothing is built, and gameOverBar and stars stay
    // null in the scene.
    Node* dialog = sm ? sm->gameCompletedDailog : nullptr;
    if (!dialog) return;
    Node* card = kit::Box(dialog, "LevelCard", {90, 1450, 900, 300}, kit::Role::Card, 44);
    Node* gained = kit::Label(card, "Gained", {560, 30, 300, 60}, "", 40, kit::Role::Accent, Align::Right, true);
    // The amount is read when the formatter runs, not while building: a getExp of 25 gives "+25"
    // before the unit, and no manager gives "+0".
    gained->AddBehaviour<kit::LocalizedText>("XP", [](const std::string& unit) {
        return "+" + std::to_string(ExpManager::instance ? ExpManager::instance->getExp : 0) + " " + unit;
    });
    s.gameOverBar = BuildLevelBar(card, "LevelBar", {50, 120, 800, 140}, true);
    Node* group = card->CreateChild("Stars");
    group->SetRect(50, 20, 400, 80);
    auto* parent = group->AddBehaviour<ParentStars>();
    // Stars sit 90 apart and are 76 wide: they start at 0, 90, 180 and 270, and the last ends at
    // 346, inside the 400-wide group.
    for (int i = 0; i < 4; ++i) {
        Node* star = kit::Icon(group, "Star" + std::to_string(i), {i * 90.0f, 0, 76, 76}, "icon:star",
                               kit::Fixed(engine::Color::Bytes(245, 166, 35)));
        auto* anim = star->AddBehaviour<GetExpAnim>();
        anim->Image = star->GetImage();
        // The bar is each star's target, which is why it has to be built before this loop.
        anim->LevelBar = s.gameOverBar->node();
        // The index doubles as the delay, 0 to 3, so the stars do not share one start.
        anim->delay = i;
    }
    s.stars = parent;
    // sm cannot be null here: a null sm gives a null dialog, which has already returned.
    sm->levelBar = s.gameOverBar;
}

}  // namespace

MenuScene BuildMenuScene(Node* home, Node* managers, SudokuManager* sm) {
    MenuScene s;
    s.menu = MainMenu::intance;

    // Progress lives on nodes that are never hidden: they must see every trip to the background.
    Node* progress = home->CreateChild("Progress");
    progress->SetRect(0, 0, 0, 0);
    s.exp = progress->AddBehaviour<ExpManager>();
    s.achievements = managers->AddBehaviour<Achievements>();

    BuildGameOverLevel(s, sm);

    s.home = BuildHomeMenu(home);
    s.homeBar = BuildLevelBar(s.home.levelBarHolder, "LevelBar", {0, 0, 650, 130}, false);
    s.notice = BuildNewLevelScreen(s.home.noticeLayer);
    s.newGame = BuildNewGamePanel(home);
    s.newGame.background->AddBehaviour<NewGameTexts>(s.newGame);
    s.pause = BuildPauseDialog(home);
    s.settings = BuildSettingsPanel(home);
    s.themes = BuildThemePanel(home);
    s.profile = BuildProfileScreen(home);
    s.statistics = BuildStatisticsScreen(home, &s.statisticsScreen);
    s.tutorial = BuildHowToPlay(home, 1);
    s.tutorialSecond = BuildHowToPlay(home, 2);
    s.popUp = BuildPopUp(home);

    MainMenu* m = s.menu;
    if (m) {
        m->_menuDialog = s.home.dialog;
        m->_pauseDialog = s.pause.panel;
        m->_continueButton = s.home.continueButton;
        m->modeMenuLable = s.home.continueCaption;
        m->newGameBG = s.newGame.background;
        m->newGameMenu = s.newGame.menu;
        m->_warning = s.newGame.warning;
        m->_notWarningText = s.newGame.notWarning;
        m->soundToggle = s.settings.soundToggle;
        m->duplicateToggle = s.settings.duplicateToggle;
        m->identicalNumToggle = s.settings.identicalNumToggle;
        m->autoToggle = s.settings.autoToggle;
        m->_popUp = s.popUp;
        m->_themeMenu = s.themes.panel;
        // The tutorials are listed here as panels and once more on their own below. The pause
        // dialog and the level notice are not in this list; they have their own fields.
        m->panels = {s.newGame.background, s.settings.panel, s.themes.panel, s.profile->page,
                     s.statisticsScreen->page, s.tutorial->node(), s.tutorialSecond->node(), s.popUp->node()};
        m->tutorials = {s.tutorial->node(), s.tutorialSecond->node()};
        m->notices = {s.notice.panel};
    }

    // Tabs.
    s.navigation = s.home.dialog->AddBehaviour<Navigation>();
    Navigation* nav = s.navigation;
    // Pages, icons and captions are parallel lists: position i is the same tab in each, and is the
    // number passed to OpenMenu. 0 is home, 1 collections, 2 tournaments.
    nav->_menu = {s.home.homeTab, s.home.collectionsTab, s.home.tournamentsTab};
    for (int i = 0; i < 3; ++i) {
        nav->_images.push_back(s.home.tabIcons[i]);
        nav->_texts.push_back(s.home.tabTexts[i]);
        OnClick(s.home.tabButtons[i], [nav, i] { nav->OpenMenu(i); });
    }
    auto tint = [nav] {
        auto pal = kit::Colors();
        nav->_pressedColor = pal.accent;
        nav->_unpressedColor = pal.subtle;
    };
    tint();
    // The colours are copies of the palette, so they must be fetched again before Retint, or the
    // tabs would be repainted in the old theme's colours.
    kit::OnRepaint(s.home.dialog, [nav, tint] {
        tint();
        nav->Retint();
    });
    nav->_continueButton = s.home.continueButton;
    nav->_settingPanel = s.settings.panel;
    // Opens the home tab once the lists and colours above are in place.
    nav->OpenMenu(0);
    if (m) m->navigation = nav;

    // Home tab.
    OnClick(s.home.settingsButton, [nav] { nav->OpenSettings(); });
    OnClick(s.home.continueButton, [m] { m->ResumeGame(); });
    OnClick(s.home.newGameButton, [m] { m->OpenNewMenu(); });
    // Handlers capture this pointer by value rather than s, which is a local of this function and
    // may be gone by the time of a click.
    ProfileScreen* profile = s.profile;
    OnClick(s.home.playerCard, [m, profile] {
        m->OpenPanel(profile->page);
        profile->Open();
    });
    // Relies on the profile page having a TitleBar/Back node that carries a button; renaming
    // either part of the path breaks this line. The statistics page below has the same
    // requirement.
    profile->page->Find("TitleBar/Back")->GetButton()->onClick.AddListener([m, profile] { m->ClosePanel(profile->page); });
    StatisticsScreen* stats = s.statisticsScreen;
    OnClick(s.home.statisticsButton, [m, stats] {
        m->OpenPanel(stats->page);
        // The page opens with or without an AnalitycManager; only this call depends on it.
        if (AnalitycManager::instance) AnalitycManager::instance->OpenStatisticScreen();
    });
    stats->page->Find("TitleBar/Back")->GetButton()->onClick.AddListener([m, stats] { m->ClosePanel(stats->page); });
    OnClick(s.home.themeButton, [m] { m->ToggleThemeMenu(true); });
    Achievements* ach = s.achievements;
    OnClick(s.home.tutorialButton, [ach] { ach->StartLearning(); });

    // New game.
    OnClick(s.newGame.closeButton, [m] { m->CloseNewMenu(); });
    // A tap beside the sheet closes the panel just as the close button does. The sheet has a
    // button of its own, which keeps taps on it from reaching this one.
    OnClick(s.newGame.background, [m] { m->CloseNewMenu(); });
    // The row number is also the game mode, 0 for Easy to 3 for Expert, and is captured by value
    // so each row keeps its own.
    for (int d = 0; d < 4; ++d) OnClick(s.newGame.startButtons[d], [m, d] { m->StartGame(d); });

    // Pause.
    Node* status = s.pause.status;
    // Mode and time differ from one pause to the next, so the line is composed on every show. A
    // mode outside 0 to 3, such as -1 or 4, is shown under the name of mode 0.
    kit::OnShow(s.pause.panel, [status] {
        int mode = GameManager::GameMode();
        status->GetText()->SetText(kit::T(GameModeName(mode >= 0 && mode <= 3 ? mode : 0)) + " - " +
                                   GameManager::GetTimeString(GameManager::GameTime()));
    });
    OnClick(s.pause.resumeButton, [m] { m->ResumeGame(); });
    OnClick(s.pause.restartButton, [m] { m->RestartGame(); });
    // PauseGame is the call that leads to the main menu; the first-run window at the end uses it
    // too.
    OnClick(s.pause.menuButton, [m] { m->PauseGame(); });

    // Settings.
    OnClick(s.settings.closeButton, [nav] { nav->CloseSettings(); });
    OnClick(s.settings.tutorialButton, [ach] { ach->StartLearning(); });
    OnClick(s.settings.rateButton, [m] { m->OpenMarket(); });
    OnClick(s.settings.resetButton, [m] { m->ResetAndStartNewGame(); });

    // Themes.
    OnClick(s.themes.closeButton, [m] { m->ToggleThemeMenu(false); });
    for (std::size_t i = 0; i < s.themes.items.size(); ++i) {
        int index = static_cast<int>(i);
        OnClick(s.themes.items[i], [index] {
            // The theme changes before the board updates, so that the board is redrawn with the
            // new one. Both managers are looked up at the click, not at build time.
            if (ThemeManager::intance) ThemeManager::intance->ChangeTheme(index);
            if (SudokuManager::intance) SudokuManager::intance->UpdateUI();
        });
    }

    // Experience: the notices, the profile rows and the locks of the new-game panel.
    ExpManager* e = s.exp;
    e->levelTextMenu = s.home.levelNumber;
    e->newLevelPanel = s.notice.panel;
    e->_newFeatures = s.notice.features;
    e->_unlockOnLevelOne = s.notice.levelOne;
    e->_unlockedFunctionProfile = s.profile->unlockRows;
    e->_newFunctions = s.profile->newFunctions;
    // ExpManager has no slot for Easy, which is never locked, so its slot d belongs to row d + 1:
    // slot 0 is Medium and slot 2 is Expert.
    for (int d = 0; d < 3; ++d) {
        e->_newGameButtons[d] = s.newGame.captions[d + 1];
        e->_lockOnLevel[d] = s.newGame.locks[d + 1];
        e->_lockOnLevelText[d] = s.newGame.lockTexts[d + 1];
        e->_textOpenLevel[d] = s.newGame.openTexts[d + 1];
        e->_imagesLevel[d] = s.newGame.icons[d + 1];
        // The sprite an open row carries; these three rows are built with the lock icon.
        e->_openSprite[d] = "icon:play";
        e->_expForGame[d] = s.newGame.expLabels[d + 1];
    }
    // Index 2 is the tournaments tab, matching the order given to Navigation.
    e->_tournamentsButton = s.home.tabButtons[2];
    e->_lockTournaments = s.home.tournamentsLock;
    e->_openTournaments = s.home.tabIcons[2];
    e->_themeButton = s.home.themeButton;

    // Tutorials.
    ach->HowToPlay = s.tutorial->node();
    ach->HowToPlaySecond = s.tutorialSecond->node();

    // First run: during the first game the pause only pauses, and the window after its win
    // leads back to the normal interface and the menu.
    s.first = managers->AddBehaviour<FirstExperience>();
    FirstExperience* first = s.first;
    if (Node* pauseButton = home->Find("TopBar/PauseButton")) {
        // Looks like the pause button it stands in for.
        engine::Vec2 at = pauseButton->Position(), size = pauseButton->Size();
        // Placed in the same parent with the same position and size, so it covers exactly the spot
        // of the real button. A corner radius of half the width makes a square one round.
        s.firstGamePause = kit::Box(pauseButton->Parent(), "FirstGamePause", {at.x, at.y, size.x, size.y},
                                    kit::Role::Secondary, size.x / 2);
        // The icon is centred by its margins: 0.23 + 0.54 + 0.23 = 1. On a button 100 wide it is
        // 54 wide and starts at 23.
        kit::Icon(s.firstGamePause, "Icon", {size.x * 0.23f, size.y * 0.23f, size.x * 0.54f, size.y * 0.54f},
                               "icon:pause", kit::Role::Text);
        // It refuses input exactly as the button it stands in for.
        OnClick(s.firstGamePause, [nav, sm] {
            if (sm && sm->AcceptsPlayerInput()) nav->OpenSettings();
        });
        // Starts hidden; the two lists below let FirstExperience exchange it with the real button.
        s.firstGamePause->SetActive(false);
        first->_hideObject.push_back(pauseButton);
        first->_showObject.push_back(s.firstGamePause);
    }
    // Outside the block above, so the dialog's menu button is handed over even when the top bar
    // has no pause button.
    first->_hideObject.push_back(s.pause.menuButton);
    if (sm && sm->firstGameContinueButton) {
        first->_close = sm->firstGameContinueButton;
        auto& click = first->_close->AddButton().onClick;
        // Drops the listeners the button already had, which would otherwise run on the same click
        // as the one added next.
        click.RemoveAllListeners();
        click.AddListener([first, m] {
            // The normal interface comes back first, then PauseGame brings up the menu over it.
            first->OpenInterfaceForFirst();
            m->PauseGame();
        });
    }
    return s;
}
