#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/StateRegistry.h"
#include "play/Session.h"
#include "themes/Theme.h"

namespace engine {
class Node;
}

// A screen graphic recoloured by the theme; skipped once its object is gone.
struct ThemeElement {
    engine::Node* node = nullptr;
    std::weak_ptr<void> alive;
    ThemeElement() = default;
    ThemeElement(engine::Node* n);
    engine::Node* Get() const { return alive.expired() ? nullptr : node; }
};

// Holds the colour themes and the one in force, and recolours the screen when it changes.
class ClosedTheme;

class ThemeManager : public engine::Behaviour {
public:
    static inline ThemeManager* intance = nullptr;
    static inline int currentTheme = 0;

    std::vector<Theme> themes = BuiltInThemes();

    std::vector<ThemeElement> lightColorElements;
    std::vector<ThemeElement> darkColorElements;
    std::vector<ThemeElement> backgrondElemenst;
    std::vector<ThemeElement> backgrondSquareElements;
    std::vector<ThemeElement> accentElements;
    std::vector<ThemeElement> moreBackgroundElement;

    // Items of the theme screen, one per theme.
    std::vector<ThemeElement> selectedTexts;
    std::vector<ThemeElement> backgrounds;

    // The theme the player chose, stored under "currentTheme".
    static int savedTheme();
    static void SetsavedTheme(int theme);
    // The theme in force; theme 0 while no manager exists.
    static const Theme& CurrentTheme();

    void ChangeTheme(int theme);
    void UpdateTheme();

    // Themed level sets: -1 outside a set's game, else the set's number. The game being played
    // keeps it: this is another name for it.
    static inline int& isGameForTheme = play::ThemedSet();
    // The sets; set k sits at position k - 1.
    std::vector<ClosedTheme*> closedThemes;
    engine::Node* themePanel = nullptr;
    // On the completion dialog: the set's "(k/9)" and its marks.
    engine::Node* _continueText = nullptr;
    std::vector<engine::Node*> _continueMarks;

    // What starting a set's game takes from the rest of the game, wired by the home scene: giving
    // up a tournament game in progress, loading a level, resuming play, and the remote counts of
    // Easy, Medium and Hard games in a set.
    struct SetCounts {
        long long easy = 3, medium = 2, hard = 2;
    };
    std::function<void()> leaveTournament;
    std::function<void(int mode, int level)> startLevel;
    std::function<void()> resume;
    std::function<SetCounts()> setCounts;

    // The set of that number, or null.
    ClosedTheme* SetOf(int id) const;
    // Counts the solved game for the set being played.
    void GameForThemeComplete();
    // Plays the next game of the set just played.
    void Nextlevel();
    // Games completed in the set being played (0 outside a set's game).
    int CompletedGamesOfPlayingSet() const;

    ~ThemeManager() override;
    void Awake() override;
    void Start() override;

private:
    bool IsValid(int theme) const { return theme >= 0 && theme < static_cast<int>(themes.size()); }
    engine::ScopedReset afterWipe_;
};
