// Screens placed by columns: a part that grows pushes the ones after it instead of overlapping them.
#include <vector>

#include "MenuTestSupport.h"

using namespace menutest;

namespace {

// Each node under the one before it, all of them on the canvas and centred across it.
void ExpectStacked(const std::vector<engine::Node*>& nodes) {
    float bottom = 0;
    for (engine::Node* n : nodes) {
        SCOPED_TRACE(n->Name());
        engine::Rect r = n->WorldRect();
        EXPECT_GE(r.y, bottom);
        EXPECT_FLOAT_EQ(r.x + r.w / 2, engine::kCanvasWidth / 2);
        bottom = r.y + r.h;
    }
    EXPECT_LE(bottom, engine::kCanvasHeight);
}

}  // namespace

class Layout : public Menus {};

TEST_F(Layout, APlayScreenBandThatGrowsPushesTheBandsBelowIt) {
    MarkFirstRunDone();
    Start();
    StartGame(0);
    engine::Node* screen = Find("PlayScreen");
    std::vector<engine::Node*> bands;
    for (const char* name : {"TopBar", "Progress", "Board", "Tools", "NumberStrip", "StartHintPanel"}) {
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
