#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/RemoteConfig.h"
#include "platform/RemoteConfigService.h"
#include "play/Player.h"
#include "progression/ExpManager.h"
#include "progression/Keeper.h"
#include "progression/NewLevelScreen.h"
#include "progression/ProfileScreen.h"
#include "progression/UnlocksView.h"
#include "services/DefaultValues.h"
#include "support/Headless.h"

// A fresh engine and an empty in-memory store for each test, with remote values set by hand.
class ProgressTest : public support::Headless {
protected:
    void SetUp() override {
        support::Headless::SetUp();
        Restart();
    }

    // A new empty store, as after a fresh install.
    void ResetStore() { FreshStore(); }
    // A new engine on the same store, as after the app was closed and opened again.
    void Restart() {
        NewRun();
        DefaultValues::SetDefault();
    }
    // Both: a fresh install in a fresh run.
    void FreshInstall() {
        FreshStore();
        Restart();
    }

    void SetRemote(const std::string& key, long long value) { remote.SetActive(key, std::to_string(value)); }

    engine::Engine& Eng() { return *engine; }
};

// The three locked difficulty slots of a new-game panel, built as the menu builds them.
struct Slots {
    std::array<engine::Node*, 3> button{}, caption{}, lock{}, lockText{}, openText{}, icon{}, exp{};
};

inline Slots BuildSlots(engine::Node* parent) {
    Slots s;
    for (int d = 0; d < 3; ++d) {
        std::string n = std::to_string(d);
        s.button[d] = parent->CreateChild("Start" + n);
        s.button[d]->AddButton().SetInteractable(false);
        s.caption[d] = s.button[d]->CreateChild("Caption");
        s.caption[d]->AddText().SetColor(engine::Color::Bytes(160, 160, 160));
        s.lock[d] = s.button[d]->CreateChild("Lock");
        s.lockText[d] = s.button[d]->CreateChild("LockText");
        s.openText[d] = s.button[d]->CreateChild("OpenText");
        s.openText[d]->SetActive(false);
        s.icon[d] = s.button[d]->CreateChild("Icon");
        s.icon[d]->AddImage().SetSprite("icon:lock");
        s.exp[d] = s.button[d]->CreateChild("Exp");
        s.exp[d]->SetActive(false);
    }
    return s;
}

// An experience manager, and its view wired to the real notice panel and profile page and to a
// set of slots.
struct ExpScene {
    ExpManager* exp = nullptr;
    UnlocksView* view = nullptr;
    NewLevelScreen notice;
    ProfileScreen* profile = nullptr;
    Slots slots;
    engine::Node* levelText = nullptr;
    engine::Node* themeButton = nullptr;
    engine::Node* tournaments = nullptr;
    engine::Node* tournamentsLock = nullptr;
};

inline ExpScene BuildExpScene(engine::Node& root) {
    ExpScene s;
    s.notice = BuildNewLevelScreen(&root);
    s.profile = BuildProfileScreen(&root);
    engine::Node* panel = root.CreateChild("NewGame");
    s.slots = BuildSlots(panel);
    s.levelText = root.CreateChild("LevelText");
    s.levelText->AddText();
    s.themeButton = root.CreateChild("ThemeButton");
    s.themeButton->SetActive(false);
    s.tournaments = root.CreateChild("TournamentsTab");
    s.tournaments->AddButton().SetInteractable(false);
    s.tournamentsLock = s.tournaments->CreateChild("Lock");
    engine::Node* holder = root.CreateChild("ExpManager");
    s.exp = &Keep<ExpManager>(holder);
    s.view = holder->AddBehaviour<UnlocksView>();
    auto* e = s.view;
    e->levelTextMenu = s.levelText;
    e->newLevelPanel = s.notice.panel;
    e->_newFeatures = s.notice.features;
    e->_unlockOnLevelOne = s.notice.levelOne;
    e->_unlockedFunctionProfile = s.profile->unlockRows;
    e->_newFunctions = s.profile->newFunctions;
    for (int d = 0; d < 3; ++d) {
        e->_newGameButtons[d] = s.slots.caption[d];
        e->_lockOnLevel[d] = s.slots.lock[d];
        e->_lockOnLevelText[d] = s.slots.lockText[d];
        e->_textOpenLevel[d] = s.slots.openText[d];
        e->_imagesLevel[d] = s.slots.icon[d];
        e->_openSprite[d] = "icon:play";
        e->_expForGame[d] = s.slots.exp[d];
    }
    e->_tournamentsButton = s.tournaments;
    e->_lockTournaments = s.tournamentsLock;
    e->_themeButton = s.themeButton;
    return s;
}

// Which notices of the new-level panel are showing, as a short text: "panel L 0 1" and so on.
inline std::string Notices(const ExpScene& s) {
    std::string out = s.notice.panel->ActiveSelf() ? "panel" : "-";
    for (auto* n : s.notice.levelOne)
        if (n->ActiveSelf()) out += " L";
    for (int k = 0; k < 5; ++k)
        if (s.notice.features[k]->ActiveSelf()) out += " " + std::to_string(k);
    return out;
}

// Each node inside room and starting where the one before it ends or lower, as the cards and rows
// of a column must stand however tall each one is.
inline void ExpectStacked(const std::vector<engine::Node*>& nodes, engine::Rect room) {
    float top = room.y;
    for (engine::Node* n : nodes) {
        ASSERT_TRUE(n);
        engine::Rect r = n->WorldRect();
        EXPECT_GE(r.y, top) << n->Name() << " overlaps the one before it";
        EXPECT_GE(r.x, room.x) << n->Name();
        EXPECT_LE(r.x + r.w, room.x + room.w) << n->Name();
        EXPECT_LE(r.y + r.h, room.y + room.h) << n->Name() << " leaves its room";
        top = r.y + r.h;
    }
}

inline int ShownRow(const ExpScene& s) {
    int shown = -1;
    for (int r = 0; r < static_cast<int>(s.profile->unlockRows.size()); ++r)
        if (s.profile->unlockRows[r]->ActiveSelf()) {
            if (shown != -1) return -2;  // more than one
            shown = r;
        }
    return shown;
}

inline bool SlotOpen(const ExpScene& s, int d) {
    return s.slots.button[d]->GetButton()->Interactable() && !s.slots.lock[d]->ActiveSelf() &&
           s.slots.openText[d]->ActiveSelf() && s.slots.exp[d]->ActiveSelf() &&
           s.slots.icon[d]->GetImage()->Sprite() == "icon:play" &&
           s.slots.caption[d]->GetText()->GetColor() == engine::Color{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
}
