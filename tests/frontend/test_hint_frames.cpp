// A hint's frames are drawn over the board in either arrangement of the play screen: in a wide
// window the board sits in a row of its own, and the frames must still come after it.
#include <gtest/gtest.h>

#include <string>

#include "FrontendTest.h"
#include "GameScene.h"
#include "board/HintBanner.h"
#include "board/SudokuManager.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/sdl/Offscreen.h"

using namespace engine;

TEST(HintFrames, AreDrawnOverTheBoardUprightAndInAWideWindow) {
    const struct {
        int w, h;
    } sizes[] = {{540, 960}, {1280, 800}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        const Letterbox box = Letterbox::Fit(static_cast<float>(size.w), static_cast<float>(size.h));
        fronttest::GameScene scene(box.shown);
        Engine& engine = scene.engine();
        auto run = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.Step(1 / 60.0f);
        };
        run(1.0);
        engine.Tap({870, 100});  // Skip: the first game, Easy level 0
        run(2.0);
        // Row 2, column 4: "in box 8, 2 lies only in column 4", so two frames.
        const Rect cell = SudokuManager::intance->blocks[12]->node()->WorldRect();
        engine.Tap({cell.x + cell.w / 2, cell.y + cell.h / 2});
        engine.KeyDown({Key::H});
        run(0.2);
        ASSERT_TRUE(HintBanner::instance && HintBanner::instance->IsShowing());

        OffscreenTarget target(size.w, size.h, fronttest::Assets());
        target.Draw(engine);
        const Picture pic = target.Read();
        int framesSeen = 0;
        for (Node* frame : HintBanner::instance->frames) {
            if (!frame->ActiveInHierarchy()) continue;
            ++framesSeen;
            // The middle of the frame's left side, a little inside its outline, lies on the
            // board's grid line: it shows the frame's colour only if the frame is on top.
            const Rect r = frame->WorldRect();
            const Vec2 p = box.ToOutput({r.x + 3, r.y + r.h / 2});
            const Color seen = pic.At(static_cast<int>(p.x), static_cast<int>(p.y));
            EXPECT_TRUE(fronttest::Near(seen, frame->GetImage()->GetColor(), 40))
                << frame->Name() << " shows " << fronttest::Describe(seen) << ", not its colour "
                << fronttest::Describe(frame->GetImage()->GetColor());
        }
        EXPECT_EQ(framesSeen, 2) << "column 4 and box 8";
    }
}
