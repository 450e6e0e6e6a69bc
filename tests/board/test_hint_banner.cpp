// Hints that teach: the banner names the technique that finds the digit from the board as it
// stands, and it closes with the board it speaks of.
#include <functional>
#include <vector>
#include <initializer_list>

#include "board/BoardTestSupport.h"
#include "board/HintBanner.h"
#include "logic/Explain.h"

using namespace boardtest;

namespace {

constexpr int RC(int row, int col) { return (row - 1) * 9 + col - 1; }

// Leaves `digit` in the unit only at `cells`.
void OnlyIn(logic::Position& p, int unit, int digit, std::initializer_list<int> cells) {
    for (uint8_t c : logic::kTables.units[unit])
        if (std::find(cells.begin(), cells.end(), c) == cells.end()) p.cand[c] &= static_cast<uint16_t>(~logic::BitOf(digit));
}

class HintBannerTest : public Game {
protected:
    void SetUp() override {
        Game::SetUp();
        MarkFirstRunDone();
        Boot();
        StartGame(0);  // Easy level 0
    }
    std::string Banner() {
        engine::Node* banner = engine->Root().Find("HintBanner");
        if (!banner || !banner->ActiveInHierarchy()) return "<closed>";
        return banner->Find("Text")->GetText()->Value();
    }
    void HintAt(int cell) {
        TapCell(cell);
        TapNode("Tools/Hint");
    }
};

}  // namespace

TEST_F(HintBannerTest, SaysWhichSingleFindsTheDigitOnTheBoardAsItStands) {
    // On Easy level 0 as it starts: r1c3 can take 2 or 5, but row 1 has no other place for 2;
    // r3c2 has 5 left alone; in column 6, 2 fits only r2c6.
    HintAt(RC(1, 3));
    EXPECT_EQ(Cell(RC(1, 3))->num, 2) << "the specified hint still fills the cell";
    EXPECT_EQ(Banner(), "Hidden single: 2 has only this place in row 1.");
    HintAt(RC(3, 2));
    EXPECT_EQ(Banner(), "Naked single: only 5 is left for this cell.");
    HintAt(RC(2, 6));
    EXPECT_EQ(Banner(), "Hidden single: 2 has only this place in column 6.");
    // The banner took the start hint's place.
    EXPECT_FALSE(engine->Root().Find("StartHintPanel")->ActiveInHierarchy());

    // With 5 placed in its box, r1c2 is down to 6: the board as it stands decides.
    engine::Localization::Current().SelectLocale("ru");
    HintAt(RC(1, 2));
    EXPECT_EQ(Banner(), "Одиночка: для этой клетки осталась только 6.");
    engine::Localization::Current().SelectLocale("en");

    // A hint that changes nothing says nothing new; a tap closes the banner.
    HintAt(RC(1, 2));
    EXPECT_EQ(Banner(), "Одиночка: для этой клетки осталась только 6.");
    TapNode("HintBanner");
    EXPECT_EQ(Banner(), "<closed>");
}

TEST_F(HintBannerTest, ClosesWithTheNextMoveAnUndoOrAnotherCell) {
    struct Case {
        const char* what;
        std::function<void()> act;
        bool staysOpen;
    } cases[] = {
        {"the same cell tapped again", [&] { TapCell(RC(1, 3)); }, true},
        {"notes mode switched", [&] { TapNode("Tools/Pencil"); }, true},
        {"another cell tapped", [&] { TapCell(RC(1, 2)); }, false},
        {"the selection moved by key", [&] { Key(engine::Key::Right); }, false},
        {"a digit typed over it", [&] { TapDigit(5); }, false},
        {"the eraser", [&] { TapNode("Tools/Eraser"); }, false},
        {"undo", [&] { TapNode("Tools/Undo"); }, false},
        {"undo by key", [&] { Key(engine::Key::Z, true); }, false},
        {"every note filled in", [&] { Key(engine::Key::C); }, false},
    };
    for (const Case& c : cases) {
        MainMenu::intance->RestartGame();
        engine->RunFor(0.6);
        HintAt(RC(1, 3));
        ASSERT_EQ(Banner(), "Hidden single: 2 has only this place in row 1.") << c.what;
        c.act();
        EXPECT_EQ(Banner() != "<closed>", c.staysOpen) << c.what;
        if (!c.staysOpen) EXPECT_TRUE(HintBanner::instance->MarkedRects().empty()) << c.what;
        if (sm->PencilOn) TapNode("Tools/Pencil");
    }
}

TEST_F(HintBannerTest, FramesTheUnitsItNamesOnTheBoardWhileItShows) {
    auto shownFrames = [&] {
        std::vector<engine::Rect> out;
        for (engine::Node* f : HintBanner::instance->frames)
            if (f->ActiveInHierarchy()) out.push_back(f->WorldRect());
        return out;
    };
    // The rectangle from the first cell's corner to the last one's, as a frame covers it.
    auto covers = [&](const engine::Rect& frame, int first, int last) {
        engine::Rect a = Cell(first)->node()->WorldRect(), b = Cell(last)->node()->WorldRect();
        return frame.x <= a.x && frame.y <= a.y && frame.x + frame.w >= b.x + b.w && frame.y + frame.h >= b.y + b.h &&
               frame.x > a.x - a.w / 2 && frame.y > a.y - a.h / 2 && frame.x + frame.w < b.x + b.w * 1.5f &&
               frame.y + frame.h < b.y + b.h * 1.5f;
    };

    HintAt(RC(1, 3));
    engine->Step(1 / 60.f);
    std::vector<engine::Rect> frames = shownFrames();
    ASSERT_EQ(frames.size(), 1u) << "row 1";
    EXPECT_TRUE(covers(frames[0], RC(1, 1), RC(1, 9)));

    // "in box 8, 2 lies only in column 4": the box and the column, so neither needs counting.
    HintAt(RC(2, 4));
    ASSERT_EQ(Banner(), "Pointing: in box 8, 2 lies only in column 4. Then only 8 is left for this cell.");
    engine->Step(1 / 60.f);
    frames = shownFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(covers(frames[0], RC(1, 4), RC(9, 4))) << "column 4";
    EXPECT_TRUE(covers(frames[1], RC(7, 4), RC(9, 6))) << "box 8";
    // Hollow: a tap inside a frame still selects the cell under it.
    TapCell(RC(8, 5));
    EXPECT_TRUE(Cell(RC(8, 5))->selected);
    EXPECT_TRUE(shownFrames().empty()) << "the selection moved on";

    // A naked single names no unit; a tap on the banner takes the frames with it.
    HintAt(RC(3, 2));
    EXPECT_EQ(Banner(), "Naked single: only 5 is left for this cell.");
    EXPECT_TRUE(shownFrames().empty());
    MainMenu::intance->RestartGame();
    engine->RunFor(0.6);
    HintAt(RC(1, 3));
    engine->Step(1 / 60.f);
    EXPECT_EQ(shownFrames().size(), 1u);
    TapNode("HintBanner");
    engine->Step(1 / 60.f);
    EXPECT_TRUE(shownFrames().empty());
}

TEST_F(HintBannerTest, ClosesWhenTheGameIsSolvedAndWithANewBoard) {
    HintAt(RC(1, 3));
    ASSERT_NE(Banner(), "<closed>");
    MainMenu::intance->RestartGame();
    EXPECT_EQ(Banner(), "<closed>");

    HintAt(RC(1, 3));
    ASSERT_NE(Banner(), "<closed>");
    for (int i = 0; i < 81; ++i) {
        if (Cell(i)->num != 0) continue;
        TapCell(i);
        TapDigit(Cell(i)->andNum);
    }
    EXPECT_EQ(Banner(), "<closed>");
    EXPECT_FALSE(engine->Root().Find("StartHintPanel")->ActiveInHierarchy());
    engine->RunFor(1.5);
    EXPECT_TRUE(sm->gameCompletedDailog->ActiveInHierarchy());
}

class HintSentence : public support::Headless {};

TEST_F(HintSentence, TellsTheStepThatOpensTheWayAndWhatTheHintCannotFind) {
    struct Case {
        const char* what;
        std::function<void(logic::Position&)> board;
        int cell, digit;
        const char* sentence;
    } cases[] = {
        {"pointing", [](logic::Position& p) {
             OnlyIn(p, 18, 3, {RC(1, 1), RC(1, 3)});
             p.cand[RC(1, 5)] = logic::BitOf(3) | logic::BitOf(7);
         },
         RC(1, 5), 7, "Pointing: in box 1, 3 lies only in row 1. Then only 7 is left for this cell."},
        {"hidden pair", [](logic::Position& p) {
             OnlyIn(p, 9 + 2, 1, {RC(2, 3), RC(7, 3)});
             OnlyIn(p, 9 + 2, 9, {RC(2, 3), RC(7, 3)});
             OnlyIn(p, 1, 4, {RC(2, 3), RC(2, 5)});
         },
         RC(2, 5), 4,
         "Hidden pair: 1 and 9 have only two places in column 3. Then 4 has only this place in row 2."},
        {"X-Wing", [](logic::Position& p) {
             OnlyIn(p, 0, 5, {RC(1, 2), RC(1, 7)});
             OnlyIn(p, 3, 5, {RC(4, 2), RC(4, 7)});
             p.cand[RC(2, 2)] = logic::BitOf(5) | logic::BitOf(8);
         },
         RC(2, 2), 8, "X-Wing: 5 in rows 1 and 4. Then only 8 is left for this cell."},
        {"Two-String Kite", [](logic::Position& p) {
             OnlyIn(p, 1, 6, {RC(2, 2), RC(2, 8)});
             OnlyIn(p, 9 + 2, 6, {RC(1, 3), RC(7, 3)});
             p.cand[RC(7, 8)] = logic::BitOf(6) | logic::BitOf(1);
         },
         RC(7, 8), 1, "Two-String Kite: 6 in row 2 and column 3. Then only 1 is left for this cell."},
        {"XY-Wing", [](logic::Position& p) {
             p.cand[RC(5, 5)] = logic::BitOf(1) | logic::BitOf(2);
             p.cand[RC(5, 1)] = logic::BitOf(1) | logic::BitOf(3);
             p.cand[RC(2, 5)] = logic::BitOf(2) | logic::BitOf(3);
             p.cand[RC(2, 1)] = logic::BitOf(3) | logic::BitOf(4);
         },
         RC(2, 1), 4, "XY-Wing on r2c5, r5c1 and r5c5. Then only 4 is left for this cell."},
        {"nothing placed", [](logic::Position&) {}, RC(5, 5), 3,
         "3 goes here. Finding it takes a harder step than these hints teach."},
    };
    for (const Case& c : cases) {
        logic::Position p = logic::Position::Empty();
        c.board(p);
        EXPECT_EQ(::HintSentence(logic::Explain(p, c.cell, c.digit), c.digit), c.sentence) << c.what;
    }
    // Found only once other cells are filled: a naked single waits behind a placement elsewhere.
    logic::Explanation later;
    later.kind = logic::Explanation::Kind::Later;
    // The hint has filled the cell already, so the sentence says where the digit comes from.
    EXPECT_EQ(::HintSentence(later, 6), "6 goes here. It follows from cells still empty: fill the easier ones first.");
    engine::Localization::Current().SelectLocale("ru");
    logic::Position p = logic::Position::Empty();
    cases[0].board(p);
    EXPECT_EQ(::HintSentence(logic::Explain(p, cases[0].cell, 7), 7),
              "Указывающая группа: в блоке 1 цифра 3 стоит только в строке 1. Тогда здесь остаётся только 7.");
}
