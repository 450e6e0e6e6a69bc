// What the board looks like: colours by priority, digit buttons, progress, pause, themes.
#include <set>

#include "BoardTestSupport.h"
#include "platform/Log.h"

using namespace boardtest;

namespace {
engine::Color Bg(Block* b) { return b->bg->GetImage()->GetColor(); }
engine::Color Digit(Block* b) { return b->lbl->GetText()->GetColor(); }
}  // namespace

class Display : public Game {
protected:
    // An empty board of open cells to draw test patterns on.
    void Blank() {
        for (Block* b : sm->blocks) {
            b->num = 0;
            b->canEdit = true;
            b->notes = {};
            b->selected = false;
        }
    }
    const Theme& T() { return ThemeManager::CurrentTheme(); }
};

TEST_F(Display, SelectingADigitHighlightsPeersAndEqualDigits) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    Blank();
    // 7s at cells that are not peers of 40 and not of each other; a 3 elsewhere.
    for (int i : {0, 14, 60}) Cell(i)->num = 7;
    Cell(80)->num = 3;
    Cell(40)->num = 7;
    sm->OnBlockClick(Cell(40));
    std::set<int> peers;
    for (auto* list : {&Cell(40)->rowList, &Cell(40)->colList, &Cell(40)->boxList})
        for (Block* p : *list) peers.insert(sm->IndexOf(p));
    for (int i = 0; i < 81; ++i) {
        engine::Color want = T().boxNormalColor;
        if (i == 40) want = T().boxSelectedColor;
        else if (Cell(i)->num == 7) want = Block::SameDigitColor(T());
        else if (peers.count(i)) want = T().boxHighlight;
        EXPECT_EQ(Bg(Cell(i)), want) << "cell " << i;
        // The other 7s also stand out by a heavier digit.
        EXPECT_EQ(Cell(i)->lbl->GetText()->Bold(), i != 40 && Cell(i)->num == 7) << "cell " << i;
    }
    // The same digit is told apart from the peers' highlight and from the selection in every theme.
    for (int theme = 0; theme < static_cast<int>(ThemeManager::intance->themes.size()); ++theme) {
        const Theme& t = ThemeManager::intance->themes[theme];
        engine::Color same = Block::SameDigitColor(t);
        EXPECT_NE(same, t.boxHighlight) << "theme " << theme;
        EXPECT_NE(same, t.boxSelectedColor) << "theme " << theme;
        EXPECT_NE(same, t.boxNormalColor) << "theme " << theme;
    }

    // An empty selection highlights only its peers.
    sm->OnBlockClick(Cell(41));
    EXPECT_EQ(Bg(Cell(0)), T().boxNormalColor);
    EXPECT_EQ(Bg(Cell(40)), T().boxHighlight);
    EXPECT_EQ(Bg(Cell(41)), T().boxSelectedColor);

    // With the identical-digit switch off only the peers light up.
    GameManager::SetHighlightIdenticalNumbers(false);
    sm->OnBlockClick(Cell(40));
    EXPECT_EQ(Bg(Cell(0)), T().boxNormalColor);
    EXPECT_EQ(Bg(Cell(41)), T().boxHighlight);
}

TEST_F(Display, ConflictsOutrankSelectionAndKeepGivenDigitColour) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    struct Case {
        bool highlightDuplicate;
        int select;
        engine::Color givenBg, playerBg, givenDigit, playerDigit;
    };
    const Theme& t = T();
    Case cases[] = {
        {true, 80, t.boxWithWorngNum, t.boxWithWorngNum, t.defultNumColor, t.wroungNumColor},
        {true, 31, t.boxWithWorngNum, t.boxWithWorngNum, t.defultNumColor, t.wroungNumColor},  // selected
        {false, 80, t.boxNormalColor, t.boxNormalColor, t.defultNumColor, t.rightNumColor},
    };
    for (auto& c : cases) {
        Blank();
        Cell(4)->num = 4;
        Cell(4)->canEdit = false;
        Cell(31)->num = 4;  // same column, a player cell
        GameManager::SetHighlightDuplicate(c.highlightDuplicate);
        sm->OnBlockClick(Cell(c.select));
        if (c.select == 80) {
            EXPECT_EQ(Bg(Cell(4)), c.givenBg);
            EXPECT_EQ(Bg(Cell(31)), c.playerBg);
        } else {
            EXPECT_EQ(Bg(Cell(31)), c.playerBg) << "selected and in conflict";
        }
        EXPECT_EQ(Digit(Cell(4)), c.givenDigit);
        EXPECT_EQ(Digit(Cell(31)), c.playerDigit);
        EXPECT_EQ(Cell(31)->lbl->GetText()->Value(), "4");
    }
}

TEST_F(Display, EmptyCellsShowTheirNotesInTheNoteColour) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    Blank();
    Cell(20)->notes[0] = Cell(20)->notes[8] = true;
    sm->UpdateAllBlockUI(false);
    EXPECT_TRUE(Cell(20)->notesGrid->ActiveSelf());
    EXPECT_EQ(Cell(20)->lbl->GetText()->Value(), "");
    EXPECT_EQ(Cell(20)->noteLabels[0]->GetText()->Value(), "1");
    EXPECT_EQ(Cell(20)->noteLabels[4]->GetText()->Value(), "");
    EXPECT_EQ(Cell(20)->noteLabels[8]->GetText()->Value(), "9");
    EXPECT_EQ(Cell(20)->noteLabels[8]->GetText()->GetColor(), T().hintNumColor);
    Cell(20)->num = 5;
    sm->UpdateAllBlockUI(false);
    EXPECT_FALSE(Cell(20)->notesGrid->ActiveSelf());
    // Three rows of three that fill the cell inside the selection ring, so the ring of a
    // selected cell covers none of them.
    sm->OnBlockClick(Cell(21));
    engine->Step(1 / 60.f);
    engine::Node* ring = Cell(21)->selectionRing;
    ASSERT_TRUE(ring->ActiveInHierarchy());
    float band = ring->GetImage()->Outline() + ring->Child(0)->GetImage()->Outline();
    engine::Rect cell = Cell(21)->node()->WorldRect();
    engine::Rect first = Cell(21)->noteLabels[0]->WorldRect();
    engine::Rect last = Cell(21)->noteLabels[8]->WorldRect();
    EXPECT_NEAR(first.x, cell.x + band, 0.5);
    EXPECT_NEAR(first.y, cell.y + band, 0.5);
    EXPECT_NEAR(last.x + last.w, cell.x + cell.w - band, 0.5);
    EXPECT_NEAR(last.y + last.h, cell.y + cell.h - band, 0.5);
}

TEST_F(Display, DigitButtonsDisappearOnceADigitIsOnTheBoardNineTimes) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    Blank();
    // Eight 2s, then the ninth through the strip.
    std::vector<int> twos;
    for (int r = 0; r < 9; ++r) twos.push_back(r * 9 + (r * 3 + r / 3) % 9);
    for (int k = 0; k < 8; ++k) Cell(twos[k])->num = 2;
    LayOut();
    int ninth = twos[8];
    TapCell(ninth);
    EXPECT_TRUE(sm->_numberButtons[1]->ActiveSelf());
    TapDigit(2);
    EXPECT_EQ(Cell(ninth)->num, 2);
    EXPECT_FALSE(sm->_numberButtons[1]->ActiveSelf());
    EXPECT_FALSE(sm->_numberButtons[1]->Parent()->GetButton()->Interactable());
    EXPECT_TRUE(sm->_numberButtons[0]->ActiveSelf());

    // Selecting a given does not touch the buttons; erasing one 2 with a player cell selected
    // brings the digit back.
    Cell(0)->canEdit = false;
    sm->OnBlockClick(Cell(0));
    EXPECT_FALSE(sm->_numberButtons[1]->ActiveSelf());
    TapCell(ninth);
    TapNode("Tools/Eraser");
    EXPECT_TRUE(sm->_numberButtons[1]->ActiveSelf());
    EXPECT_TRUE(sm->_numberButtons[1]->Parent()->GetButton()->Interactable());

    // A new level shows all nine again.
    sm->OnBlockClick(Cell(ninth));
    Cell(ninth)->num = 2;
    sm->UpdateAllBlockUI(false);
    EXPECT_FALSE(sm->_numberButtons[1]->ActiveSelf());
    StartGame(0);
    for (auto* d : sm->_numberButtons) EXPECT_TRUE(d->ActiveSelf());
}

TEST_F(Display, ProgressBarShowsTheShareOfOpenCellsFilled) {
    MarkFirstRunDone();
    Boot();
    struct Case {
        int start, total;
        float fill;
    } cases[] = {{36, 36, 0.f}, {36, 45, 0.2f}, {30, 81, 1.f}, {30, 30, 0.f}, {81, 81, 1.f}};
    for (auto& c : cases) {
        SudokuManager::startLevelNumbers = c.start;
        SudokuManager::totalNumbers = c.total;
        sm->UpdateProgressUI();
        EXPECT_NEAR(sm->_progressImage->GetImage()->FillAmount(), c.fill, 1e-6) << c.start << " " << c.total;
    }
}

TEST_F(Display, PauseCoversEveryCellAndResumeUncoversThem) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    TapNode("TopBar/PauseButton");
    EXPECT_TRUE(GameManager::IsGamePause());
    for (Block* b : sm->blocks) {
        ASSERT_TRUE(b->upperBg->ActiveSelf());
        ASSERT_EQ(b->upperBg->GetImage()->GetColor(), engine::Color::White());
    }
    engine->RunFor(1.0);
    for (Block* b : sm->blocks) ASSERT_TRUE(b->upperBg->ActiveSelf());
    TapNode("MenuDialog/HomeTab/Continue");
    EXPECT_FALSE(GameManager::IsGamePause());
    for (Block* b : sm->blocks) ASSERT_FALSE(b->upperBg->ActiveSelf());
}

TEST_F(Display, PausingDuringTheNewGameFlashKeepsThePause) {
    MarkFirstRunDone();
    Boot();
    MainMenu::intance->StartGame(0);
    engine->RunFor(0.1);
    MainMenu::intance->PauseGame();
    engine->RunFor(1.0);
    EXPECT_TRUE(GameManager::IsGamePause());
    for (Block* b : sm->blocks) ASSERT_TRUE(b->upperBg->ActiveSelf());
}

TEST_F(Display, NewGameFlashRunsRowByRowAndHoldsTheClock) {
    MarkFirstRunDone();
    Boot();
    GameManager::SetIsGamePause(false);
    sm->LoadNewGame(0, -1);
    EXPECT_TRUE(GameManager::IsGamePause());
    EXPECT_TRUE(Cell(0)->upperBg->ActiveSelf());
    EXPECT_EQ(Cell(0)->upperBg->GetImage()->GetColor(), ThemeManager::CurrentTheme().rightNumColor);
    EXPECT_FALSE(Cell(80)->upperBg->ActiveSelf());
    engine->RunFor(0.25);
    EXPECT_TRUE(Cell(40)->upperBg->ActiveSelf());
    EXPECT_FALSE(Cell(80)->upperBg->ActiveSelf());
    engine->RunFor(0.3);
    EXPECT_FALSE(GameManager::IsGamePause());
    EXPECT_TRUE(Cell(80)->upperBg->ActiveSelf());
    engine->RunFor(0.6);
    for (Block* b : sm->blocks) ASSERT_FALSE(b->upperBg->ActiveSelf());

    // Started from the menu, play resumes at once and the flash still runs over the rows.
    MainMenu::intance->StartGame(0);
    EXPECT_FALSE(GameManager::IsGamePause());
    EXPECT_TRUE(Cell(0)->upperBg->ActiveSelf());
    engine->RunFor(0.3);
    EXPECT_TRUE(Cell(60)->upperBg->ActiveSelf());
}

TEST_F(Display, DifficultyIconsColourUpToTheDifficulty) {
    MarkFirstRunDone();
    Boot();
    for (int mode = 0; mode < 4; ++mode) {
        GameManager::SetGameMode(mode);
        sm->ChangeDiffIcon();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(sm->_difficultImages[k]->GetImage()->GetColor(), k <= mode ? sm->_diffColor : sm->_noneColor)
                << mode << " " << k;
    }
}

TEST_F(Display, PencilIconAndInfiniteHintBadge) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    EXPECT_EQ(sm->hintCount->GetText()->Value(), "\xE2\x88\x9E");
    EXPECT_EQ(sm->pencilImage->GetImage()->GetColor(), T().darkColor);
    TapNode("Tools/Pencil");
    EXPECT_TRUE(sm->PencilOn);
    EXPECT_EQ(sm->pencilImage->GetImage()->GetColor(), T().accentColor);
    EXPECT_EQ(sm->pencilBadge->GetText()->Value(), "ON");
    TapNode("Tools/Pencil");
    EXPECT_EQ(sm->pencilImage->GetImage()->GetColor(), T().darkColor);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"pencil_on", "pencil_off"}));
    EXPECT_EQ(sm->hintCount->GetText()->Value(), "\xE2\x88\x9E");
}

TEST_F(Display, BoardStaysSquare) {
    MarkFirstRunDone();
    Boot();
    sm->rt->SetSize({900, 1200});
    engine->Step(1 / 60.f);
    EXPECT_EQ(sm->rt->Size().y, 900);
}

// Themes.

TEST(ThemeColours, DigitsAndNotesReadWellOnEveryBackgroundTheyMeet) {
    // Which digit colour can stand on which background, by the display rules: a given on any of
    // the four; a player digit without conflict on all but the conflict colour; a conflicting
    // player digit (its colour is used only with conflict colouring on) on the conflict colour;
    // notes only in empty cells, which are never in conflict.
    struct Pair {
        const char* what;
        engine::Color Theme::*text;
        engine::Color Theme::*back;
    } pairs[] = {
        {"given/normal", &Theme::defultNumColor, &Theme::boxNormalColor},
        {"given/selected", &Theme::defultNumColor, &Theme::boxSelectedColor},
        {"given/highlight", &Theme::defultNumColor, &Theme::boxHighlight},
        {"given/conflict", &Theme::defultNumColor, &Theme::boxWithWorngNum},
        {"player/normal", &Theme::rightNumColor, &Theme::boxNormalColor},
        {"player/selected", &Theme::rightNumColor, &Theme::boxSelectedColor},
        {"player/highlight", &Theme::rightNumColor, &Theme::boxHighlight},
        {"wrong/conflict", &Theme::wroungNumColor, &Theme::boxWithWorngNum},
        {"note/normal", &Theme::hintNumColor, &Theme::boxNormalColor},
        {"note/selected", &Theme::hintNumColor, &Theme::boxSelectedColor},
        {"note/highlight", &Theme::hintNumColor, &Theme::boxHighlight},
        // The rest of the screen: texts on the page and panels, captions on accent buttons.
        {"text/page", &Theme::darkColor, &Theme::backgroundMain},
        {"text/panel", &Theme::darkColor, &Theme::lightColor},
        {"text/secondary", &Theme::darkColor, &Theme::moreBackgroundColor},
        {"caption/accent", &Theme::lightColor, &Theme::accentColor},
        {"strip digit/page", &Theme::accentColor, &Theme::backgroundMain},
    };
    const auto& themes = BuiltInThemes();
    ASSERT_GE(themes.size(), 5u);
    ASSERT_EQ(BuiltInThemeNames().size(), themes.size());
    // The conflict background must stand 3:1 from a plain and a highlighted cell (see
    // test_conflict_cues.cpp), which leaves no colour that also gives a dark given 4.5:1. The
    // board's digits are large text (two thirds of a cell), for which 3:1 is the readable floor.
    auto floor = [](const Pair& p) { return p.back == &Theme::boxWithWorngNum ? 3.0 : 4.5; };
    for (std::size_t i = 0; i < themes.size(); ++i)
        for (auto& p : pairs)
            EXPECT_GE(ContrastRatio(themes[i].*p.text, themes[i].*p.back), floor(p))
                << BuiltInThemeNames()[i] << " " << p.what;
    // The ratio itself: black on white is 21, a colour on itself 1.
    EXPECT_NEAR(ContrastRatio(engine::Color{0, 0, 0, 1}, engine::Color::White()), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(themes[0].accentColor, themes[0].accentColor), 1.0, 1e-9);
    // One theme is dark: its page is darker than its text.
    bool anyDark = false;
    for (auto& t : themes) anyDark |= ContrastRatio(t.backgroundMain, engine::Color{0, 0, 0, 1}) < 2;
    EXPECT_TRUE(anyDark);
}

TEST_F(Display, EveryDrawnCellIsReadableInEveryTheme) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    // Notes, a conflict with a given, a selection and highlights all at once.
    int open = FirstOpenCell();
    TapCell(open);
    TapDigit(ConflictingDigit(open));
    int other = FirstOpenCell();
    TapCell(other);
    TapNode("Tools/Pencil");
    TapDigit(1);
    TapDigit(5);
    TapNode("Tools/Pencil");
    for (int theme = 0; theme < static_cast<int>(ThemeManager::intance->themes.size()); ++theme) {
        ThemeManager::intance->ChangeTheme(theme);
        sm->UpdateAllBlockUI(false);
        for (Block* b : sm->blocks) {
            engine::Color back = Bg(b);
            if (b->num != 0) {
                // Large digits on the conflict colour read at 3:1 (see the theme colours' test).
                double floor = back == ThemeManager::intance->themes[theme].boxWithWorngNum ? 3.0 : 4.5;
                ASSERT_GE(ContrastRatio(Digit(b), back), floor) << "theme " << theme << " cell " << sm->IndexOf(b);
            } else {
                for (auto* note : b->noteLabels)
                    ASSERT_GE(ContrastRatio(note->GetText()->GetColor(), back), 4.5) << "theme " << theme;
            }
        }
    }
}

TEST_F(Display, StoredThemeIsInForceFromTheStart) {
    struct Case {
        int stored, current;
    } cases[] = {{0, 0}, {2, 2}, {42, 0}, {-1, 0}};
    for (auto& c : cases) {
        FreshStore();
        MarkFirstRunDone();
        engine::KeyValueStore::Current().SetInt("currentTheme", c.stored);
        Boot();
        auto* tm = ThemeManager::intance;
        EXPECT_EQ(ThemeManager::currentTheme, c.current) << c.stored;
        const Theme& t = tm->themes[c.current];
        EXPECT_EQ(engine->Root().Find("PlayScreen")->GetImage()->GetColor(), t.backgroundMain);
        EXPECT_EQ(engine->Root().Find("Board")->GetImage()->GetColor(), t.backgroundSquares);
        for (std::size_t i = 0; i < tm->selectedTexts.size(); ++i) {
            EXPECT_EQ(tm->selectedTexts[i].Get()->ActiveSelf(), static_cast<int>(i) == c.current);
            EXPECT_EQ(tm->backgrounds[i].Get()->GetImage()->GetColor(),
                      static_cast<int>(i) == c.current ? t.accentColor : engine::Color::White());
        }
        // A stored number outside the list is left for a later version to understand.
        EXPECT_EQ(engine::KeyValueStore::Current().GetInt("currentTheme", 0), c.stored);
    }
}

TEST_F(Display, ChangingThemeRecoloursTheListsAndMovesTheMark) {
    MarkFirstRunDone();
    engine::KeyValueStore::Current().SetInt("currentTheme", 1);
    Boot();
    StartGame(0);
    auto* tm = ThemeManager::intance;
    engine::Node* page = engine->Root().Find("PlayScreen");
    engine::Color pageBefore = page->GetImage()->GetColor();
    engine::Color cellBefore = Bg(Cell(0));

    // The current theme again: nothing recoloured, the item stays marked.
    page->GetImage()->SetColor(engine::Color{0, 0, 0, 1});
    tm->ChangeTheme(1);
    EXPECT_EQ(page->GetImage()->GetColor(), (engine::Color{0, 0, 0, 1}));
    EXPECT_TRUE(tm->selectedTexts[1].Get()->ActiveSelf());
    page->GetImage()->SetColor(pageBefore);

    // Theme 3 from theme 1.
    tm->ChangeTheme(3);
    EXPECT_EQ(engine::KeyValueStore::Current().GetInt("currentTheme", 0), 3);
    EXPECT_EQ(ThemeManager::currentTheme, 3);
    EXPECT_FALSE(tm->selectedTexts[1].Get()->ActiveSelf());
    EXPECT_EQ(tm->backgrounds[1].Get()->GetImage()->GetColor(), engine::Color::White());
    EXPECT_TRUE(tm->selectedTexts[3].Get()->ActiveSelf());
    EXPECT_EQ(tm->backgrounds[3].Get()->GetImage()->GetColor(), tm->themes[3].accentColor);
    EXPECT_EQ(page->GetImage()->GetColor(), tm->themes[3].backgroundMain);
    // Cells and the tool badges change only at their next redraw.
    EXPECT_EQ(Bg(Cell(0)), cellBefore);
    sm->UpdateUI();
    EXPECT_EQ(sm->hintCount->GetText()->GetColor(), tm->themes[3].lightColor);
    EXPECT_EQ(sm->pencilImage->GetImage()->GetColor(), tm->themes[3].darkColor);
    sm->UpdateAllBlockUI(false);
    EXPECT_EQ(Bg(Cell(0)), tm->themes[3].boxNormalColor);

    // Elements that are gone are skipped.
    engine::Node::Destroy(engine->Root().Find("StartHintPanel"));
    engine->Step(1 / 60.f);
    tm->ChangeTheme(0);
    EXPECT_EQ(page->GetImage()->GetColor(), tm->themes[0].backgroundMain);
    // An unknown theme number changes nothing.
    tm->ChangeTheme(99);
    EXPECT_EQ(ThemeManager::currentTheme, 0);
}
