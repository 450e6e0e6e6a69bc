#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/StateRegistry.h"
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

    // Themed level sets: -1 outside a set's game, else the set's number.
    static inline int isGameForTheme = -1;
    // Counts the solved game for the set being played; filled in with the themed sets.
    void GameForThemeComplete() {}
    // Games completed in the set being played; filled in with the themed sets.
    int CompletedGamesOfPlayingSet() const { return 0; }

    ~ThemeManager() override;
    void Awake() override;
    void Start() override;

private:
    bool IsValid(int theme) const { return theme >= 0 && theme < static_cast<int>(themes.size()); }
    engine::ScopedReset afterWipe_;
};
