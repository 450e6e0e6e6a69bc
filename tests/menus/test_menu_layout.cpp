// Where the screens put their controls: wherever a screen's layout places a row or a button, a
// player can press it, in a phone-shaped window as in a wide one.
#include <algorithm>
#include <string>
#include <vector>

#include "MenuTestSupport.h"

using namespace menutest;

namespace {

bool HasControl(const engine::Node* n) { return n->GetButton() || n->GetToggle() || n->GetInputField(); }

engine::Rect Intersect(engine::Rect a, engine::Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Inside(engine::Rect a, engine::Rect b) {
    constexpr float e = 0.01f;
    return a.x >= b.x - e && a.y >= b.y - e && a.x + a.w <= b.x + b.w + e && a.y + a.h <= b.y + b.h + e;
}

struct WindowSize {
    int width, height;
};

}  // namespace

class MenuLayout : public Menus, public ::testing::WithParamInterface<WindowSize> {
protected:
    // Every control drawn under the screen lies inside the window, apart from every other one,
    // and a tap at its centre reaches it; the part of it on the canvas lies inside each surface
    // it is drawn on. A control that holds others (a sheet that keeps taps off the scrim) is a
    // surface, and is checked as one.
    void ExpectControlsInPlace(const std::string& screen) {
        Frame();
        engine::Node* root = Find(screen);
        ASSERT_TRUE(root && root->ActiveInHierarchy()) << screen;
        const engine::Rect window = engine->Canvas();
        std::vector<engine::Node*> controls;
        root->ForEachDescendant([&](engine::Node* n) {
            if (!n->ActiveInHierarchy() || !HasControl(n)) return;
            bool holdsControls = false;
            n->ForEachDescendant([&](engine::Node* d) { holdsControls = holdsControls || (d->ActiveInHierarchy() && HasControl(d)); });
            if (holdsControls) return;
            engine::Rect r = n->WorldRect();
            // Cut off by a clipping parent (the tutorial's other pages): not drawn, not there to press.
            for (engine::Node* p = n->Parent(); p; p = p->Parent())
                if (p->ClipsChildren() && !Inside(r, p->WorldRect())) return;
            controls.push_back(n);
            EXPECT_TRUE(Inside(r, window)) << screen << ": " << n->Name() << " is outside the window";
            engine::Node* target = engine->HitTest(r.Center());
            while (target && !HasControl(target)) target = target->Parent();
            EXPECT_EQ(target, n) << screen << ": a tap on " << n->Name() << " reaches "
                                 << (target ? target->Name() : std::string("nothing"));
            engine::Rect seen = Intersect(r, window);
            for (engine::Node* p = n->Parent(); p; p = p->Parent()) {
                if (!p->GetImage()) continue;
                EXPECT_TRUE(Inside(seen, p->WorldRect())) << screen << ": " << n->Name() << " sticks out of " << p->Name();
            }
        });
        EXPECT_GT(controls.size(), 0u) << screen;
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                engine::Rect both = Intersect(controls[i]->WorldRect(), controls[j]->WorldRect());
                EXPECT_FALSE(both.w > 0.5f && both.h > 0.5f)
                    << screen << ": " << controls[i]->Name() << " and " << controls[j]->Name() << " overlap";
            }
    }
};

TEST_P(MenuLayout, EveryControlOfEveryScreenIsInTheWindowApartFromTheOthersAndPressableWhereItIsDrawn) {
    MarkFirstRunDone();
    store->SetInt("PlayerLevel", 25);  // every difficulty and the themes are open
    store->SetString("needLearnSticker", "False");  // the collections tab's one-time tip was seen
    store->SetString("ReviewIsNeed", "False");
    Start();
    ResizeWindow(GetParam().width, GetParam().height);
    StartGame(0);
    ASSERT_TRUE(Shown("StartHintPanel"));
    ExpectControlsInPlace("PlayScreen");
    engine->RunFor(2);

    menu->PauseGame();
    Frame();
    ASSERT_TRUE(Shown("MenuDialog/HomeTab/Continue"));
    ASSERT_TRUE(Shown("MenuDialog/HomeTab/Tiles/Themes"));
    ExpectControlsInPlace("MenuDialog");

    for (const char* tab : {"MenuDialog/NavBar/Tab1", "MenuDialog/NavBar/Tab2", "MenuDialog/NavBar/Tab0"}) {
        Press(tab);
        ExpectControlsInPlace("MenuDialog");
    }

    Press("MenuDialog/HomeTab/NewGame");
    ExpectControlsInPlace("NewGamePanel");
    Press("NewGamePanel/Sheet/Close");

    Press("MenuDialog/HomeTab/Tiles/Themes");
    ExpectControlsInPlace("ThemePanel");
    Press("ThemePanel/Card/Close");

    Press("MenuDialog/HomeTab/Tiles/Statistics");
    ExpectControlsInPlace("StatisticsScreen");
    Press("StatisticsScreen/TitleBar/Back");

    Press("MenuDialog/HomeTab/PlayerCard");
    ExpectControlsInPlace("ProfileScreen");
    Press("ProfileScreen/TitleBar/Back");

    Press("MenuDialog/NavBar/Tab1");
    Press("MenuDialog/CollectionsTab/Achievements");
    ExpectControlsInPlace("AchievementsScreen");
    Press("AchievementsScreen/TitleBar/Back");
    Press("MenuDialog/NavBar/Tab0");

    Press("MenuDialog/HomeTab/Tiles/HowToPlay");
    const std::string tutorial = Shown("HowToPlay") ? "HowToPlay" : "HowToPlaySecond";  // by the remote setting
    ExpectControlsInPlace(tutorial);
    Press(tutorial + "/Skip");

    Press("MenuDialog/HomeTab/Settings");
    ExpectControlsInPlace("SettingsPanel");
    Press("SettingsPanel/Body/Links/Keys");
    ExpectControlsInPlace("KeysHelp");
    Press("KeysHelp/TitleBar/Back");
    Press("SettingsPanel/Body/Links/Reset");
    ExpectControlsInPlace("PopUp");
    Press("PopUp/Card/No");

    menu->ResumeGame();
    menu->JustPauseGame();
    ASSERT_TRUE(Shown("PauseDialog/Card/Menu"));
    ExpectControlsInPlace("PauseDialog");
    menu->ResumeGame();

    WinByTaps();
    engine->RunFor(6);
    ASSERT_TRUE(Shown("GameCompleted/LevelCard"));
    ExpectControlsInPlace("GameCompleted");
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuLayout,
                         ::testing::Values(WindowSize{540, 960}, WindowSize{1280, 800}, WindowSize{1920, 1080}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });
