// Screens placed by columns: a part that grows pushes the ones after it instead of overlapping them.
#include <functional>
#include <vector>

#include "MenuTestSupport.h"
#include "progression/Packs.h"
#include "themes/ThemeManager.h"

using namespace menutest;

namespace {

// Each node under the one before it, all of them on the canvas and centred on one line across it.
void ExpectStacked(const std::vector<engine::Node*>& nodes, float centre = engine::kCanvasWidth / 2) {
    float bottom = 0;
    for (engine::Node* n : nodes) {
        SCOPED_TRACE(n->Name());
        engine::Rect r = n->WorldRect();
        EXPECT_GE(r.y, bottom);
        EXPECT_FLOAT_EQ(r.x + r.w / 2, centre);
        bottom = r.y + r.h;
    }
    EXPECT_LE(bottom, engine::kCanvasHeight);
}

bool Inside(engine::Rect a, engine::Rect b) {
    constexpr float e = 0.01f;
    return a.x >= b.x - e && a.y >= b.y - e && a.x + a.w <= b.x + b.w + e && a.y + a.h <= b.y + b.h + e;
}

const char* const kBands[] = {"TopBar", "Progress", "Board", "Tools", "NumberStrip", "StartHintPanel"};

}  // namespace

class Layout : public Menus {
protected:
    // A part of the play screen (another screen has a node called Progress too).
    engine::Node* Part(const char* name) { return Find("PlayScreen")->Find(name); }
};

TEST_F(Layout, APlayScreenBandThatGrowsPushesTheBandsBelowIt) {
    MarkFirstRunDone();
    Start();
    StartGame(0);
    engine::Node* screen = Find("PlayScreen");
    std::vector<engine::Node*> bands;
    for (const char* name : kBands) {
        bands.push_back(screen->Find(name));
        ASSERT_NE(bands.back(), nullptr) << name;
    }
    ASSERT_TRUE(Shown("StartHintPanel"));
    ExpectStacked(bands);

    // The start hint closed: while hidden it keeps its place under the strip and moves with it.
    Press("StartHintPanel");
    ASSERT_FALSE(Shown("StartHintPanel"));
    engine::Node* tools = screen->Find("Tools");
    float stripTop = Find("NumberStrip")->WorldRect().y;
    float hintTop = Find("StartHintPanel")->WorldRect().y;
    tools->SetSize({tools->Size().x, tools->Size().y - 40});
    Frame();
    EXPECT_FLOAT_EQ(Find("NumberStrip")->WorldRect().y, stripTop - 40);
    EXPECT_FLOAT_EQ(Find("StartHintPanel")->WorldRect().y, hintTop - 40);
    ExpectStacked(bands);
}

TEST_F(Layout, TheLevelCardFollowsTheResultCardOfTheCompletionDialogWhateverItsHeight) {
    MarkFirstRunDone();
    Start();
    StartGame(0);
    sm->gameCompletedDailog->SetActive(true);
    Frame();
    engine::Node* card = Find("GameCompleted/Card");
    engine::Node* level = Find("GameCompleted/LevelCard");
    ASSERT_NE(level, nullptr);
    ExpectStacked({card, level});
    float gap = level->WorldRect().y - (card->WorldRect().y + card->WorldRect().h);

    // The result card grows by a row: the level card moves down by as much, and stays apart.
    card->SetSize({card->Size().x, card->Size().y + 100});
    Frame();
    ExpectStacked({card, level});
    EXPECT_FLOAT_EQ(level->WorldRect().y - (card->WorldRect().y + card->WorldRect().h), gap);
}

TEST_F(Layout, AWideWindowPutsTheBoardAtTheLeftAsHighAsItCanBeAndTheRestBesideIt) {
    MarkFirstRunDone();
    Start();
    StartGame(0);
    ASSERT_TRUE(Shown("StartHintPanel"));
    const float portraitCell = Cell(0)->node()->Size().x;
    const float portraitDigits = Cell(0)->lbl->GetText()->FontSize();
    struct Case {
        int width, height;
        bool landscape;
        float boardShare;  // of the canvas's height, at least
    };
    const Case cases[] = {
        {1280, 800, true, 0.93f},   // 16:10: as high as the window, less its margins
        {1920, 1080, true, 0.93f},  // 16:9
        {1024, 768, true, 0.6f},    // 4:3: the side column needs its width, the board takes the rest
        // Hardly wider than tall: beside a column the board would be smaller than in the portrait one.
        {1100, 1000, false, 0},
        {800, 1000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ResizeWindow(c.width, c.height);
        const engine::Rect canvas = engine->Canvas();
        engine::Rect board = Part("Board")->WorldRect();
        ASSERT_TRUE(Inside(board, canvas));
        EXPECT_FLOAT_EQ(board.w, board.h);
        std::vector<engine::Node*> bands;
        for (const char* name : kBands) bands.push_back(Part(name));
        if (!c.landscape) {
            ExpectStacked(bands, canvas.x + canvas.w / 2);
            EXPECT_EQ(Cell(0)->node()->Size().x, portraitCell);
            continue;
        }
        EXPECT_GE(board.h, c.boardShare * canvas.h);
        // The header, the progress and the hints' band down from the top, the tools and the
        // strip up from the bottom, all on one line beside the board.
        std::vector<engine::Node*> side;
        for (const char* name : {"TopBar", "Progress", "StartHintPanel", "Tools", "NumberStrip"}) side.push_back(Part(name));
        const engine::Rect bar = Part("TopBar")->WorldRect();
        ExpectStacked(side, bar.x + bar.w / 2);
        for (engine::Node* n : side) {
            SCOPED_TRACE(n->Name());
            engine::Rect r = n->WorldRect();
            EXPECT_GE(r.x, board.x + board.w) << "beside the board, not over it";
            EXPECT_TRUE(Inside(r, canvas));
        }
        EXPECT_NEAR(Part("TopBar")->WorldRect().y, board.y, 5) << "the header level with the board's top";
        engine::Rect strip = Part("NumberStrip")->WorldRect();
        EXPECT_NEAR(strip.y + strip.h, board.y + board.h, 5) << "the strip level with the board's bottom";
        // Every cell on the board, its digit grown with it.
        const float cell = Cell(0)->node()->Size().x;
        EXPECT_GT(cell, portraitCell);
        for (int i = 0; i < 81; ++i) ASSERT_TRUE(Inside(Cell(i)->node()->WorldRect(), board)) << i;
        EXPECT_FLOAT_EQ(Cell(0)->lbl->GetText()->FontSize(), portraitDigits * cell / portraitCell);
    }
}

TEST_F(Layout, TurningTheWindowKeepsTheSelectionTheNotesModeAndTheClockAndComesBackToThePortraitPlaces) {
    MarkFirstRunDone();
    Start();
    StartGame(0);
    std::vector<engine::Rect> portrait;
    for (const char* name : kBands) portrait.push_back(Part(name)->WorldRect());
    for (int i : {0, 40, 80}) portrait.push_back(Cell(i)->node()->WorldRect());

    const int open = FirstOpenCell();
    TapCell(open);
    TapNode("Tools/Pencil");
    ASSERT_TRUE(sm->PencilOn);
    engine->RunFor(3);
    const float before = GameManager::GameTime();
    ASSERT_GE(before, 2.0f);

    ResizeWindow(1280, 800);
    ASSERT_GT(Part("Board")->WorldRect().h, 1500) << "the landscape arrangement";
    EXPECT_EQ(sm->CurrentSelectedIndex(), open);
    EXPECT_TRUE(sm->PencilOn);
    EXPECT_GE(GameManager::GameTime(), before);
    engine->RunFor(2);
    EXPECT_NEAR(GameManager::GameTime(), before + 2, 1.01) << "the clock runs on";
    // The board takes input where it is now drawn: a digit from the strip is a note of the cell.
    const int digit = Cell(open)->andNum;
    TapDigit(digit);
    EXPECT_TRUE(Cell(open)->notes[digit - 1]);
    TapCell(open);
    EXPECT_EQ(sm->CurrentSelectedIndex(), open);

    ResizeWindow(1080, 1920);
    EXPECT_EQ(sm->CurrentSelectedIndex(), open);
    EXPECT_TRUE(sm->PencilOn);
    EXPECT_TRUE(Cell(open)->notes[digit - 1]);
    std::vector<engine::Rect> back;
    for (const char* name : kBands) back.push_back(Part(name)->WorldRect());
    for (int i : {0, 40, 80}) back.push_back(Cell(i)->node()->WorldRect());
    ASSERT_EQ(back.size(), portrait.size());
    for (std::size_t k = 0; k < back.size(); ++k) EXPECT_EQ(back[k], portrait[k]) << k;
}

TEST_F(Layout, InAWideWindowTheScreensAndPanelsOverTheBoardCoverItBesideTheirColumnInTheirOwnColour) {
    MarkFirstRunDone();
    Start();
    ResizeWindow(1280, 800);
    StartGame(0);
    // The board's last row lies left of the column the menus are laid out in, level with the tab bar.
    const engine::Vec2 beside = CellCentre(72);
    ASSERT_LT(beside.x, 0);
    ASSERT_GT(beside.y, engine::kCanvasHeight - 180);
    struct Case {
        const char* screen;
        std::function<void()> open, close;
        engine::Color colour;  // of what covers the board there
    };
    const kit::Palette pal = kit::Colors();
    const Case cases[] = {
        {"MenuDialog", [&] { menu->PauseGame(); }, [&] { menu->ResumeGame(); }, pal.card},  // its tab bar runs across
        {"PauseDialog", [&] { menu->JustPauseGame(); }, [&] { menu->ResumeGame(); }, pal.scrim},
        {"NewGamePanel", [&] { menu->OpenNewMenu(); }, [&] { menu->CloseNewMenu(); }, pal.scrim},
        {"SettingsPanel", [&] { Navigation::Instance->OpenSettings(); }, [&] { Navigation::Instance->CloseSettings(); }, pal.page},
        // A pack's page over the collections tab covers the tab bar's strip too.
        {"PackView",
         [&] {
             menu->PauseGame();
             Navigation::Instance->OpenMenu(1);
             Packs::instance->ShowPack(0);
         },
         [&] {
             Packs::instance->ClosePack();
             menu->ResumeGame();
         },
         pal.page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        c.open();
        Frame();
        ASSERT_TRUE(Shown(c.screen));
        engine::Node* hit = engine->HitTest(beside);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->GetImage() ? hit->GetImage()->GetColor() : engine::Color::Clear(), c.colour);
        engine::Node* n = hit;
        while (n && n != Find(c.screen)) n = n->Parent();
        EXPECT_NE(n, nullptr) << "a tap there reaches " << hit->Name() << ", not the screen in front";
        c.close();
        Frame();
    }
    // The page's colour beside the column follows the theme.
    Navigation::Instance->OpenSettings();
    ThemeManager::intance->ChangeTheme(1);
    Frame();
    EXPECT_EQ(engine->HitTest(beside)->GetImage()->GetColor(), BuiltInThemes()[1].backgroundMain);
}
