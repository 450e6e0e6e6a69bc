#include "menus/MenuScreens.h"

#include <string>

#include "board/GameManager.h"
#include "board/GameModeType.h"
#include "board/SudokuManager.h"
#include "menus/MainMenu.h"
#include "menus/Navigation.h"
#include "platform/Node.h"
#include "progression/Achievements.h"
#include "progression/ExpManager.h"
#include "progression/ProfileScreen.h"
#include "progression/StatisticsScreen.h"
#include "themes/Theme.h"
#include "themes/ThemeManager.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Color;
using engine::Node;

namespace {

// The handlers of the menu's buttons talk to the live components, which exist for as long as the
// home scene does.
MainMenu* Menu() { return MainMenu::intance; }

void OnClick(Node* n, std::function<void()> f) { n->AddButton().onClick.AddListener(std::move(f)); }

std::string Replace(std::string s, const std::string& what, const std::string& with) {
    auto at = s.find(what);
    if (at != std::string::npos) s.replace(at, what.size(), with);
    return s;
}

// Keeps the new-game panel's experience and lock texts in step with the current configuration.
class NewGameTexts : public engine::Behaviour {
public:
    explicit NewGameTexts(NewGamePanel panel) : p_(panel) {}
    void OnEnable() override {
        auto* exp = ExpManager::instance;
        if (!exp) return;
        const int grants[4] = {exp->ExpForEasyGame(), exp->ExpForNormalGame(), exp->ExpForHardGame(), exp->ExpForExpertGame()};
        const int levels[4] = {0, exp->levelMedium(), exp->levelHard(), exp->levelExpert()};
        for (int d = 0; d < 4; ++d) {
            if (auto* t = p_.expLabels[d]->GetText()) t->SetText("+" + std::to_string(grants[d]) + " XP");
            if (auto* t = p_.lockTexts[d]->GetText())
                t->SetText(Replace(kit::T("Opens at level"), "{0}", std::to_string(levels[d])));
        }
    }

private:
    NewGamePanel p_;
};

constexpr float W = engine::kCanvasWidth;
constexpr float H = engine::kCanvasHeight;
constexpr float kNavHeight = 180;

// The new-game sheet stays light in every theme: its captions take a fixed dark grey once open.
const Color kSheet = Color::White();
const Color kSheetRow = Color::Bytes(240, 243, 248);
const Color kLockedText = Color::Bytes(160, 164, 172);
const Color kOpenText = Color{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};

// The theme's accent where it reads on the light sheet, else the first theme's.
Color SheetAccent() {
    Color a = kit::Colors().accent;
    return ContrastRatio(a, kSheetRow) >= 4.5 ? a : BuiltInThemes().front().accentColor;
}

Node* Tile(Node* row, const std::string& name, const std::string& sprite, const std::string& key) {
    Node* tile = kit::Box(row, name, {0, 0, 313, 250}, kit::Role::Card, 44);
    tile->AddButton();
    kit::Icon(tile, "Icon", {106, 40, 100, 100}, sprite, kit::Role::Accent);
    Node* caption = kit::KeyLabel(tile, "Text", {10, 150, 293, 90}, key, 36, kit::Role::Text);
    caption->GetText()->SetWrap(true);
    return tile;
}

Node* Tab(Node* bar, int i, const std::string& sprite, const std::string& key, Node** icon, Node** text) {
    auto pal = kit::Colors();
    Node* tab = bar->CreateChild("Tab" + std::to_string(i));
    tab->SetRect(i * (W / 3), 0, W / 3, kNavHeight);
    tab->AddButton();
    *icon = kit::Icon(tab, "Icon", {W / 6 - 40, 28, 80, 80}, sprite, kit::Fixed(pal.subtle));
    *text = kit::KeyLabel(tab, "Text", {0, 112, W / 3, 50}, key, 34, kit::Fixed(pal.subtle));
    return tab;
}

Node* SettingRow(Node* card, float y, const std::string& key, Node** toggle) {
    Node* row = card->CreateChild(key);
    row->SetRect(40, y, 920, 130);
    Node* label = kit::KeyLabel(row, "Text", {0, 0, 720, 130}, key, 42, kit::Role::Text, Align::Left);
    label->GetText()->SetWrap(true);
    *toggle = kit::Switch(row, "Switch", {760, 30, 160, 70});
    return row;
}

// An accent icon goes with a caption in the text colour; any other icon colour is the caption's too.
Node* LinkRow(Node* card, float y, const std::string& name, const std::string& sprite, const std::string& key,
              kit::Tint icon, kit::Tint caption) {
    Node* row = card->CreateChild(name);
    row->SetRect(40, y, 920, 130);
    row->AddButton();
    kit::Icon(row, "Icon", {0, 30, 70, 70}, sprite, icon);
    kit::KeyLabel(row, "Text", {100, 0, 820, 130}, key, 42, caption, Align::Left);
    return row;
}

}  // namespace

HomeMenuScreen BuildHomeMenu(Node* parent) {
    HomeMenuScreen s;
    s.dialog = kit::Box(parent, "MenuDialog", {0, 0, W, H}, kit::Role::Page);

    s.homeTab = s.dialog->CreateChild("HomeTab");
    s.homeTab->SetRect(0, 0, W, H - kNavHeight);
    kit::KeyLabel(s.homeTab, "Title", {60, 70, 700, 110}, "Sudoku", 76, kit::Role::Text, Align::Left, true);
    s.settingsButton = kit::IconButton(s.homeTab, "Settings", {930, 70, 110, 110}, "icon:settings", kit::Role::Text, nullptr);

    s.playerCard = kit::Box(s.homeTab, "PlayerCard", {40, 230, 1000, 330}, kit::Role::Card, 48);
    s.playerCard->AddButton();
    Node* badge = kit::Box(s.playerCard, "Badge", {50, 60, 210, 210}, kit::Role::Accent, 105);
    s.levelNumber = kit::Label(badge, "Level", {0, 0, 210, 210}, "0", 96, kit::Role::OnAccent, Align::Center, true);
    kit::KeyLabel(s.playerCard, "Profile", {300, 50, 650, 70}, "Profile", 44, kit::Role::Text, Align::Left, true);
    s.levelBarHolder = s.playerCard->CreateChild("LevelBarHolder");
    s.levelBarHolder->SetRect(300, 140, 650, 130);

    s.continueButton = kit::Box(s.homeTab, "Continue", {40, 610, 1000, 200}, kit::Role::Accent, 56);
    s.continueButton->AddButton();
    kit::KeyLabel(s.continueButton, "Text", {0, 30, 1000, 80}, "Continue", 58, kit::Role::OnAccent, Align::Center, true);
    kit::Tint soft(kit::Role::OnAccent, 0.85f);
    s.continueCaption = kit::Label(s.continueButton, "Mode", {0, 115, 1000, 55}, "", 40, soft);

    s.newGameButton = kit::Box(s.homeTab, "NewGame", {40, 840, 1000, 160}, kit::Role::Card, 56);
    s.newGameButton->AddButton();
    kit::KeyLabel(s.newGameButton, "Text", {0, 0, 1000, 160}, "New game", 54, kit::Role::Accent, Align::Center, true);

    Node* tiles = s.homeTab->CreateChild("Tiles");
    tiles->SetRect(40, 1050, 1000, 250);
    auto& layout = tiles->AddLayout(engine::LayoutKind::Horizontal);
    layout.spacing = 30;
    s.statisticsButton = Tile(tiles, "Statistics", "icon:chart", "Statistics");
    s.themeButton = Tile(tiles, "Themes", "icon:palette", "Themes");
    s.tutorialButton = Tile(tiles, "HowToPlay", "icon:cards", "How to play");
    s.themeButton->SetActive(false);

    s.collectionsTab = BuildComingSoon(s.dialog, "CollectionsTab", "icon:cards", "Collections");
    // The tournaments screen builds itself into its tab (online/TournamentsScreen).
    s.tournamentsTab = kit::Group(s.dialog, "TournamentsTab", {0, 0, W, H - kNavHeight});
    s.tournamentsTab->SetActive(false);

    Node* bar = kit::Box(s.dialog, "NavBar", {0, H - kNavHeight, W, kNavHeight}, kit::Role::Card);
    kit::Box(bar, "Rule", {0, 0, W, 2}, kit::Role::CardAlt);
    const char* sprites[3] = {"icon:home", "icon:cards", "icon:trophy"};
    const char* keys[3] = {"Home", "Collections", "Tournaments"};
    for (int i = 0; i < 3; ++i) s.tabButtons[i] = Tab(bar, i, sprites[i], keys[i], &s.tabIcons[i], &s.tabTexts[i]);
    s.tournamentsLock = kit::Icon(s.tabButtons[2], "Lock", {W / 6 + 22, 18, 44, 44}, "icon:lock", kit::Role::Subtle);

    s.noticeLayer = s.dialog->CreateChild("Notices");
    s.noticeLayer->SetRect(0, 0, W, H);

    // The tabs.
    Navigation* nav = s.dialog->AddBehaviour<Navigation>();
    s.navigation = nav;
    nav->_menu = {s.homeTab, s.collectionsTab, s.tournamentsTab};
    for (int i = 0; i < 3; ++i) {
        nav->_images.push_back(s.tabIcons[i]);
        nav->_texts.push_back(s.tabTexts[i]);
        OnClick(s.tabButtons[i], [nav, i] { nav->OpenMenu(i); });
    }
    auto tint = [nav] {
        auto pal = kit::Colors();
        nav->_pressedColor = pal.accent;
        nav->_unpressedColor = pal.subtle;
    };
    tint();
    kit::OnRepaint(s.dialog, [nav, tint] {
        tint();
        nav->Retint();
    });
    nav->_continueButton = s.continueButton;
    nav->OpenMenu(0);

    // The home tab.
    OnClick(s.settingsButton, [nav] { nav->OpenSettings(); });
    OnClick(s.continueButton, [] { Menu()->ResumeGame(); });
    OnClick(s.newGameButton, [] { Menu()->OpenNewMenu(); });
    OnClick(s.playerCard, [] { ProfileScreen::instance->Show(); });
    OnClick(s.statisticsButton, [] { StatisticsScreen::instance->Show(); });
    OnClick(s.themeButton, [] { Menu()->ToggleThemeMenu(true); });
    OnClick(s.tutorialButton, [] { Achievements::instance->StartLearning(); });

    s.dialog->SetActive(false);
    return s;
}

Node* BuildComingSoon(Node* parent, const char* name, const char* sprite, const char* titleKey) {
    Node* tab = parent->CreateChild(name);
    tab->SetRect(0, 0, W, H - kNavHeight);
    kit::KeyLabel(tab, "Title", {60, 70, 960, 110}, titleKey, 76, kit::Role::Text, Align::Left, true);
    Node* card = kit::Box(tab, "Card", {40, 420, 1000, 700}, kit::Role::Card, 56);
    kit::Box(card, "Disc", {350, 90, 300, 300}, kit::Role::CardAlt, 150);
    kit::Icon(card, "Icon", {425, 165, 150, 150}, sprite, kit::Role::Accent);
    kit::KeyLabel(card, "Soon", {40, 430, 920, 90}, "Coming soon", 56, kit::Role::Text, Align::Center, true);
    Node* note = kit::KeyLabel(card, "Note", {80, 530, 840, 140}, "Coming soon note", 40, kit::Role::Subtle, Align::Top);
    note->GetText()->SetWrap(true);
    tab->SetActive(false);
    return tab;
}

NewGamePanel BuildNewGamePanel(Node* parent) {
    auto pal = kit::Colors();
    NewGamePanel s;
    s.background = kit::Box(parent, "NewGamePanel", {0, 0, W, H}, kit::Fixed(pal.scrim));
    s.menu = kit::Box(s.background, "Sheet", {0, 700, W, H - 700 + 60}, kit::Fixed(kSheet), 56);
    s.menu->AddButton();  // taps on the sheet stay on it instead of closing it
    kit::KeyLabel(s.menu, "Title", {60, 50, 820, 90}, "New game", 60, kit::Fixed(kOpenText), Align::Left, true);
    s.closeButton = kit::IconButton(s.menu, "Close", {940, 40, 100, 100}, "icon:close", kit::Fixed(kOpenText), nullptr);
    Color warn = Color::Bytes(214, 69, 65);
    s.warning = kit::KeyLabel(s.menu, "Warning", {60, 150, 960, 80}, "Progress will be lost", 40, kit::Fixed(warn), Align::Left);
    s.warning->GetText()->SetWrap(true);
    s.notWarning = kit::KeyLabel(s.menu, "Choose", {60, 150, 960, 80}, "Choose a difficulty", 40, kit::Fixed(kLockedText), Align::Left);
    const char* names[4] = {"Easy", "Medium", "Hard", "Expert"};
    const char* notes[4] = {"About Easy", "About Medium", "About Hard", "About Expert"};
    for (int d = 0; d < 4; ++d) {
        bool open = d == 0;
        Node* row = kit::Box(s.menu, std::string("Start") + names[d], {40, 250 + d * 190.0f, 1000, 170}, kit::Fixed(kSheetRow), 40);
        row->AddButton().SetInteractable(open);
        s.startButtons[d] = row;
        // The veil dims a locked row; its icon takes the accent like an open one.
        s.icons[d] = kit::Icon(row, "Icon", {40, 45, 80, 80}, open ? "icon:play" : "icon:lock", kit::Fixed(SheetAccent()));
        s.captions[d] = kit::KeyLabel(row, "Caption", {150, 22, 520, 70}, names[d], 50, kit::Fixed(open ? kOpenText : kLockedText),
                                      Align::Left, true);
        s.openTexts[d] = kit::KeyLabel(row, "About", {150, 95, 560, 55}, notes[d], 34, kit::Fixed(kLockedText), Align::Left);
        s.openTexts[d]->SetActive(open);
        s.lockTexts[d] = kit::Label(row, "LockText", {150, 95, 560, 55}, "", 34, kit::Fixed(kLockedText), Align::Left);
        s.lockTexts[d]->SetActive(!open);
        s.expLabels[d] = kit::Label(row, "Exp", {680, 0, 280, 170}, "", 42, kit::Fixed(SheetAccent()), Align::Right, true);
        s.expLabels[d]->SetActive(open);
        Color veil = kSheet;
        veil.a = 0.35f;
        s.locks[d] = kit::Box(row, "Lock", {0, 0, 1000, 170}, kit::Fixed(veil), 40);
        s.locks[d]->SetActive(!open);
        OnClick(row, [d] { Menu()->StartGame(d); });
    }
    OnClick(s.closeButton, [] { Menu()->CloseNewMenu(); });
    OnClick(s.background, [] { Menu()->CloseNewMenu(); });
    s.background->AddBehaviour<NewGameTexts>(s);
    Navigation::RegisterPanel(s.background, PanelKind::Panel);
    s.background->SetActive(false);
    return s;
}

PauseDialog BuildPauseDialog(Node* parent) {
    PauseDialog s;
    Node* card = nullptr;
    const float w = 900, h = 860;
    s.panel = kit::ModalCard(parent, "PauseDialog", {(W - w) / 2, (H - h) / 2, w, h}, &card);
    kit::Box(card, "Disc", {w / 2 - 80, 50, 160, 160}, kit::Role::CardAlt, 80);
    kit::Icon(card, "Icon", {w / 2 - 45, 85, 90, 90}, "icon:pause", kit::Role::Accent);
    kit::KeyLabel(card, "Title", {40, 230, w - 80, 90}, "Paused", 64, kit::Role::Text, Align::Center, true);
    s.status = kit::Label(card, "Status", {40, 320, w - 80, 60}, "", 42, kit::Role::Subtle);
    s.resumeButton = kit::TextButton(card, "Resume", {70, 420, w - 140, 120}, "Resume", kit::Role::Accent, kit::Role::OnAccent, nullptr, 50);
    s.restartButton = kit::TextButton(card, "Restart", {70, 570, w - 140, 110}, "Restart", kit::Role::CardAlt, kit::Role::Accent, nullptr);
    s.menuButton = kit::TextButton(card, "Menu", {70, 705, w - 140, 110}, "Main menu", kit::Role::CardAlt, kit::Role::Accent, nullptr);
    Node* status = s.status;
    kit::OnShow(s.panel, [status] {
        int mode = GameManager::GameMode();
        status->GetText()->SetText(kit::T(GameModeName(mode >= 0 && mode <= 3 ? mode : 0)) + " - " +
                                   GameManager::GetTimeString(GameManager::GameTime()));
    });
    OnClick(s.resumeButton, [] { Menu()->ResumeGame(); });
    OnClick(s.restartButton, [] { Menu()->RestartGame(); });
    OnClick(s.menuButton, [] { Menu()->PauseGame(); });
    s.panel->SetActive(false);
    return s;
}

ThemePanel BuildThemePanel(Node* parent) {
    ThemePanel s;
    Node* card = nullptr;
    const auto& themes = BuiltInThemes();
    const auto& names = BuiltInThemeNames();
    const float w = 960, rowH = 150;
    const float h = 200 + rowH * themes.size() + 40;
    s.panel = kit::ModalCard(parent, "ThemePanel", {(W - w) / 2, (H - h) / 2, w, h}, &card);
    kit::KeyLabel(card, "Title", {50, 50, 760, 90}, "Themes", 60, kit::Role::Text, Align::Left, true);
    s.closeButton = kit::IconButton(card, "Close", {w - 140, 40, 100, 100}, "icon:close", kit::Role::Text, nullptr);
    auto* tm = ThemeManager::intance;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const Theme& t = themes[i];
        // The item's own background is the theme manager's to colour: white, or the accent when picked.
        Node* item = kit::Box(card, "Theme" + std::to_string(i), {40, 180 + rowH * i, w - 80, rowH - 20}, kit::Fixed(Color::White()), 36);
        Node* face = kit::Box(item, "Face", {8, 8, w - 96, rowH - 36}, kit::Fixed(t.backgroundMain), 30);
        for (int k = 0; k < 3; ++k) {
            Color swatch = k == 0 ? t.accentColor : k == 1 ? t.lightColor : t.darkColor;
            kit::Box(face, "Swatch" + std::to_string(k), {24 + k * 70.0f, 17, 80, 80}, kit::Fixed(swatch), 40);
        }
        kit::KeyLabel(face, "Name", {260, 0, 440, rowH - 36}, i < names.size() ? names[i] : "", 44, kit::Fixed(t.darkColor),
                                   Align::Left, true);
        Node* mark = kit::Icon(face, "Selected", {w - 200, 27, 70, 70}, "icon:check", kit::Fixed(t.accentColor));
        mark->SetActive(false);
        if (tm) {
            tm->backgrounds.emplace_back(item);
            tm->selectedTexts.emplace_back(mark);
        }
        int index = static_cast<int>(i);
        OnClick(item, [index] {
            if (ThemeManager::intance) ThemeManager::intance->ChangeTheme(index);
            if (SudokuManager::intance) SudokuManager::intance->UpdateUI();
        });
        s.items.push_back(item);
    }
    s.closeButton->GetButton()->onClick.AddListener([] { Menu()->ToggleThemeMenu(false); });
    Navigation::RegisterPanel(s.panel, PanelKind::Panel);
    s.panel->SetActive(false);
    return s;
}

SettingsPanel BuildSettingsPanel(Node* parent) {
    SettingsPanel s;
    Node* body = nullptr;
    s.panel = kit::Page(parent, "SettingsPanel", "Settings", [] { Navigation::Instance->CloseSettings(); }, &body,
                        &s.closeButton);
    Node* switches = kit::Box(body, "Switches", {40, 20, 1000, 600}, kit::Role::Card, 48);
    SettingRow(switches, 20, "Sound", &s.soundToggle);
    SettingRow(switches, 160, "Highlight duplicates", &s.duplicateToggle);
    SettingRow(switches, 300, "Highlight identical numbers", &s.identicalNumToggle);
    SettingRow(switches, 440, "Remove notes automatically", &s.autoToggle);
    Node* links = kit::Box(body, "Links", {40, 660, 1000, 460}, kit::Role::Card, 48);
    s.tutorialButton = LinkRow(links, 20, "HowToPlay", "icon:cards", "How to play", kit::Role::Accent, kit::Role::Text);
    s.rateButton = LinkRow(links, 165, "Rate", "icon:star", "Rate the game", kit::Role::Accent, kit::Role::Text);
    const kit::Tint danger = kit::Fixed(Color::Bytes(214, 69, 65));
    s.resetButton = LinkRow(links, 310, "Reset", "icon:close", "Reset progress", danger, danger);
    OnClick(s.tutorialButton, [] { Achievements::instance->StartLearning(); });
    OnClick(s.rateButton, [] { Menu()->OpenMarket(); });
    OnClick(s.resetButton, [] { Menu()->ResetAndStartNewGame(); });
    Navigation::RegisterPanel(s.panel, PanelKind::Panel);
    s.panel->SetActive(false);
    return s;
}
