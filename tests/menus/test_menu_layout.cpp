// Where the menu screens put their controls: wherever a screen's layout places a row or a button,
// a player can press it.
#include <algorithm>

#include "MenuTestSupport.h"

using namespace menutest;

namespace {

bool HasControl(const engine::Node* n) { return n->GetButton() || n->GetToggle(); }

engine::Rect Intersect(engine::Rect a, engine::Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Inside(engine::Rect a, engine::Rect b) {
    constexpr float e = 0.01f;
    return a.x >= b.x - e && a.y >= b.y - e && a.x + a.w <= b.x + b.w + e && a.y + a.h <= b.y + b.h + e;
}

}  // namespace

class MenuLayout : public Menus {
protected:
    // Every control shown under the screen: a tap at its centre reaches it, and the part of it on
    // the canvas lies inside each surface it is drawn on. A control that holds others (a sheet
    // that keeps taps off the scrim) is a surface, and is checked as one.
    void ExpectEveryControlPressable(const std::string& screen) {
        Frame();
        engine::Node* root = Find(screen);
        ASSERT_TRUE(root && root->ActiveInHierarchy()) << screen;
        const engine::Rect canvas{0, 0, engine::kCanvasWidth, engine::kCanvasHeight};
        int checked = 0;
        root->ForEachDescendant([&](engine::Node* n) {
            if (!n->ActiveInHierarchy() || !HasControl(n)) return;
            bool holdsControls = false;
            n->ForEachDescendant([&](engine::Node* d) { holdsControls = holdsControls || HasControl(d); });
            if (holdsControls) return;
            ++checked;
            engine::Rect r = n->WorldRect();
            engine::Vec2 centre = r.Center();
            EXPECT_TRUE(canvas.Contains(centre)) << screen << ": " << n->Name() << " is off the canvas";
            engine::Node* target = engine->HitTest(centre);
            while (target && !HasControl(target)) target = target->Parent();
            EXPECT_EQ(target, n) << screen << ": a tap on " << n->Name() << " reaches "
                                 << (target ? target->Name() : std::string("nothing"));
            engine::Rect seen = Intersect(r, canvas);
            for (engine::Node* p = n->Parent(); p; p = p->Parent()) {
                if (!p->GetImage()) continue;
                EXPECT_TRUE(Inside(seen, p->WorldRect())) << screen << ": " << n->Name() << " sticks out of " << p->Name();
            }
        });
        EXPECT_GT(checked, 0) << screen;
    }
};

TEST_F(MenuLayout, EveryControlOfTheMenuScreensCanBePressedWhereItIsDrawn) {
    MarkFirstRunDone();
    store->SetInt("PlayerLevel", 25);  // every difficulty and the themes are open
    store->SetString("needLearnSticker", "False");  // the collections tab's one-time tip was seen
    Start();
    StartGame(0);
    engine->RunFor(2);
    menu->PauseGame();
    Frame();
    ASSERT_TRUE(Shown("MenuDialog/HomeTab/Continue"));
    ASSERT_TRUE(Shown("MenuDialog/HomeTab/Tiles/Themes"));
    ExpectEveryControlPressable("MenuDialog");

    for (const char* tab : {"MenuDialog/NavBar/Tab1", "MenuDialog/NavBar/Tab2", "MenuDialog/NavBar/Tab0"}) {
        Press(tab);
        ExpectEveryControlPressable("MenuDialog");
    }

    Press("MenuDialog/HomeTab/NewGame");
    ExpectEveryControlPressable("NewGamePanel");
    Press("NewGamePanel/Sheet/Close");

    Press("MenuDialog/HomeTab/Tiles/Themes");
    ExpectEveryControlPressable("ThemePanel");
    Press("ThemePanel/Card/Close");

    Press("MenuDialog/HomeTab/Settings");
    ExpectEveryControlPressable("SettingsPanel");
    Press("SettingsPanel/Body/Links/Reset");
    ExpectEveryControlPressable("PopUp");
    Press("PopUp/Card/No");

    menu->ResumeGame();
    menu->JustPauseGame();
    ASSERT_TRUE(Shown("PauseDialog/Card/Menu"));
    ExpectEveryControlPressable("PauseDialog");
}
