// Lines of text in their reading direction, and names cut to their place: right-to-left letters
// drawn right to left with the left-to-right parts kept in order, and a line marked for it cut
// with an ellipsis rather than drawn past its rectangle.
#include <gtest/gtest.h>

#include <cstdlib>

#include "FrontendTest.h"
#include "platform/Engine.h"
#include "platform/Utf8.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/TextDirection.h"

using namespace engine;

namespace {

TEST(TextDirection, ALineIsCutIntoRunsInTheOrderTheyAreDrawn) {
    struct Case {
        std::string line;
        std::vector<std::pair<std::string, bool>> runs;  // text, right to left
    };
    const Case cases[] = {
        {"Ann 12", {{"Ann 12", false}}},
        {"שלום", {{"שלום", true}}},
        // A left-to-right line with a Hebrew word: the word turns, the rest stays.
        {"Ann שלום!", {{"Ann ", false}, {"שלום", true}, {"!", false}}},
        // A right-to-left line: its first word is rightmost, a Latin word and a number keep their
        // own order.
        {"שלום Ann", {{"Ann", false}, {"שלום ", true}}},
        {"שלום 123", {{"123", false}, {"שלום ", true}}},
        {"سلام علیکم", {{"سلام علیکم", true}}},
        // A direction mark decides the line: a place before the name stays on the left.
        {"\u200E4. שלום", {{"\u200E4. ", false}, {"שלום", true}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, bool>> got;
        for (const DirectionRun& r : VisualRuns(c.line)) got.emplace_back(r.text, r.rightToLeft);
        EXPECT_EQ(got, c.runs) << c.line;
    }
    EXPECT_STREQ(VisualRuns("سلام")[0].script, "Arab");
    EXPECT_STREQ(VisualRuns("שלום")[0].script, "Hebr");
}

class Lines : public ::testing::Test {
protected:
    Lines() { fronttest::Box(engine.Root(), "Background", {0, 0, kCanvasWidth, kCanvasHeight}, Color::White()); }
    Picture Draw() {
        engine.Step(1 / 60.0f);
        OffscreenTarget target(1080, 1920, fronttest::Assets());
        target.Draw(engine);
        return target.Read();
    }
    // Dark pixels per column of an area, from its first inked column to its last.
    static std::vector<int> Ink(const Picture& pic, int x0, int y0, int w, int h) {
        std::vector<int> cols;
        for (int x = x0; x < x0 + w; ++x) {
            int n = 0;
            for (int y = y0; y < y0 + h; ++y) n += pic.At(x, y).r < 0.5f;
            cols.push_back(n);
        }
        while (!cols.empty() && cols.back() == 0) cols.pop_back();
        std::size_t first = 0;
        while (first < cols.size() && cols[first] == 0) ++first;
        return std::vector<int>(cols.begin() + std::ptrdiff_t(first), cols.end());
    }
    static int Distance(const std::vector<int>& a, const std::vector<int>& b) {
        int d = 0;
        for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
            d += std::abs((i < a.size() ? a[i] : 0) - (i < b.size() ? b[i] : 0));
        return d;
    }
    // A line of 80 units, the only one shown.
    Node* Line(const std::string& text, Rect r, bool ellipsis) {
        if (last_) last_->SetActive(false);
        Node* n = last_ = fronttest::Label(engine.Root(), "Line", r, text, 80);
        n->GetText()->SetAlignment(Align::Left);
        n->GetText()->SetEllipsis(ellipsis);
        return n;
    }
    Engine engine;
    Node* last_ = nullptr;
};

TEST_F(Lines, HebrewIsDrawnRightToLeft) {
    // Its first letter, shin, is the rightmost of the word; its last, final mem, the leftmost.
    Line("ש", {100, 100, 800, 120}, false);
    const std::vector<int> shin = Ink(Draw(), 100, 100, 800, 120);
    Line("שלום", {100, 100, 800, 120}, false);
    const std::vector<int> word = Ink(Draw(), 100, 100, 800, 120);
    ASSERT_GT(word.size(), shin.size() * 2);
    const std::vector<int> left(word.begin(), word.begin() + std::ptrdiff_t(shin.size()));
    const std::vector<int> right(word.end() - std::ptrdiff_t(shin.size()), word.end());
    EXPECT_LT(Distance(right, shin) * 3, Distance(left, shin))
        << "right end " << Distance(right, shin) << ", left end " << Distance(left, shin);
}

TEST_F(Lines, ALongNameIsCutToItsRectangleWithAnEllipsis) {
    for (const std::string name : {"Maximilian Alexander Wolfgang", "אלכסנדר מקסימיליאן וולפגנג"}) {
        Line(name, {100, 100, 500, 120}, true);
        Picture pic = Draw();
        // Nothing past the rectangle, and the line reaches close to its end.
        EXPECT_TRUE(Ink(pic, 600, 90, 480, 140).empty()) << name;
        EXPECT_GT(Ink(pic, 100, 100, 500, 120).size(), 400u) << name;
    }
    // A short one is drawn whole.
    Line("Ann", {100, 100, 500, 120}, false);
    const std::vector<int> whole = Ink(Draw(), 100, 100, 500, 120);
    Line("Ann", {100, 100, 500, 120}, true);
    EXPECT_EQ(Ink(Draw(), 100, 100, 500, 120), whole);
    // Without the mark a line runs on, as labels always did.
    Line("Maximilian Alexander Wolfgang", {100, 100, 500, 120}, false);
    EXPECT_FALSE(Ink(Draw(), 600, 90, 480, 140).empty());
}

}  // namespace
