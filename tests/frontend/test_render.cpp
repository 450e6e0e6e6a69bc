/*
 * Draws small scenes into an offscreen target and checks the result pixel by pixel, so layout,
 * blending, clipping, text, caching and animation are tested through the finished picture. The
 * Render fixture owns an engine whose root starts with a full-canvas grey background, and tests
 * add nodes over it. Draw steps the engine once and renders into a target of the asked size.
 * Expectations are mostly written in canvas units, which At and CountUnlike turn into output
 * pixels through the same letterbox mapping. Tests about state kept between frames hold one target
 * themselves and draw into it repeatedly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontendTest.h"
#include "platform/Engine.h"
#include "platform/sdl/Icons.h"
#include "platform/sdl/Offscreen.h"

using namespace engine;
using fronttest::Box;
using fronttest::Label;
using fronttest::Describe;
using fronttest::Near;

namespace {

// Grey rather than white, so that a pixel the background covers can be told from the canvas's own
// white beside the column.
const Color kBackground = Color::Bytes(240, 240, 240);
const Color kRed = Color::Bytes(220, 40, 40);
const Color kGreen = Color::Bytes(30, 160, 60);
const Color kBlue = Color::Bytes(40, 60, 200);
using fronttest::kInk;


// Output pixel of a canvas point, for a target of the given size.
Color At(const Picture& pic, Vec2 canvas) {
    // The mapping is rebuilt from the picture's own size, so probes stay in canvas units whatever
    // the output. In a 540x960 picture the scale is 0.5 and canvas point (300, 250) reads pixel
    // (150, 125); fractions are cut off.
    Letterbox box = Letterbox::Fit(static_cast<float>(pic.width), static_cast<float>(pic.height));
    Vec2 p = box.ToOutput(canvas);
    return pic.At(static_cast<int>(p.x), static_cast<int>(p.y));
}

// Pixels in a canvas rectangle that differ clearly from the colour.
int CountUnlike(const Picture& pic, Rect canvas, Color unlike) {
    Letterbox box = Letterbox::Fit(static_cast<float>(pic.width), static_cast<float>(pic.height));
    // Both corners are mapped and the far one is excluded, so neighbouring areas share no pixels.
    // At half scale {100, 900, 880, 120} covers 440 by 60 pixels starting at (50, 450). The result
    // counts output pixels, so a threshold only makes sense together with the output size.
    Vec2 a = box.ToOutput({canvas.x, canvas.y}), b = box.ToOutput({canvas.x + canvas.w, canvas.y + canvas.h});
    int n = 0;
    for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
        for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
            if (!Near(pic.At(x, y), unlike, 30)) ++n;
    return n;
}

// Every test gets its own engine. The background is the root's first child, and later siblings
// draw on top, so whatever a test adds appears over it.
class Render : public ::testing::Test {
protected:
    Render() { Box(engine.Root(), "Background", {0, 0, kCanvasWidth, kCanvasHeight}, kBackground); }
    // Steps one frame and renders with a new target on each call, so no cached text or other
    // renderer state passes from one picture to the next. The scene does persist: a test that
    // draws several times must destroy the nodes it no longer wants.
    Picture Draw(int w = 540, int h = 960) {
        engine.Step(1 / 60.0f);
        OffscreenTarget target(w, h, fronttest::Assets());
        target.Draw(engine);
        return target.Read();
    }
    Engine engine;
};

}  // namespace

TEST_F(Render, RoundedRectsTextAndIconLandWhereTheSceneSays) {
    Node& root = engine.Root();
    Box(root, "Red", {100, 100, 400, 300}, kRed, 60);
    Box(root, "Green", {580, 100, 400, 300}, kGreen, 0);
    // Half-transparent blue over the background: the colours blend.
    Box(root, "Glass", {100, 500, 400, 300}, Color{kBlue.r, kBlue.g, kBlue.b, 0.5f}, 30);
    // The ring spans x 580 to 980 with a 20-unit outline. The probe at x 590 is 10 units in and
    // hits the outline, while the centre (780, 650) must show the background.
    Node* ring = Box(root, "Ring", {580, 500, 400, 300}, kRed, 40);
    ring->GetImage()->SetOutline(20);
    Label(root, "Latin", {100, 900, 880, 120}, "Sudoku 123");
    Label(root, "Cyrillic", {100, 1050, 880, 120}, "Судоку ёжик");
    Node* icon = Box(root, "Heart", {440, 1250, 200, 200}, kRed);
    icon->GetImage()->SetSprite("icon:heart");
    Node* hidden = Box(root, "Hidden", {100, 1500, 300, 300}, kGreen);
    hidden->SetActive(false);

    Picture pic = Draw();
    struct Probe {
        const char* what;
        Vec2 at;
        Color expect;
    };
    // Half opacity over an opaque background gives the plain average of the two: (40 + 240) / 2 =
    // 140 red, 150 green and 220 blue, with full alpha.
    Color blend{(kBlue.r + kBackground.r) / 2, (kBlue.g + kBackground.g) / 2, (kBlue.b + kBackground.b) / 2, 1};
    // The corner probes sit 4 units inside their rectangles. With radius 60 the corner circle of
    // the red box is centred on (160, 160), about 79 units from (104, 104), so that point is cut
    // away; the green box has radius 0 and fills its corner.
    const Probe probes[] = {
        {"red centre", {300, 250}, kRed},
        {"green centre", {780, 250}, kGreen},
        {"square corner is filled", {584, 104}, kGreen},
        {"round corner is cut", {104, 104}, kBackground},
        {"glass blends", {300, 650}, blend},
        {"ring edge", {590, 650}, kRed},
        {"ring hole", {780, 650}, kBackground},
        {"heart middle", {540, 1350}, kRed},
        {"beside the heart", {445, 1445}, kBackground},
        {"inactive node", {250, 1650}, kBackground},
    };
    for (auto& p : probes) {
        Color got = At(pic, p.at);
        EXPECT_TRUE(Near(got, p.expect, 4)) << p.what << ": got " << Describe(got) << ", want " << Describe(p.expect);
    }
    // Counts only prove that something was drawn in each label's rectangle, not which glyphs; the
    // test after this one tells real glyphs from placeholders.
    EXPECT_GT(CountUnlike(pic, {100, 900, 880, 120}, kBackground), 200) << "Latin text drawn";
    EXPECT_GT(CountUnlike(pic, {100, 1050, 880, 120}, kBackground), 200) << "Cyrillic text drawn";
}

TEST_F(Render, CyrillicUsesRealGlyphsNotTheMissingGlyphBox) {
    // Private-use code points have no glyph in the font: every one becomes the same box.
    Label(engine.Root(), "Known", {0, 100, 1080, 150}, "ДЖЯ", 100);
    // Same size, rectangle width and number of characters as the first label, 300 units lower. Had
    // the font no Cyrillic, both would show three equal boxes and the row-by-row comparison below
    // would find almost no difference.
    Label(engine.Root(), "Unknown", {0, 400, 1080, 150}, "\uE000\uE001\uE002", 100);
    // At 1080x1920 one canvas unit is one pixel, so the loops can use the labels' canvas rows
    // directly.
    Picture pic = Draw(1080, 1920);
    int differing = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 1080; ++x)
            if (!Near(pic.At(x, 100 + y), pic.At(x, 400 + y), 40)) ++differing;
    EXPECT_GT(differing, 500);
}

TEST_F(Render, TextTakesItsColourAndAlignment) {
    // Four narrow letters take up well under 400 of the 1080 units, so the text must lie wholly in
    // the outer 400 on its aligned side and leave the opposite 400 untouched.
    Node* left = Label(engine.Root(), "Left", {0, 200, 1080, 200}, "IIII", 120);
    left->GetText()->SetAlignment(Align::Left);
    left->GetText()->SetColor(kBlue);
    Node* right = Label(engine.Root(), "Right", {0, 500, 1080, 200}, "IIII", 120);
    right->GetText()->SetAlignment(Align::Right);
    Picture pic = Draw(1080, 1920);
    EXPECT_GT(CountUnlike(pic, {0, 200, 400, 200}, kBackground), 500);
    EXPECT_EQ(CountUnlike(pic, {680, 200, 400, 200}, kBackground), 0);
    EXPECT_EQ(CountUnlike(pic, {0, 500, 400, 200}, kBackground), 0);
    EXPECT_GT(CountUnlike(pic, {680, 500, 400, 200}, kBackground), 500);
    // The strokes of the blue text are blue.
    bool sawBlue = false;
    // Scans the row halfway down the label, at y 300. One close match is enough, because pixels on
    // a stroke's edge are mixed with the background and would not match.
    for (int x = 0; x < 400 && !sawBlue; ++x) sawBlue = Near(pic.At(x, 300), kBlue, 12);
    EXPECT_TRUE(sawBlue);
}

TEST_F(Render, ATallerOutputHasBarsAboveAndBelowTheCanvas) {
    Box(engine.Root(), "TopLeft", {0, 0, 100, 100}, kRed);
    Box(engine.Root(), "BottomRight", {980, 1820, 100, 100}, kGreen);
    Picture pic = Draw(540, 1200);
    // Width limits the scale: 540 / 1080 = 0.5 against 1200 / 1920 = 0.625. The canvas is then 960
    // pixels high, and the remaining 240 are split into two bars of 120.
    Letterbox box = Letterbox::Fit(540, 1200);
    ASSERT_FLOAT_EQ(box.scale, 0.5f);
    ASSERT_FLOAT_EQ(box.y, 120);
    // The bar's colour is sampled instead of assumed. It must differ from the background, and the
    // bottom bar and the strip just above the canvas must match it exactly.
    Color bar = pic.At(270, 5);
    EXPECT_FALSE(Near(bar, kBackground, 30)) << Describe(bar);
    EXPECT_TRUE(Near(pic.At(270, 1195), bar, 0));
    EXPECT_TRUE(Near(pic.At(10, 120 + 10), kRed)) << Describe(pic.At(10, 130));
    // The green square ends at canvas y 1920, which is output row 120 + 960 = 1080, so 10 rows
    // above that is still inside it.
    EXPECT_TRUE(Near(pic.At(530, 1080 - 10), kGreen)) << Describe(pic.At(530, 1070));
    EXPECT_TRUE(Near(pic.At(10, 115), bar, 0)) << "nothing drawn on the bar";
}

TEST_F(Render, AWiderOutputShowsTheCanvasBesideTheColumnWhereScreensReachIt) {
    // 800x900 is wider than 9:16: the canvas shows 146 pixels more on each side. A node anchored
    // across the canvas reaches there; the others stay in the column.
    Node* band = Box(engine.Root(), "Band", {}, kBlue);
    band->SetAnchors(Anchors::Top(100, 900).AcrossCanvas());
    Box(engine.Root(), "TopLeft", {0, 0, 100, 100}, kRed);
    Box(engine.Root(), "BottomRight", {980, 1820, 100, 100}, kGreen);
    // Height limits the scale to 900 / 1920 = 0.46875. The column is about 506 pixels wide and
    // starts at whole pixel 146, so it ends near 652; the probes at 140 and 660 lie just outside
    // it.
    Letterbox box = Letterbox::Fit(800, 900);
    ASSERT_FLOAT_EQ(box.scale, 900.0f / 1920);
    ASSERT_FLOAT_EQ(box.x, 146);
    // The fixture's Draw does not pass the shown area to the engine, so it is set here before the
    // step and the drawing.
    engine.SetCanvas(box.shown);
    Picture pic = Draw(800, 900);
    EXPECT_TRUE(Near(pic.At(146 + 20, 20), kRed)) << Describe(pic.At(166, 20));
    EXPECT_TRUE(Near(pic.At(146 + 506 - 20, 880), kGreen)) << Describe(pic.At(632, 880));
    // Canvas y 950 is the middle of the band and maps to row 445. The probes on that row include
    // the first and last pixel of the output.
    const int bandY = static_cast<int>(box.ToOutput({0, 950}).y);
    for (int x : {0, 5, 400, 794, 799}) EXPECT_TRUE(Near(pic.At(x, bandY), kBlue)) << x << ": " << Describe(pic.At(x, bandY));
    // Beside the column, away from the band: the canvas's own white, no bar.
    for (int x : {5, 140, 660, 794}) EXPECT_TRUE(Near(pic.At(x, 100), Color::White(), 0)) << x << ": " << Describe(pic.At(x, 100));
}

TEST_F(Render, FillShareCoversItsPartOnly) {
    struct Case {
        const char* name;
        FillMethod method;
        float amount;
        float radius;
        Vec2 filled, empty;  // in the 400x400 square at (340, 700)
    };
    // Points are relative to the square's top left. A radial share of 0.25 covers the upper right
    // quarter; 0.6 covers 216 degrees, so (300, 300) at 135 degrees is filled and (100, 100) at
    // 315 is not. Vertical 0.25 fills the lowest 100 units, from y 300 down. The last case shows
    // that without a fill method the amount has no effect, and its negative point means there is
    // no empty spot to probe.
    const Case cases[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0.5f, 0, {100, 200}, {300, 200}},
        {"horizontal, rounded", FillMethod::Horizontal, 0.5f, 60, {100, 200}, {300, 200}},
        {"vertical from the bottom", FillMethod::Vertical, 0.25f, 0, {200, 350}, {200, 250}},
        {"vertical, rounded", FillMethod::Vertical, 0.25f, 60, {200, 350}, {200, 250}},
        {"radial clockwise from the top", FillMethod::Radial, 0.25f, 0, {300, 100}, {100, 300}},
        {"radial, a circle", FillMethod::Radial, 0.6f, 200, {300, 300}, {100, 100}},
        {"none fills all", FillMethod::None, 0.1f, 0, {380, 20}, {-1, -1}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Box(engine.Root(), "Fill", {340, 700, 400, 400}, kBlue, c.radius);
        n->GetImage()->SetFillMethod(c.method);
        n->GetImage()->SetFillAmount(c.amount);
        Picture pic = Draw();
        EXPECT_TRUE(Near(At(pic, {340 + c.filled.x, 700 + c.filled.y}), kBlue, 4));
        if (c.empty.x >= 0) {
            EXPECT_TRUE(Near(At(pic, {340 + c.empty.x, 700 + c.empty.y}), kBackground, 4));
        }
        // Removes the node so that the next case's empty part shows the background and not this
        // case's fill.
        Node::Destroy(n);
    }
}

TEST_F(Render, RotationTurnsTheNodesOwnDrawingOnly) {
    Node* bar = Box(engine.Root(), "Bar", {240, 860, 600, 200}, kRed, 10);
    // The bar covers x 240 to 840 and y 860 to 1060. Turned about its centre (540, 960) it covers
    // x 440 to 640 and y 660 to 1260, so (540, 700) becomes red and (300, 960) is uncovered.
    bar->SetRotation(90);
    // Sits at canvas (240, 860) to (290, 910), outside the turned bar. Green there shows that the
    // parent's rotation did not carry the child along.
    Node* child = Box(*bar, "Child", {0, 0, 50, 50}, kGreen);
    Picture pic = Draw();
    EXPECT_TRUE(Near(At(pic, {540, 700}), kRed)) << "above the centre, inside the turned bar";
    EXPECT_TRUE(Near(At(pic, {300, 960}), kBackground)) << "left end of the unturned bar";
    EXPECT_TRUE(Near(At(pic, {265, 885}), kGreen)) << "the child keeps its place";
    (void)child;
}

TEST_F(Render, ClippingParentsCutTheirChildrenAndLaterSiblingsDrawOnTop) {
    Node* window = Box(engine.Root(), "Window", {100, 100, 400, 400}, kGreen);
    window->SetClipsChildren(true);
    // Child positions are relative to the parent, so this covers canvas (400, 400) to (800, 800),
    // while the window ends at 500. Point (450, 450) is in both, and (550, 550) only in the child.
    Box(*window, "Inside", {300, 300, 400, 400}, kRed);  // reaches past the window's corner
    Node* loose = Box(engine.Root(), "Loose", {600, 100, 400, 400}, kGreen);
    // Reaches from (900, 400) to (1100, 600), past its parent's edge at (1000, 500). The parent
    // does not clip, so (1050, 550) stays red.
    Box(*loose, "Spill", {300, 300, 200, 200}, kRed);
    Box(engine.Root(), "Top", {150, 150, 100, 100}, kBlue);
    Picture pic = Draw();
    EXPECT_TRUE(Near(At(pic, {450, 450}), kRed));
    EXPECT_TRUE(Near(At(pic, {550, 550}), kBackground)) << "clipped away";
    EXPECT_TRUE(Near(At(pic, {1050, 550}), kRed)) << "not clipped";
    EXPECT_TRUE(Near(At(pic, {200, 200}), kBlue));
}

TEST_F(Render, OverlayDrawsAboveTheScene) {
    Box(engine.Root(), "Scene", {0, 0, 1080, 1920}, kGreen);
    Box(engine.Overlay(), "Toast", {340, 860, 400, 200}, kRed);
    Picture pic = Draw();
    EXPECT_TRUE(Near(At(pic, {540, 960}), kRed));
    EXPECT_TRUE(Near(At(pic, {100, 100}), kGreen));
}

TEST_F(Render, TextCacheStaysBoundedOverManyDifferentTexts) {
    Node* label = Label(engine.Root(), "Counter", {0, 0, 1080, 300}, "0", 200);
    // One target serves the whole test, because the text cache belongs to its renderer and a new
    // target would start empty.
    OffscreenTarget target(270, 480, fronttest::Assets());
    // Goes 300 texts past the limit, each in a changed colour, so older entries have to be dropped
    // on the way.
    for (std::size_t i = 0; i < Renderer::kCacheLimit + 300; ++i) {
        label->GetText()->SetText(std::to_string(i));
        // A colour that changes every frame, as in a fade.
        label->GetText()->SetColor(Color::Bytes(static_cast<int>(i % 256), 0, 0));
        target.Draw(engine);
    }
    EXPECT_LE(target.GetRenderer().CachedTexts(), Renderer::kCacheLimit);
    EXPECT_LE(target.GetRenderer().CachedBytes(), Renderer::kCacheBytes);
    // The lower bound rules out a cache that meets its limits by emptying itself. It also needs
    // the limit itself to be above 100.
    EXPECT_GT(target.GetRenderer().CachedTexts(), 100u) << "recent texts stay cached";
    std::size_t before = target.GetRenderer().CachedTexts(), bytes = target.GetRenderer().CachedBytes();
    // Neither text nor colour has changed since the last frame, so the entries must be reused:
    // same count, same bytes.
    target.Draw(engine);
    EXPECT_EQ(target.GetRenderer().CachedTexts(), before) << "an unchanged frame adds nothing";
    EXPECT_EQ(target.GetRenderer().CachedBytes(), bytes);
    // A fading label keeps only a few coloured copies of itself.
    for (int i = 0; i < 50; ++i) {
        label->GetText()->SetColor(Color::Bytes(0, i, 0));
        target.Draw(engine);
    }
    // Fifty recoloured frames of one text may add less than 200 KiB in total, so the copies cannot
    // simply pile up.
    EXPECT_LT(target.GetRenderer().CachedBytes(), bytes + 200 * 1024);
}

TEST(Icons, EveryIconIsAShapeThatFitsItsSquare) {
    const std::vector<std::string_view> required{"pencil", "undo", "eraser", "hint", "pause", "play", "heart",
                                                 "heart-outline", "star", "lock", "settings", "home", "trophy",
                                                 "cards", "back", "palette", "chart", "close", "check"};
    for (auto name : required) EXPECT_TRUE(icons::Exists(name)) << name;
    for (auto name : icons::Names()) {
        SCOPED_TRACE(std::string(name));
        // A 48x48 coverage mask in row order, with 0 for outside and 255 for fully covered.
        auto mask = icons::Rasterize(name, 48);
        ASSERT_EQ(mask.size(), 48u * 48u);
        int inside = 0, edge = 0, border = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                int a = mask[y * 48 + x];
                inside += a > 200;
                edge += a > 0 && a < 255;
                if ((x == 0 || y == 0 || x == 47 || y == 47) && a > 128) ++border;
            }
        // Of 2304 pixels, more than 115 and fewer than 1728 must be well covered. The partly
        // covered ones counted in edge show smoothing, and no outermost pixel may be more than
        // half covered.
        EXPECT_GT(inside, 48 * 48 / 20) << "a visible shape";
        EXPECT_LT(inside, 48 * 48 * 3 / 4) << "not a filled square";
        EXPECT_GT(edge, 8) << "smooth edges";
        EXPECT_EQ(border, 0) << "stays inside its square";
    }
    // An unknown name gives an empty mask, so callers can test for it without asking Exists first.
    EXPECT_TRUE(icons::Rasterize("no-such-icon", 48).empty());
    EXPECT_FALSE(icons::Exists("no-such-icon"));
}

TEST_F(Render, AStateChangePopsTheNodeInForAMoment) {
    Node* dialog = Box(engine.Root(), "Dialog", {240, 660, 600, 600}, kRed);
    Box(*dialog, "Inner", {0, 0, 100, 100}, kGreen);
    engine.Step(1 / 60.0f);
    dialog->AddAnimator().Play("GameOver");
    OffscreenTarget target(540, 960, fronttest::Assets());
    // Drawn without a step after Play, so the picture shows the very start of the animation.
    target.Draw(engine);
    Picture start = target.Read();
    EXPECT_TRUE(target.GetRenderer().Animating());
    // At 80 % the corners of the node and its children pull in towards its centre.
    EXPECT_TRUE(Near(At(start, {250, 670}), kBackground)) << Describe(At(start, {250, 670}));
    EXPECT_TRUE(Near(At(start, {540, 960}), kRed));
    EXPECT_TRUE(Near(At(start, {310, 730}), kGreen)) << "the child moves with it";

    // After 0.35 seconds the pop must be over: the child is back at the dialog's corner and the
    // renderer no longer reports an animation.
    engine.RunFor(0.35);
    target.Draw(engine);
    Picture settled = target.Read();
    EXPECT_FALSE(target.GetRenderer().Animating());
    EXPECT_TRUE(Near(At(settled, {250, 670}), kGreen));
    EXPECT_TRUE(Near(At(settled, {830, 1250}), kRed));
}

namespace {
// Signed distance to a rounded rectangle (negative inside), in canvas units.
float RoundedBoxDistance(Vec2 p, Rect r, float radius) {
    // Measures from the rectangle shrunk by the radius on every side, then takes the radius off
    // again. For a 100x100 box with radius 20, the middle of the right edge gives qx 20 and qy
    // -30, so 20 - 20 = 0, on the edge; the centre gives -30 - 20 = -50.
    float qx = std::fabs(p.x - (r.x + r.w / 2)) - r.w / 2 + radius;
    float qy = std::fabs(p.y - (r.y + r.h / 2)) - r.h / 2 + radius;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}
}  // namespace

TEST_F(Render, SeeThroughShapesBlendEvenlyWithoutSeams) {
    struct Case {
        const char* name;
        Rect rect;
        float radius, outline, rotation;
    };
    // Odd sizes and a radius of 75.5, half the pill's height, put the joins between straight and
    // round parts off whole pixels. The outline and the rotation cover the other ways of drawing a
    // shape.
    const Case cases[] = {
        {"rounded", {100, 100, 600, 301}, 80, 0, 0},
        {"pill of odd height", {100, 500, 701, 151}, 75.5f, 0, 0},
        {"hollow rounded", {100, 750, 600, 400}, 60, 24, 0},
        {"turned rounded", {200, 1300, 600, 300}, 50, 0, 20},
    };
    Color glass{kBlue.r, kBlue.g, kBlue.b, 0.5f};
    Color blend{(kBlue.r + kBackground.r) / 2, (kBlue.g + kBackground.g) / 2, (kBlue.b + kBackground.b) / 2, 1};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Box(engine.Root(), "Glass", c.rect, glass, c.radius);
        n->GetImage()->SetOutline(c.outline);
        n->SetRotation(c.rotation);
        Picture pic = Draw(1080, 1920);
        Vec2 centre = c.rect.Center();
        // The opposite angle undoes the node's rotation, so the distance can be taken to an
        // upright rectangle.
        float a = -c.rotation * 3.14159265f / 180;
        int inside = 0, wrong = 0;
        // The margin of 200 takes in the turned shape, which reaches beyond its unturned
        // rectangle. Some coordinates start below zero, but those points lie outside the shape and
        // are skipped before the picture is read.
        for (int y = static_cast<int>(c.rect.y) - 200; y < c.rect.y + c.rect.h + 200; ++y)
            for (int x = static_cast<int>(c.rect.x) - 200; x < c.rect.x + c.rect.w + 200; ++x) {
                // The pixel's centre in the shape's own, unturned frame.
                Vec2 d{x + 0.5f - centre.x, y + 0.5f - centre.y};
                Vec2 p{centre.x + d.x * std::cos(a) - d.y * std::sin(a), centre.y + d.x * std::sin(a) + d.y * std::cos(a)};
                float dist = RoundedBoxDistance(p, c.rect, c.radius);
                // Cuts the inner rectangle out of the outer one. With an outline of 24, a point 12
                // units in from a straight side has -12 to both edges and counts as inside; the
                // centre has -200 to the outer edge but 176 after the cut and is skipped.
                if (c.outline > 0) dist = std::max(dist, -RoundedBoxDistance(p, {c.rect.x + c.outline, c.rect.y + c.outline, c.rect.w - 2 * c.outline, c.rect.h - 2 * c.outline}, std::max(0.0f, c.radius - c.outline)));
                // Leaves out a rim of 2 pixels, where smoothing mixes in the background and the
                // exact blend cannot be expected.
                if (dist > -2) continue;
                ++inside;
                // Two overlapping half-transparent pieces would blend twice, taking red from 140
                // down to 90, far beyond the tolerance of 2. Every wrong pixel is counted, but
                // only the first three are reported.
                if (!Near(pic.At(x, y), blend, 2) && ++wrong <= 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << Describe(pic.At(x, y)) << " want " << Describe(blend);
            }
        // Guards against passing because the distance test excluded nearly everything.
        EXPECT_GT(inside, 10000);
        EXPECT_EQ(wrong, 0);
        Node::Destroy(n);
    }
}

TEST_F(Render, OpaqueCoversHideOnlyWhatTheyCoverCompletely) {
    Box(engine.Root(), "Under", {100, 100, 400, 400}, kGreen);
    // Ends at y 480 while the box below ends at 500. The probe at y 490 fails if the lower box is
    // dropped as hidden.
    Box(engine.Root(), "AlmostCover", {100, 100, 400, 380}, kRed);  // leaves a strip of Under
    // A label whose text runs far past its own small rectangle, which a cover then hides.
    Node* label = Label(engine.Root(), "Spill", {100, 700, 60, 120}, "MMMMMMMMMMMM", 100);
    label->GetText()->SetAlignment(Align::Left);
    // Covers the label's rectangle up to x 160, though the text runs on. Skipping the label
    // because its rectangle is covered would lose the text counted from x 200.
    Box(engine.Root(), "LabelCover", {100, 700, 60, 120}, kRed);
    Box(engine.Root(), "Hidden", {600, 100, 300, 300}, kBlue);
    // Encloses the blue box with 20 units to spare on each side, so no pixel of it may show
    // through.
    Box(engine.Root(), "FullCover", {580, 80, 340, 340}, kGreen);
    Picture pic = Draw(1080, 1920);
    EXPECT_TRUE(Near(pic.At(300, 490), kGreen)) << "the uncovered strip";
    EXPECT_TRUE(Near(pic.At(300, 300), kRed));
    EXPECT_GT(CountUnlike(pic, {200, 700, 800, 120}, kBackground), 1000) << "text beyond the cover";
    EXPECT_EQ(CountUnlike(pic, {580, 80, 340, 340}, kGreen), 0);
}

TEST_F(Render, ALineBetweenTwoRectanglesNeverRoundsAwayBelowAPixel) {
    // Two-unit gaps over a dark board, at every offset a row of cells can have: at 360 pixels wide
    // a gap is two thirds of a pixel, at 450 five sixths. Each gap keeps a pixel of the board.
    Node& root = engine.Root();
    Node* board = Box(root, "Board", {0, 0, kCanvasWidth, 600}, kInk);
    const float kCell = 70, kGap = 2;
    // Cells repeat every 72 units, exactly 24 pixels at 360 wide and 30 at 450, so gaps within a
    // row all meet the pixel grid alike. Shifting each row by half a unit sideways and 0.3 down
    // brings in other offsets.
    for (int row = 0; row < 6; ++row)
        for (int c = 0; c < 12; ++c)
            Box(*board, "Cell", {6 + row * 0.5f + c * (kCell + kGap), 6 + row * (kCell + kGap) + row * 0.3f, kCell, kCell},
                Color::White());
    for (auto [w, h] : {std::pair{360, 640}, std::pair{450, 800}}) {
        Picture pic = Draw(w, h);
        Letterbox box = Letterbox::Fit(static_cast<float>(w), static_cast<float>(h));
        for (int row = 0; row < 6; ++row) {
            float top = 6 + row * (kCell + kGap) + row * 0.3f;
            int y = static_cast<int>(box.ToOutput({0, top + kCell / 2}).y);
            // Along the row, from the first cell's middle to the last's: a dark pixel between any
            // two cells, and as many dark runs as gaps.
            int x0 = static_cast<int>(box.ToOutput({6 + row * 0.5f + kCell / 2, 0}).x);
            int x1 = static_cast<int>(box.ToOutput({6 + row * 0.5f + 11 * (kCell + kGap) + kCell / 2, 0}).x);
            int runs = 0;
            bool dark = false;
            for (int x = x0; x <= x1; ++x) {
                bool now = Near(pic.At(x, y), kInk, 60);
                // Counts changes from light to dark, so a gap two pixels wide still counts once.
                // The scan starts in the middle of a white cell, and twelve cells must give eleven
                // runs; a vanished gap lowers the count.
                runs += now && !dark;
                dark = now;
            }
            EXPECT_EQ(runs, 11) << w << "x" << h << " row " << row;
            // And down a column, the gaps between rows.
        }
        // Canvas x 41 lies within the first cell of every row, since the last row is shifted by
        // only 2.5 units.
        int x = static_cast<int>(box.ToOutput({6 + kCell / 2, 0}).x);
        int runs = 0;
        bool dark = false;
        // Runs from the middle of the first row to the middle of the sixth. The 1.5 is that row's
        // extra shift, 5 times 0.3, and six rows leave five gaps.
        for (int y = static_cast<int>(box.ToOutput({0, 6 + kCell / 2}).y);
             y <= static_cast<int>(box.ToOutput({0, 6 + 5 * (kCell + kGap) + 1.5f + kCell / 2}).y); ++y) {
            bool now = Near(pic.At(x, y), kInk, 60);
            runs += now && !dark;
            dark = now;
        }
        EXPECT_EQ(runs, 5) << w << "x" << h << " down the first column";
    }
}
