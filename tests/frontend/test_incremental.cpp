// Drawing only what changed must give exactly the picture a full redraw gives, frame after frame,
// for every kind of change a screen makes, and must draw far less when little changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FrontendTest.h"
#include "GameScene.h"
#include "platform/Engine.h"
#include "platform/sdl/Offscreen.h"

using namespace engine;
using fronttest::Box;
using fronttest::Label;

namespace {


// The first pixel that differs, described; empty when the pictures are the same.
std::string FirstDifference(const Picture& a, const Picture& b) {
    // The sizes are compared first because the loops below use the bounds of a to read b as well.
    if (a.width != b.width || a.height != b.height) return "sizes differ";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(a.At(x, y) == b.At(x, y)))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): " + fronttest::Describe(a.At(x, y)) +
                       " drawn in parts, " + fronttest::Describe(b.At(x, y)) + " drawn whole";
    return "";
}

// Adds up the areas' pixels, widening to long before the product. Areas that overlap would be
// counted twice.
long Pixels(const std::vector<PixelArea>& areas) {
    long n = 0;
    for (auto& a : areas) n += static_cast<long>(a.w) * a.h;
    return n;
}

// Keeps one target drawn in parts frame after frame, and checks it against a whole drawing.
struct Twin {
    // The parts target carries its picture from frame to frame, so a change that was missed stays
    // visible as a stale patch. The whole target is drawn afresh by each Check and serves as the
    // reference.
    Engine& engine;
    OffscreenTarget parts, whole;
    Twin(Engine& e, int w, int h) : engine(e), parts(w, h, fronttest::Assets()), whole(w, h, fronttest::Assets()) {}
    // Call this after the engine's step and before Check, which reads the parts picture without
    // bringing it up to date. The result is the number of pixels drawn, which the tick test holds
    // to a limit.
    long Frame() {
        long drawn = Pixels(parts.DrawChanges(engine));
        return drawn;
    }
    std::string Check() {
        whole.Draw(engine);
        return FirstDifference(parts.Read(), whole.Read());
    }
};

}  // namespace

// The scene mixes nodes that are hard to redraw in part: see-through, rounded, turned, partly
// filled, clipped and overlapping ones. Each change is followed by one step, one partial drawing
// and one comparison with a full drawing.
TEST(IncrementalDrawing, EveryKindOfChangeDrawsWhatAFullRedrawDraws) {
    Engine engine;
    Node& root = engine.Root();
    Box(root, "Background", {0, 0, kCanvasWidth, kCanvasHeight}, Color::Bytes(240, 240, 240));
    Node* card = Box(root, "Card", {60, 100, 960, 700}, Color::Bytes(255, 255, 255), 40);
    Node* clock = Label(*card, "Clock", {40, 40, 500, 100}, "00 : 00", 70);
    Node* cell = Box(*card, "Cell", {600, 40, 200, 200}, Color::Bytes(200, 220, 250));
    Node* cover = Box(*cell, "Cover", {0, 0, 200, 200}, Color::Bytes(30, 160, 60));
    // The glass is half see-through and reaches over the card's lower edge, from y 600 to 800, so
    // redrawing there has to bring back what lies beneath it.
    Node* glass = Box(root, "Glass", {300, 600, 500, 400}, Color{0.1f, 0.2f, 0.8f, 0.5f}, 30);
    Node* spinner = Box(root, "Spinner", {150, 1100, 200, 120}, Color::Bytes(220, 40, 40), 20);
    Node* icon = root.CreateChild("Icon");
    icon->SetRect(500, 1100, 160, 160);
    icon->AddImage().SetSprite("icon:pencil");
    Node* bar = Box(root, "Bar", {100, 1350, 880, 60}, Color::Bytes(40, 60, 200), 30);
    bar->GetImage()->SetFillMethod(FillMethod::Horizontal);
    Node* ring = Box(root, "Ring", {700, 1300, 240, 240}, Color::Bytes(30, 160, 60), 120);
    ring->GetImage()->SetFillMethod(FillMethod::Radial);
    Node* scroller = root.CreateChild("Scroller");
    scroller->SetRect(100, 1500, 880, 300);
    scroller->SetClipsChildren(true);
    // The line is 1200 wide in a scroller of 880, so a redraw must respect the clip as well as the
    // changed area.
    Node* line = Label(*scroller, "Line", {0, 0, 1200, 120}, "A long line that the scroller cuts", 64);
    Node* field = root.CreateChild("Field");
    field->SetRect(100, 1820, 600, 90);
    field->AddInputField();
    field->AddText().SetText("Nickname");

    // The canvas is 2.4 times this size, so many edges fall between pixels: x 100 lands at 41.67.
    // An area rounded too tightly would leave a faint rim of the old picture.
    Twin twin(engine, 450, 800);
    engine.Step(1 / 60.0f);
    twin.Frame();
    ASSERT_EQ(twin.Check(), "") << "first frame";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes pile up on one scene, so their order counts: the cover is shown again after it
    // was hidden, and "removed" looks up the node that "added" made. The last one changes nothing
    // and checks that an idle frame leaves the picture alone.
    const std::vector<Change> changes = {
        {"text", [&] { clock->GetText()->SetText("00 : 01"); }},
        {"longer text", [&] { clock->GetText()->SetText("01 : 00 : 01"); }},
        {"text colour", [&] { clock->GetText()->SetColor(Color::Bytes(214, 69, 65)); }},
        {"cover colour", [&] { cover->GetImage()->SetColor(Color::Bytes(120, 200, 140)); }},
        {"cover turns see-through", [&] { cover->GetImage()->SetColor(Color{0.5f, 0.8f, 0.5f, 0.4f}); }},
        {"cover hidden", [&] { cover->SetActive(false); }},
        {"cover shown", [&] { cover->SetActive(true); }},
        {"moved", [&] { glass->SetPosition({340, 650}); }},
        {"resized", [&] { card->SetSize({900, 650}); }},
        {"turned", [&] { spinner->SetRotation(33); }},
        {"turned more", [&] { spinner->SetRotation(-71); }},
        {"icon colour", [&] { icon->GetImage()->SetColor(Color::Bytes(220, 40, 40)); }},
        {"fill", [&] { bar->GetImage()->SetFillAmount(0.37f); }},
        {"radial fill", [&] { ring->GetImage()->SetFillAmount(0.61f); }},
        {"scrolled", [&] { line->SetPosition({-170, 40}); }},
        {"brought to the top", [&] { card->SetAsLastSibling(); }},
        {"added", [&] { Label(root, "New", {100, 900, 800, 120}, "Added late", 50); }},
        {"removed", [&] { Node::Destroy(root.Find("New")); }},
        {"typed", [&] { field->GetInputField()->SetText("Ann"); }},
        {"nothing", [] {}},
    };
    for (const auto& c : changes) {
        c.make();
        engine.Step(1 / 60.0f);
        twin.Frame();
        EXPECT_EQ(twin.Check(), "") << "after: " << c.what;
    }
}

TEST(IncrementalDrawing, ATickDrawsOnlyTheClock) {
    Engine engine;
    Box(engine.Root(), "Background", {0, 0, kCanvasWidth, kCanvasHeight}, Color::Bytes(240, 240, 240));
    // The column is i % 9 and the row i / 9, with 110 units from cell to cell: cell 12 is column
    // 3, row 1, at (370, 410).
    for (int i = 0; i < 81; ++i)
        Box(engine.Root(), "Cell", {40 + (i % 9) * 110.0f, 300 + (i / 9) * 110.0f, 100, 100}, Color::White());
    Node* clock = Label(engine.Root(), "Clock", {700, 100, 300, 100}, "00 : 00", 60);
    Twin twin(engine, 450, 800);
    engine.Step(1 / 60.0f);
    EXPECT_EQ(twin.Frame(), 450L * 800) << "the first frame draws everything";
    // No step lies between these two drawings, so the second must find no area to draw.
    EXPECT_EQ(twin.Frame(), 0) << "nothing changed, nothing drawn";
    clock->GetText()->SetText("00 : 01");
    engine.Step(1.0f);
    long drawn = twin.Frame();
    EXPECT_GT(drawn, 0);
    // The limit is 360000 / 50 = 7200 pixels. The clock's rectangle of 300 by 100 units covers
    // about 125 by 42 pixels, some 5200, so it fits, while a strip across the whole picture at
    // that height, about 18900, would not.
    EXPECT_LT(drawn, 450L * 800 / 50) << "a tick draws the clock's few pixels";
    EXPECT_EQ(twin.Check(), "");
}

TEST(IncrementalDrawing, ThePlayScreenInPlayMatchesAFullRedrawEveryFrame) {
    fronttest::GameScene scene;
    Engine& engine = scene.engine();
    Twin twin(engine, 270, 480);
    // The count lives outside run, so the rhythm of every fifth frame carries on from one stage to
    // the next.
    int frame = 0;
    auto run = [&](double seconds, const char* when) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine.Step(1 / 60.0f);
            twin.Frame();
            // A whole redraw every fifth frame keeps the test short; parts are drawn every frame.
            if (++frame % 5 == 0) {
                ASSERT_EQ(twin.Check(), "") << when << ", frame " << frame;
            }
        }
        // Each stage also ends with a comparison, whatever the frame count. A failed ASSERT inside
        // the lambda leaves only the lambda, so the later stages still run.
        ASSERT_EQ(twin.Check(), "") << when;
    };
    auto key = [&](Key k) { engine.KeyDown({k}); };
    run(1.0, "the tutorial");
    engine.Tap({870, 100});  // Skip: the first game starts, its rows flash in
    run(2.0, "the new game");
    engine.Tap({198, 329});  // a free cell
    run(0.2, "a selection");
    key(Key::Digit7);        // a conflict with the 7 beside it
    run(0.5, "a conflict");
    key(Key::Backspace);
    key(Key::N);
    engine.Tap({312, 329});
    run(0.1, "notes on");
    key(Key::Digit1);
    key(Key::Digit4);
    run(0.5, "notes");
    run(2.0, "the clock");
}
