#pragma once

#include <string>
#include <vector>

#include "board/BoardTestSupport.h"
#include "play/GameMode.h"
#include "menus/HowToPlay.h"
#include "menus/MainMenu.h"
#include "menus/Navigation.h"
#include "menus/PopUp.h"
#include "platform/Browser.h"
#include "platform/Canvas.h"
#include "platform/RemoteConfigService.h"
#include "platform/Settings.h"
#include "play/GameMode.h"
#include "play/Player.h"
#include "progression/DailyTask.h"
#include "progression/ExpManager.h"
#include "progression/Statistics.h"
#include "services/DefaultValues.h"
#include "ui/ScreenKit.h"

namespace menutest {

// The whole home scene, as the board's tests run it.
class Menus : public boardtest::Game {
protected:
    // A start of the app over the current store.
    void Start() {
        Boot();
        menu = MainMenu::intance;
    }

    engine::Node* Find(const std::string& path) { return engine->Root().Find(path); }
    // What a window of this size shows of the canvas, as the front end tells the engine; the
    // screens take it in the next frame.
    void ResizeWindow(int width, int height) {
        engine->SetCanvas(engine::Letterbox::Fit(static_cast<float>(width), static_cast<float>(height)).shown);
        Frame();
    }
    bool Shown(const std::string& path) {
        engine::Node* n = Find(path);
        return n && n->ActiveInHierarchy();
    }
    // Taps the centre of whatever node the path names, as a finger would; a frame first, as a
    // player never taps a panel in the frame it appeared (its layout is placed then).
    void Press(const std::string& path) {
        Frame();
        TapNode(path);
    }
    std::string TextOf(const std::string& path) {
        engine::Node* n = Find(path);
        return n && n->GetText() ? n->GetText()->Value() : std::string("<none>");
    }

    // The panels that may never show two at a time.
    int PanelsShowing() {
        int n = menu->_pauseDialog && menu->_pauseDialog->ActiveInHierarchy();
        for (PanelKind kind : {PanelKind::Panel, PanelKind::Notice})
            for (engine::Node* p : Navigation::Panels(kind)) n += p->ActiveInHierarchy();
        return n;
    }

    // Solves the board through taps on the cells and the number strip, the last cell too.
    void WinByTaps() {
        std::vector<int> open;
        for (int i = 0; i < 81; ++i)
            if (Cell(i)->num == 0) open.push_back(i);
        for (int i : open) {
            TapCell(i);
            TapDigit(Cell(i)->andNum);
        }
    }
    // One wrong digit, then erased, on the first open cell.
    void MakeAMistake() {
        int cell = FirstOpenCell();
        TapCell(cell);
        TapDigit(ConflictingDigit(cell));
        TapNode("Tools/Eraser");
    }

    int LogCount(const std::string& line) {
        int n = 0;
        for (auto& l : log.Lines()) n += l.text == line;
        return n;
    }

    MainMenu* menu = nullptr;
};

}  // namespace menutest
