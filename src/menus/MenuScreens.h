#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "logic/Grid.h"
#include "platform/PuzzlePrinter.h"

namespace engine {
class Node;
}

class Navigation;

// The screens of the main menu, built hidden, each with its own buttons' handlers; the panels
// join the navigation's list. What the home scene wires to other components is here.
struct HomeMenuScreen {
    engine::Node* dialog = nullptr;  // the home screen shown while paused
    Navigation* navigation = nullptr;  // the tabs, on the dialog
    engine::Node* homeTab = nullptr;
    engine::Node* collectionsTab = nullptr;
    engine::Node* tournamentsTab = nullptr;
    std::array<engine::Node*, 3> tabButtons{};
    std::array<engine::Node*, 3> tabIcons{};
    std::array<engine::Node*, 3> tabTexts{};
    engine::Node* tournamentsLock = nullptr;
    engine::Node* settingsButton = nullptr;
    engine::Node* playerCard = nullptr;
    engine::Node* levelNumber = nullptr;
    // The player's picture on the card, with the level on a badge over its corner.
    engine::Node* avatarPicture = nullptr;
    engine::Node* levelBarHolder = nullptr;
    engine::Node* continueButton = nullptr;
    engine::Node* continueCaption = nullptr;  // difficulty and clock
    engine::Node* restartButton = nullptr;
    // The game on the board as a puzzle line on the clipboard, and on paper.
    engine::Node* copyButton = nullptr;
    engine::Node* printButton = nullptr;
    engine::Node* newGameButton = nullptr;
    engine::Node* statisticsButton = nullptr;
    engine::Node* themeButton = nullptr;
    engine::Node* tutorialButton = nullptr;
    engine::Node* noticeLayer = nullptr;  // where the new-level notice sits, above the tab
    engine::Node* dailyTasks = nullptr;   // where the daily tasks' view goes, on the home tab
};

struct NewGamePanel {
    engine::Node* background = nullptr;  // newGameBG: the scrim, the panel's root
    engine::Node* menu = nullptr;        // newGameMenu: the sheet
    engine::Node* warning = nullptr;
    engine::Node* notWarning = nullptr;
    engine::Node* closeButton = nullptr;
    // A puzzle of the player's own: typed into the editor, or pasted; what is wrong with a paste
    // shows in the message's place.
    engine::Node* createButton = nullptr;
    engine::Node* pasteButton = nullptr;
    engine::Node* pasteError = nullptr;
    // Easy, Medium, Hard, Expert; entries 1 to 3 are the locked slots 0 to 2.
    std::array<engine::Node*, 4> startButtons{};
    std::array<engine::Node*, 4> captions{};
    std::array<engine::Node*, 4> icons{};
    std::array<engine::Node*, 4> expLabels{};
    std::array<engine::Node*, 4> locks{};
    std::array<engine::Node*, 4> lockTexts{};
    std::array<engine::Node*, 4> openTexts{};
};

struct PauseDialog {
    engine::Node* panel = nullptr;
    engine::Node* status = nullptr;  // difficulty and clock
    engine::Node* resumeButton = nullptr;
    engine::Node* restartButton = nullptr;
    engine::Node* menuButton = nullptr;
};

struct SettingsPanel {
    engine::Node* panel = nullptr;
    engine::Node* closeButton = nullptr;
    engine::Node* soundToggle = nullptr;
    engine::Node* duplicateToggle = nullptr;
    engine::Node* identicalNumToggle = nullptr;
    engine::Node* autoToggle = nullptr;
    engine::Node* tutorialButton = nullptr;
    engine::Node* keysButton = nullptr;
    engine::Node* rateButton = nullptr;
    engine::Node* resetButton = nullptr;
};

struct ThemePanel {
    engine::Node* panel = nullptr;
    engine::Node* closeButton = nullptr;
    // One item per theme; a tap makes that theme current.
    std::vector<engine::Node*> items;
};

// What a won game of each difficulty earns, and the level at which each difficulty opens.
struct DifficultyTerms {
    std::array<int, 4> experience{};
    std::array<int, 4> openingLevel{};
};

// What the menu's screens take from the screens around them; the home scene gives it.
struct MenuLinks {
    std::function<void()> showProfile;
    std::function<void()> showStatistics;
    std::function<void()> startTutorial;
    // Read each time the new-game panel opens; nothing while experience is not set up.
    std::function<std::optional<DifficultyTerms>()> difficultyTerms;
    // After a theme was picked, for what draws in its colours by itself (the board).
    std::function<void()> themePicked;
    // Builds the settings' cards that other screens own (the language) at the end of their column.
    std::function<void(engine::Node* cards)> moreSettings;
    // The puzzle editor, with these givens or with what it held last.
    std::function<void(const std::optional<logic::Grid>& givens)> openEditor;
    // Shipped levels to print: `count` of a difficulty, `perPage` a page.
    std::function<std::optional<engine::PrintJob>(int difficulty, int count, int perPage, std::string& error)> printLevels;
};

HomeMenuScreen BuildHomeMenu(engine::Node* parent, const MenuLinks& links);
// The theme items are registered with the theme manager as its screen items.
ThemePanel BuildThemePanel(engine::Node* parent, const MenuLinks& links);
NewGamePanel BuildNewGamePanel(engine::Node* parent, const MenuLinks& links);
PauseDialog BuildPauseDialog(engine::Node* parent);
SettingsPanel BuildSettingsPanel(engine::Node* parent, const MenuLinks& links);
// A tab whose feature has not landed yet: a picture and a short note.
engine::Node* BuildComingSoon(engine::Node* parent, const char* name, const char* sprite, const char* titleKey);
