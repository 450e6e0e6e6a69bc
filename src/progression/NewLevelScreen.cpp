#include "progression/NewLevelScreen.h"

#include "menus/Navigation.h"
#include "platform/Node.h"
#include "progression/PlayerStats.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Node;

namespace {

Node* Notice(Node* list, const std::string& name, const std::string& sprite, const std::string& key, float width,
             float height = 150) {
    Node* row = kit::Box(list, name, {0, 0, width, height}, kit::Role::CardAlt, 36);
    kit::Icon(row, "Icon", {30, (height - 80) / 2, 80, 80}, sprite, kit::Role::Accent);
    Node* text = kit::KeyLabel(row, "Text", {135, 10, width - 165, height - 20}, key, 38, kit::Role::Text, Align::Left);
    text->GetText()->SetWrap(true);
    row->SetActive(false);
    return row;
}

}  // namespace

NewLevelScreen BuildNewLevelScreen(Node* parent) {
    NewLevelScreen s;
    Node* card = nullptr;
    const float w = 900, h = 1100;
    s.panel = kit::ModalCard(parent, "NewLevelPanel", {(engine::kCanvasWidth - w) / 2, 410, w, h}, &card);
    kit::Icon(card, "Star", {w / 2 - 90, 50, 180, 180}, "icon:star", kit::Role::Accent);
    kit::KeyLabel(card, "Title", {40, 250, w - 80, 90}, "New level", 66, kit::Role::Text, Align::Center, true);
    Node* level = kit::Label(card, "Level", {40, 340, w - 80, 70}, "", 46, kit::Role::Subtle);
    level->AddBehaviour<kit::LocalizedText>("LeveL", [](const std::string& s) {
        return s + " " + std::to_string(PlayerStats::lvl());
    });

    Node* list = card->CreateChild("Notices");
    list->SetRect(50, 440, w - 100, 480);
    auto& layout = list->AddLayout(engine::LayoutKind::Vertical);
    layout.spacing = 24;
    float rowW = w - 100;
    // The longest notice: four lines in Russian.
    s.levelOne.push_back(Notice(list, "LevelOne", "icon:chart", "Level one notice", rowW, 260));
    s.features[0] = Notice(list, "Medium", "icon:play", "Unlocked Medium", rowW);
    s.features[1] = Notice(list, "Tournaments", "icon:trophy", "Unlocked Tournaments", rowW);
    s.features[2] = Notice(list, "Hard", "icon:play", "Unlocked Hard", rowW);
    s.features[3] = Notice(list, "Themes", "icon:palette", "Unlocked Themes", rowW);
    s.features[4] = Notice(list, "Expert", "icon:play", "Unlocked Expert", rowW);

    Node* panel = s.panel;
    s.closeButton = kit::TextButton(card, "Close", {w / 2 - 250, h - 150, 500, 110}, "Great", kit::Role::Accent, kit::Role::OnAccent,
                                    [panel] { panel->SetActive(false); });
    Navigation::RegisterPanel(s.panel, PanelKind::Notice);
    s.panel->SetActive(false);
    return s;
}
