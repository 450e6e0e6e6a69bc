#pragma once

#include <string>

#include "menus/MenuTestSupport.h"
#include "progression/Achievements.h"
#include "progression/AchievementsScreen.h"
#include "progression/CheckDay.h"
#include "progression/DailyTask.h"
#include "progression/DailyTaskView.h"
#include "progression/Pack.h"
#include "progression/Packs.h"

// The whole home scene with the rewards, on the headless platform.
class Rewards : public menutest::Menus {
protected:
    // A player past the first run, starting the game over the current store.
    void StartReturning() {
        MarkFirstRunDone();
        // The review panel a first win brings would cover the next board.
        store->SetString("ReviewIsNeed", "False");
        Start();
    }
    // The targets of the three tasks, as remote configuration sends them; read at the next start.
    void Targets(int withoutMistakes, int wins, int experience) {
        remote.SetActive("daily_task_levels_without_mistakes", std::to_string(withoutMistakes));
        remote.SetActive("daily_task_levels", std::to_string(wins));
        remote.SetActive("daily_exp", std::to_string(experience));
    }
    // Taps the middle of a node, a frame after it appeared.
    void PressNode(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        ASSERT_TRUE(n->ActiveInHierarchy()) << n->Name();
        Frame();
        engine->Tap(n->WorldRect().Center());
        Frame();
    }
    // An Easy game from the menu, solved by taps, with one wrong digit first when asked; then
    // the game-over sequence played out.
    void WinEasy(bool withMistake = false) {
        StartGame(0);
        if (withMistake) MakeAMistake();
        WinByTaps();
        engine->RunFor(2.0);
    }
    // The home tab, where the task view is, with the new-level notice of a first win seen.
    void ToHome() {
        menu->PauseGame();
        Navigation::Instance->OpenMenu(0);
        Frame();
        for (engine::Node* notice : Navigation::Panels(PanelKind::Notice))
            if (notice->ActiveInHierarchy()) PressNode(notice->Find("Close"));
    }
    // The day's three tasks done in one win (with targets 1, 1 and 200), and the gift taken.
    void WinTheDaysGift() {
        Targets(1, 1, 200);
        StartReturning();
        WinEasy();
        ToHome();
        PressNode(DailyView()._getSticker);
    }
    // On the give-reward panel: one draw, then the sticker taken.
    void DrawAndTake() {
        PressNode(Stickers()._giveRewardPanel->Find("Draw"));
        PressNode(Stickers().StickerPanel->Find("Take"));
    }
    std::string Text(engine::Node* n) { return n && n->GetText() ? n->GetText()->Value() : "<none>"; }
    std::string StoredText(const std::string& key) { return store->GetString(key, "<absent>"); }
    int StoredInt(const std::string& key) { return store->GetInt(key, -1); }

    DailyTask& Daily() { return *DailyTask::instance; }
    DailyTaskView& DailyView() { return *DailyTaskView::instance; }
    Packs& Stickers() { return *Packs::instance; }
    Achievements& Achieve() { return *Achievements::instance; }
    AchievementsScreen& AchieveScreen() { return *AchievementsScreen::instance; }
};
