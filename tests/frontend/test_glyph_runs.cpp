// The clock and the counters are put together from cached glyphs; every such text must come out
// exactly as the font library draws it, at every size and in both faces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FrontendTest.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/sdl/Offscreen.h"

using namespace engine;

namespace {

// The hours appear only from 3600 s on: 3599 gives "59 : 59", 45296 gives "12 : 34 : 56".
std::string ClockText(int seconds) {
    char buf[32];
    if (seconds >= 3600)
        std::snprintf(buf, sizeof buf, "%02d : %02d : %02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else std::snprintf(buf, sizeof buf, "%02d : %02d", seconds / 60, seconds % 60);
    return buf;
}

}  // namespace

TEST(GlyphRuns, ClockTextsComeOutAsTheFontLibraryDrawsThem) {
    // Created before the first target and kept through all cases, so the check after the loop
    // covers every size.
    LogCapture log;
    // Seconds that bring every digit into every place, and hours.
    std::vector<std::string> texts;
    // s * 61 is s minutes and s seconds, so both pairs run from 00 to 59 together; the last, 3599,
    // is still below the hour form.
    for (int s = 0; s < 60; ++s) texts.push_back(ClockText(s * 61));
    for (int s : {3600, 3661, 45296, 86399}) texts.push_back(ClockText(s));
    texts.push_back("7");
    texts.push_back("81");
    struct Case {
        int width, height;
        float fontSize;
        bool bold;
    };
    const Case cases[] = {
        {450, 800, 30, false},  {450, 800, 48, true},   {450, 800, 60, false}, {450, 800, 72, true},
        {720, 1280, 40, true},  {720, 1280, 55, false}, {1080, 1920, 64, true}, {1080, 1920, 90, false},
        {300, 533, 36, true},   {300, 533, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " size " + std::to_string(c.fontSize) +
                     (c.bold ? " bold" : " regular"));
        Engine engine;
        fronttest::Box(engine.Root(), "Background", {0, 0, kCanvasWidth, kCanvasHeight}, Color::White());
        // 66 texts in two columns fill 33 rows; the added one leaves a spare row at the bottom and
        // would also make room for an odd last text.
        float rowH = kCanvasHeight / static_cast<float>(texts.size() / 2 + 1);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            Node* n = fronttest::Label(engine.Root(), "Text", {(i % 2) * kCanvasWidth / 2.0f, (i / 2) * rowH, kCanvasWidth / 2.0f, rowH},
                                       texts[i], c.fontSize);
            n->GetText()->SetBold(c.bold);
        }
        engine.Step(1 / 60.0f);
        OffscreenTarget runs(c.width, c.height, fronttest::Assets());
        RendererAssets plain = fronttest::Assets();
        // The only difference between the two targets; size, fonts and scene are shared, so a
        // differing pixel comes from how the text was put together.
        plain.glyphRuns = false;
        OffscreenTarget whole(c.width, c.height, plain);
        runs.Draw(engine);
        whole.Draw(engine);
        // The two counts prove that the targets took different paths. Without them the pictures
        // could match merely because both were drawn the same way.
        EXPECT_EQ(runs.GetRenderer().GlyphRunTexts(), texts.size()) << "every text put together from glyphs";
        EXPECT_EQ(whole.GetRenderer().GlyphRunTexts(), 0u);
        Picture a = runs.Read(), b = whole.Read();
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        // Compared byte for byte, with no tolerance for blending.
        EXPECT_TRUE(a.rgba == b.rgba) << "a text put together from glyphs differs from the font library's";
    }
    EXPECT_FALSE(log.Contains("drawn whole")) << "no size fell back to the font library";
}
