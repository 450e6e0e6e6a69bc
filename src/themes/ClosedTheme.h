#pragma once

#include <array>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/StateRegistry.h"
#include "platform/Types.h"

namespace engine {
class Node;
}

// A locked colour theme's set of nine games of rising difficulty on the theme screen. Each won
// game paints a mark in the accent of the theme it opens; the ninth opens the theme.
class ClosedTheme : public engine::Behaviour {
public:
    static constexpr int kGames = 9;

    struct Setup {
        int idTheme = 1;
        std::array<int, kGames> levels{};
        std::array<engine::Node*, kGames> marks{};
        engine::Node* openedTheme = nullptr;
        engine::Node* progressText = nullptr;  // "3/9" beside the marks
    };
    explicit ClosedTheme(Setup setup);

    int _idTheme;
    // The level of each game within its difficulty's files.
    std::array<int, kGames> levels;
    // The difficulty of each game, built from the remote counts when the set starts.
    std::array<int, kGames> difficulty{};
    std::array<engine::Node*, kGames> comleteLevel;
    engine::Node* _openedTheme;

    // "completedLevel[<id>]": games of the set won so far. A stored value outside 0 to 9 reads as
    // the nearest end, so it can never index past the set.
    int completedLevel() const;
    void SetcompletedLevel(int v);

    void Play();
    void OpenTheme();

    // Easy for the first e games, then m Medium, h Hard, and Expert for whatever is left.
    static std::array<int, kGames> DifficultyOrder(long long e, long long m, long long h);

    void Awake() override;
    void Start() override;

private:
    void BuildOrder();
    void ShowProgress(int done);
    engine::Node* progressText_;
    bool ordered_ = false;
    engine::ScopedReset afterWipe_;
};

// The colours of a set's marks, done and to do, for the theme it opens.
engine::Color MarkDone(int idTheme);
engine::Color MarkToDo(int idTheme);

// The locked row of theme `idTheme` on the theme panel, beside `openedItem` (the theme's own
// item, shown in its place once the set is complete): the theme's colours, its name, the marks
// and the play control. The row joins `rows`.
ClosedTheme* BuildClosedTheme(engine::Node* rows, engine::Node* openedItem, int idTheme, float rowHeight);

// The completion dialog's line for a themed game, in place of the difficulty stars: the set's
// marks and its "(k/9)". Hidden after other games. Returns the line.
engine::Node* BuildThemeProgressLine(engine::Node* card, engine::Node* stars);
