#include "progression/ProfileScreen.h"

#include <string>

#include "menus/MainMenu.h"
#include "menus/Navigation.h"
#include "platform/Node.h"
#include "progression/ExpManager.h"
#include "progression/LevelBar.h"
#include "progression/LevelNumber.h"
#include "progression/PlayerStats.h"
#include "progression/ProgressLevel.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Color;
using engine::Node;

namespace {

constexpr float kLadderPanels = 101;  // levels 0 to 100; the ladder's own placement counts from 100
const Color kLadderText = Color::Bytes(38, 44, 62);
// The ladder's panels keep their own light colours in every theme, so its accent stays dark too.
const Color kLadderAccent = Color::Bytes(40, 92, 200);

std::string Replace(std::string s, const std::string& what, const std::string& with) {
    auto at = s.find(what);
    if (at != std::string::npos) s.replace(at, what.size(), with);
    return s;
}

int FeatureLevel(int k) {
    static const int kDefaults[5] = {3, 5, 10, 15, 20};
    return ExpManager::instance ? ExpManager::instance->levelsToOpenFunction[k] : kDefaults[k];
}

Node* UnlockRow(Node* parent, int r, const char* key, const char* sprite) {
    Node* row = parent->CreateChild("Row" + std::to_string(r));
    row->SetRect(0, 90, 920, 130);
    kit::Icon(row, "Lock", {0, 20, 90, 90}, "icon:lock", kit::Role::Subtle);
    kit::Icon(row, "Feature", {110, 20, 90, 90}, sprite, kit::Role::Accent);
    Node* text = kit::Label(row, "Text", {225, 0, 695, 130}, "", 40, kit::Role::Text, Align::Left);
    text->GetText()->SetWrap(true);
    text->AddBehaviour<kit::LocalizedText>(key, [r](const std::string& s) {
        return Replace(s, "{0}", std::to_string(FeatureLevel(r)));
    });
    row->SetActive(r == 0);
    return row;
}

}  // namespace

ProfileScreen::~ProfileScreen() {
    if (instance == this) instance = nullptr;
}

void ProfileScreen::OnEnable() { Refresh(); }

void ProfileScreen::Show() {
    if (MainMenu::intance) MainMenu::intance->OpenPanel(page);
    Open();
}

void ProfileScreen::Open() {
    if (ladder) ladder->PanelControl(true);
    else if (page) page->SetActive(true);
    Refresh();
}

void ProfileScreen::Close() {
    if (ladder) ladder->PanelControl(false);
    else if (page) page->SetActive(false);
    if (MainMenu::intance) MainMenu::intance->ClosePanel(page);
}

void ProfileScreen::Refresh() {
    std::string name = PlayerStats::nickname();
    if (nickname) nickname->SetText(name);
    if (initial) initial->SetText(name.empty() ? "?" : name.substr(0, 1));
    if (experience)
        experience->SetText(std::to_string(PlayerStats::experience()) + " / " +
                            std::to_string(ExpManager::ThresholdOf(PlayerStats::lvl())) + " XP");
    if (levelNumber) levelNumber->UpdateLevel();
    if (bar) bar->UpdateMask(false);
    if (ladder) ladder->UpdateView();
}

ProfileScreen* BuildProfileScreen(Node* parent) {
    Node* body = nullptr;
    Node* back = nullptr;
    Node* page = kit::Page(parent, "ProfileScreen", "Profile", nullptr, &body, &back);
    auto* self = page->AddBehaviour<ProfileScreen>();
    self->page = page;
    back->GetButton()->onClick.AddListener([self] { self->Close(); });
    Navigation::RegisterPanel(page, PanelKind::Panel);

    // Who and where: avatar, name, level and experience.
    Node* card = kit::Box(body, "PlayerCard", {40, 20, 1000, 430}, kit::Role::Card, 48);
    Node* avatar = kit::Box(card, "Avatar", {50, 50, 200, 200}, kit::Role::Accent, 100);
    self->initial = kit::Label(avatar, "Initial", {0, 0, 200, 200}, "", 100, kit::Role::OnAccent, Align::Center, true)->GetText();
    // The level sits on the avatar as a badge.
    Node* ring = kit::Box(card, "Badge", {180, 170, 100, 100}, kit::Role::Card, 50);
    Node* badge = kit::Box(ring, "Disc", {8, 8, 84, 84}, kit::Role::Text, 42);
    Node* number = kit::Label(badge, "LevelNumber", {0, 0, 84, 84}, "", 40, kit::Role::Card, Align::Center, true);
    self->levelNumber = number->AddBehaviour<LevelNumber>();
    self->nickname = kit::Label(card, "Nickname", {310, 60, 640, 80}, "", 56, kit::Role::Text, Align::Left, true)->GetText();
    self->experience = kit::Label(card, "Experience", {310, 150, 640, 60}, "", 40, kit::Role::Subtle, Align::Left)->GetText();
    self->bar = BuildLevelBar(card, "LevelBar", {50, 290, 900, 110}, false);

    // What opens next; row r once r entries are open.
    Node* unlock = kit::Box(body, "NewFunctions", {40, 480, 1000, 250}, kit::Role::Card, 48);
    kit::KeyLabel(unlock, "Header", {40, 20, 920, 60}, "Next unlock", 40, kit::Role::Subtle, Align::Left, true);
    Node* rows = unlock->CreateChild("Rows");
    rows->SetRect(40, 10, 920, 240);
    self->unlockRows.push_back(UnlockRow(rows, 0, "Opens Medium", "icon:play"));
    self->unlockRows.push_back(UnlockRow(rows, 1, "Opens Tournaments", "icon:trophy"));
    self->unlockRows.push_back(UnlockRow(rows, 2, "Opens Hard", "icon:play"));
    self->unlockRows.push_back(UnlockRow(rows, 3, "Opens Themes", "icon:palette"));
    self->unlockRows.push_back(UnlockRow(rows, 4, "Opens Expert", "icon:play"));
    self->newFunctions = unlock;

    // The ladder: one panel per level in a clipped viewport.
    Node* viewport = kit::Box(body, "Ladder", {40, 760, 1000, 960}, kit::Role::CardAlt, 48);
    viewport->SetClipsChildren(true);
    Node* content = viewport->CreateChild("Content");
    content->SetRect(0, 0, 1000, 960);
    auto* ladder = page->AddBehaviour<ProgressLevel>();
    ladder->_content = content;
    ladder->_view = page;
    ladder->selectedTop = (960 - ProgressLevel::kSelectedHeight) / 2;
    for (int i = 0; i < kLadderPanels; ++i) {
        Node* panel = kit::Box(content, "Level_" + std::to_string(i), {40, 0, 920, ProgressLevel::kPanelHeight},
                               kit::Fixed(Color::White()), 28);
        Node* xp = kit::Label(panel, "Experience", {440, 0, 440, 150}, "", 40, kit::Fixed(kLadderAccent), Align::Right, true);
        xp->SetActive(false);
        Node* name = kit::Label(panel, "Name", {40, 0, 400, 150}, "", 44, kit::Fixed(kLadderText), Align::Left, true);
        name->AddBehaviour<kit::LocalizedText>("LeveL", [i](const std::string& s) { return s + " " + std::to_string(i); });
        ladder->_panelslvl.push_back(panel);
    }
    self->ladder = ladder;
    page->SetActive(false);
    return self;
}
