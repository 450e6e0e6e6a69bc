#pragma once

#include "menus/MenuScreens.h"
#include "progression/NewLevelScreen.h"

namespace engine {
class Node;
}
class Achievements;
class ExpManager;
class FirstExperience;
class HowToPlay;
class LevelBar;
class MainMenu;
class Navigation;
class ParentStars;
class PopUp;
class ProfileScreen;
class Statistics;
class StatisticsScreen;
class SudokuManager;

// Everything around the board: the home screen with its tabs, the panels, the first-run flow,
// experience and statistics, all wired to the main menu and to the play screen.
struct MenuScene {
    MainMenu* menu = nullptr;
    Navigation* navigation = nullptr;
    FirstExperience* first = nullptr;
    Achievements* achievements = nullptr;
    ExpManager* exp = nullptr;
    Statistics* statistics = nullptr;
    StatisticsScreen* statisticsScreen = nullptr;
    ProfileScreen* profile = nullptr;
    PopUp* popUp = nullptr;
    HowToPlay* tutorial = nullptr;        // variant 1
    HowToPlay* tutorialSecond = nullptr;  // variant 2
    LevelBar* homeBar = nullptr;
    LevelBar* gameOverBar = nullptr;
    ParentStars* stars = nullptr;
    HomeMenuScreen home;
    NewGamePanel newGame;
    PauseDialog pause;
    SettingsPanel settings;
    ThemePanel themes;
    NewLevelScreen notice;
    engine::Node* firstGamePause = nullptr;  // the play screen's pause during the first game
};

// Builds under home, after the play screen (whose controllers and dialog it wires to), and
// adds the components that live on the managers node.
MenuScene BuildMenuScene(engine::Node* home, engine::Node* managers, SudokuManager* sm);
