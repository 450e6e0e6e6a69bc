#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

// The fourteen colours of a colour theme, in slot order.
struct Theme {
    engine::Color darkColor;
    engine::Color lightColor;
    engine::Color defultNumColor;
    engine::Color rightNumColor;
    engine::Color wroungNumColor;
    engine::Color hintNumColor;
    engine::Color boxNormalColor;
    engine::Color boxSelectedColor;
    engine::Color boxHighlight;
    engine::Color boxWithWorngNum;
    engine::Color backgroundMain;
    engine::Color backgroundSquares;
    engine::Color accentColor;
    engine::Color moreBackgroundColor;
};

// The themes the game ships, theme 0 first (the one open from the start).
const std::vector<Theme>& BuiltInThemes();
// Their names on the theme screen, same order.
const std::vector<std::string>& BuiltInThemeNames();

// WCAG contrast ratio of two opaque colours, 1 to 21.
double ContrastRatio(const engine::Color& a, const engine::Color& b);
