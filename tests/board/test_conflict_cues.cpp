// Conflicts that read without colour: contrasts of every theme, the mark under a wrong digit and
// the ring round the selection, which a conflict's colour no longer hides.
#include "board/BoardTestSupport.h"

using namespace boardtest;

namespace {

double Best(const engine::Color& a, const engine::Color& b, const engine::Color& on) {
    return std::max(ContrastRatio(a, on), ContrastRatio(b, on));
}

}  // namespace

TEST(ConflictContrast, EveryThemeSetsTheConflictApartByLightness) {
    struct Pair {
        const char* what;
        engine::Color Theme::*a;
        engine::Color Theme::*b;
        double floor;
    } pairs[] = {
        // The conflict background against its neighbours on the board.
        {"conflict/highlight", &Theme::boxWithWorngNum, &Theme::boxHighlight, 3},
        {"conflict/plain", &Theme::boxWithWorngNum, &Theme::boxNormalColor, 3},
        // A wrong digit is no longer told from a player digit by hue alone.
        {"wrong digit/player digit", &Theme::wroungNumColor, &Theme::rightNumColor, 3},
        // Digits on the conflict background (large text).
        {"wrong digit/conflict", &Theme::wroungNumColor, &Theme::boxWithWorngNum, 3},
        {"given/conflict", &Theme::defultNumColor, &Theme::boxWithWorngNum, 3},
    };
    const auto& themes = BuiltInThemes();
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const Theme& t = themes[i];
        for (const Pair& p : pairs)
            EXPECT_GE(ContrastRatio(t.*p.a, t.*p.b), p.floor) << BuiltInThemeNames()[i] << " " << p.what;
        // The selection ring is dark over light and light over dark: one of its two tones stands
        // out from every background a selected cell can have.
        for (auto back : {&Theme::boxNormalColor, &Theme::boxSelectedColor, &Theme::boxHighlight, &Theme::boxWithWorngNum})
            EXPECT_GE(Best(t.darkColor, t.lightColor, t.*back), 3) << BuiltInThemeNames()[i] << " ring";
    }
}

class ConflictCues : public Game {};

TEST_F(ConflictCues, AWrongDigitIsMarkedAndTheSelectionRingShowsOverTheConflict) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    const int cell = FirstOpenCell();
    TapCell(cell);
    TapDigit(ConflictingDigit(cell));
    Block* wrong = Cell(cell);
    ASSERT_TRUE(wrong->IsWoungInput());
    const Theme& theme = ThemeManager::CurrentTheme();
    // The conflict keeps its specified colour on the selected cell; the ring shows it selected.
    EXPECT_EQ(wrong->bg->GetImage()->GetColor(), theme.boxWithWorngNum);
    EXPECT_TRUE(wrong->selectionRing->ActiveInHierarchy());
    EXPECT_EQ(wrong->selectionRing->GetImage()->GetColor(), theme.darkColor);
    EXPECT_TRUE(wrong->wrongMark->ActiveInHierarchy());
    EXPECT_EQ(wrong->wrongMark->GetImage()->GetColor(), theme.wroungNumColor);
    // The given it repeats is in conflict too, but a given is no wrong entry: no mark.
    int marked = 0, rings = 0;
    for (Block* b : sm->blocks) {
        marked += b->wrongMark->ActiveInHierarchy();
        rings += b->selectionRing->ActiveInHierarchy();
    }
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(rings, 1);

    // The ring follows the selection; the mark stays with the digit.
    TapCell(FirstOpenCell());
    EXPECT_FALSE(wrong->selectionRing->ActiveInHierarchy());
    EXPECT_TRUE(wrong->wrongMark->ActiveInHierarchy());
    // Without conflict colouring there is no wrong digit to mark.
    GameManager::SetHighlightDuplicate(false);
    sm->UpdateAllBlockUI(false);
    EXPECT_FALSE(wrong->wrongMark->ActiveInHierarchy());
    EXPECT_EQ(wrong->lbl->GetText()->GetColor(), theme.rightNumColor);
    // A tap on the ring's cell still reaches the cell beneath it.
    GameManager::SetHighlightDuplicate(true);
    TapCell(cell);
    EXPECT_TRUE(wrong->selected);
    TapCell(FirstOpenCell());
    TapCell(cell);
    EXPECT_TRUE(wrong->selected);
}
