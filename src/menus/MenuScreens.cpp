#include "menus/MenuScreens.h"

#include <iterator>
#include <string>

#include "play/Clock.h"
#include "play/Session.h"
#include "play/GameMode.h"
#include "menus/KeysHelp.h"
#include "menus/MainMenu.h"
#include "menus/Navigation.h"
#include "menus/OwnPuzzles.h"
#include "menus/PrintPanel.h"
#include "menus/RestartButton.h"
#include "play/DataGame.h"
#include "platform/Node.h"
#include "play/GameMode.h"
#include "themes/ClosedTheme.h"
#include "themes/Theme.h"
#include "themes/ThemeManager.h"
#include "ui/KeyboardFocus.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Anchors;
using engine::Color;
using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

// The handlers of the menu's buttons talk to the live components, which exist for as long as the
// home scene does.
MainMenu* Menu() { return MainMenu::intance; }

void OnClick(Node* n, std::function<void()> f) {
    auto& button = n->AddButton();
    if (f) button.onClick.AddListener(std::move(f));
}

std::string Replace(std::string s, const std::string& what, const std::string& with) {
    auto at = s.find(what);
    if (at != std::string::npos) s.replace(at, what.size(), with);
    return s;
}

// Keeps the new-game panel's experience and lock texts in step with the current configuration.
class NewGameTexts : public engine::Behaviour {
public:
    NewGameTexts(NewGamePanel panel, std::function<std::optional<DifficultyTerms>()> terms)
        : p_(panel), terms_(std::move(terms)) {}
    void OnEnable() override {
        auto terms = terms_ ? terms_() : std::nullopt;
        if (!terms) return;
        for (int d = 0; d < 4; ++d) {
            if (auto* t = p_.expLabels[d]->GetText())
                t->SetText("+" + std::to_string(terms->experience[d]) + " " + kit::T("XP"));
            if (auto* t = p_.lockTexts[d]->GetText())
                t->SetText(Replace(kit::T("Opens at level"), "{0}", std::to_string(terms->openingLevel[d])));
        }
    }

private:
    NewGamePanel p_;
    std::function<std::optional<DifficultyTerms>()> terms_;
};

constexpr float W = engine::kCanvasWidth;
constexpr float kNavHeight = 180;

// The new-game sheet stays light in every theme: its captions take a fixed dark grey once open.
const Color kSheet = Color::White();
const Color kSheetRow = Color::Bytes(240, 243, 248);
// Quiet, yet 4.5:1 on the sheet and its rows, veiled or not.
const Color kLockedText = Color::Bytes(100, 106, 117);
const Color kOpenText = Color{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};

// The theme's accent where it reads on the light sheet, else the first theme's.
Color SheetAccent() {
    Color a = kit::Colors().accent;
    return ContrastRatio(a, kSheetRow) >= 4.5 ? a : BuiltInThemes().front().accentColor;
}

// Keeps a piece where the anchors put it in its parent.
Node* Tie(Node* n, const Anchors& a) {
    n->SetAnchors(a);
    return n;
}

// For builders that shape their parts by the size they are given (buttons, switches); the place
// comes from anchors or a layout.
Rect Sized(Vec2 size) { return {0, 0, size.x, size.y}; }

// Pieces held to one side of their parent, `inset` in from that edge: a band as tall as the
// parent, a piece centred from top to bottom, or one whose top is at y.
Anchors LeftBand(float inset, float w) { return {0, 0, 0, 1, {inset, 0, inset + w, 0}}; }
Anchors RightBand(float inset, float w) { return {1, 0, 1, 1, {-inset - w, 0, -inset, 0}}; }
Anchors MiddleLeft(float inset, Vec2 size) { return {0, 0.5f, 0, 0.5f, {inset, -size.y / 2, inset + size.x, size.y / 2}}; }
Anchors MiddleRight(float inset, Vec2 size) {
    return {1, 0.5f, 1, 0.5f, {-inset - size.x, -size.y / 2, -inset, size.y / 2}};
}
Anchors TopRight(float inset, float y, Vec2 size) { return {1, 0, 1, 0, {-inset - size.x, y, -inset, y + size.y}}; }
// As wide as the parent less `inset` on each side, h high from y.
Anchors Across(float y, float h, float inset) { return {0, 0, 1, 0, {inset, y, -inset, y + h}}; }

// The height a column of n rows of equal height takes, with its padding.
float ColumnHeight(const kit::Flow& flow, std::size_t n, float rowHeight) {
    float rows = n * rowHeight + (n > 0 ? (n - 1) * flow.spacing : 0);
    return flow.padding.top + rows + flow.padding.bottom;
}

// Room between two pieces of a column.
void Gap(Node* column, float h) { kit::Group(column, "Gap", {0, 0, 0, h}); }

// The tabs' pages take the dialog above the tab bar.
Anchors AboveNavBar() { return Anchors::Fill({0, 0, 0, kNavHeight}); }

struct TileItem {
    const char* name;
    const char* sprite;
    const char* key;
    Node* HomeMenuScreen::*button;
};
// The Themes tile shows once the player's level opens the themes; the others close up around it.
const TileItem kTiles[] = {
    {"Statistics", "icon:chart", "Statistics", &HomeMenuScreen::statisticsButton},
    {"Themes", "icon:palette", "Themes", &HomeMenuScreen::themeButton},
    {"HowToPlay", "icon:cards", "How to play", &HomeMenuScreen::tutorialButton},
};
constexpr Vec2 kTileSize{313, 250};

struct TabItem {
    const char* sprite;
    const char* key;
};
const TabItem kTabs[] = {{"icon:home", "Home"}, {"icon:cards", "Collections"}, {"icon:trophy", "Tournaments"}};

// Easy, Medium, Hard, Expert: the game modes in order.
struct DifficultyItem {
    const char* name;
    const char* about;
};
const DifficultyItem kDifficulties[] = {
    {"Easy", "About Easy"}, {"Medium", "About Medium"}, {"Hard", "About Hard"}, {"Expert", "About Expert"}};
constexpr float kDifficultyRowHeight = 170;

// The pause dialog's buttons, top to bottom; the first is the one to press.
struct PauseAction {
    const char* name;
    const char* key;
    float height;
    float gapAbove;
    bool primary;
    float fontSize;
    Node* PauseDialog::*button;
    void (*onClick)();
};
const PauseAction kPauseActions[] = {
    {"Resume", "Resume", 120, 40, true, 50, &PauseDialog::resumeButton, [] { Menu()->ResumeGame(); }},
    {"Restart", "Restart", 110, 30, false, 46, &PauseDialog::restartButton, [] { Menu()->RestartGame(); }},
    {"Menu", "Main menu", 110, 25, false, 46, &PauseDialog::menuButton, [] { Menu()->PauseGame(); }},
};

Node* Tile(Node* row, const TileItem& item) {
    Node* tile = kit::Box(row, item.name, Sized(kTileSize), kit::Role::Card, 44);
    tile->AddButton();
    // Half a unit left of the tile's centre: centring it exactly redraws the icons' edges.
    kit::Icon(tile, "Icon", {106, 40, 100, 100}, item.sprite, kit::Role::Accent);
    Node* caption = Tie(kit::KeyLabel(tile, "Text", {}, item.key, 36, kit::Role::Text), Across(150, 90, 10));
    caption->GetText()->SetWrap(true);
    return tile;
}

// A small button of the game on the board, beside Continue: its icon, then its caption.
Node* GameTool(Node* column, const char* name, const char* sprite, const char* key, Vec2 size) {
    Node* tool = kit::Box(column, name, Sized(size), kit::Role::Card, 40);
    tool->AddButton();
    Tie(kit::Icon(tool, "Icon", {}, sprite, kit::Role::Accent), MiddleLeft(18, {48, 48}));
    Tie(kit::KeyLabel(tool, "Text", {}, key, 30, kit::Role::Text, Align::Left, true), Anchors::Fill({74, 0, 4, 0}));
    return tool;
}

Node* Tab(Node* bar, int i, float width, Node** icon, Node** text) {
    auto pal = kit::Colors();
    Node* tab = kit::Group(bar, "Tab" + std::to_string(i), {0, 0, width, kNavHeight});
    tab->AddButton();
    *icon = Tie(kit::Icon(tab, "Icon", {}, kTabs[i].sprite, kit::Fixed(pal.subtle)), Anchors::TopCentered(28, {80, 80}));
    *text = Tie(kit::KeyLabel(tab, "Text", {}, kTabs[i].key, 34, kit::Fixed(pal.subtle)), Anchors::Top(50, 112));
    return tab;
}

struct SwitchItem {
    const char* key;
    Node* SettingsPanel::*toggle;
};
const SwitchItem kSwitches[] = {
    {"Sound", &SettingsPanel::soundToggle},
    {"Highlight duplicates", &SettingsPanel::duplicateToggle},
    {"Highlight identical numbers", &SettingsPanel::identicalNumToggle},
    {"Remove notes automatically", &SettingsPanel::autoToggle},
};

// An accent icon goes with a caption in the text colour; a warning colours both.
struct LinkItem {
    const char* name;
    const char* sprite;
    const char* key;
    bool warning;
    Node* SettingsPanel::*button;
    void (*onClick)();
};
// The tutorial's row opens it through the menu's links.
const LinkItem kLinks[] = {
    {"HowToPlay", "icon:cards", "How to play", false, &SettingsPanel::tutorialButton, nullptr},
    {"Keys", "icon:menu", "Keyboard", false, &SettingsPanel::keysButton, [] { KeysHelp::instance->Show(); }},
    {"Rate", "icon:star", "Rate the game", false, &SettingsPanel::rateButton, [] { Menu()->OpenMarket(); }},
    {"Reset", "icon:close", "Reset progress", true, &SettingsPanel::resetButton, [] { Menu()->ResetAndStartNewGame(); }},
};
constexpr float kSettingRowHeight = 130;

// A card holding rows of equal height in a column, as tall as they need; returns the column.
Node* ListCard(Node* parent, const std::string& name, const kit::Flow& flow, std::size_t rows, float rowHeight) {
    Node* card = kit::Box(parent, name, {0, 0, 0, ColumnHeight(flow, rows, rowHeight)}, kit::Role::Card, 48);
    return Tie(kit::Column(card, "Rows", {}, flow), Anchors::Fill());
}

Node* SettingRow(Node* rows, const SwitchItem& item) {
    Node* row = kit::Group(rows, item.key, {0, 0, 0, kSettingRowHeight});
    Node* label = Tie(kit::KeyLabel(row, "Text", {}, item.key, 42, kit::Role::Text, Align::Left), LeftBand(0, 720));
    label->GetText()->SetWrap(true);
    constexpr Vec2 kSwitchSize{160, 70};
    return Tie(kit::Switch(row, "Switch", Sized(kSwitchSize)), MiddleRight(0, kSwitchSize));
}

Node* LinkRow(Node* rows, const LinkItem& item) {
    Node* row = kit::Group(rows, item.name, {0, 0, 0, kSettingRowHeight});
    auto& button = row->AddButton();
    if (item.onClick) button.onClick.AddListener(item.onClick);
    const kit::Tint warning = kit::Fixed(Color::Bytes(214, 69, 65));
    Tie(kit::Icon(row, "Icon", {}, item.sprite, item.warning ? warning : kit::Role::Accent), MiddleLeft(0, {70, 70}));
    Tie(kit::KeyLabel(row, "Text", {}, item.key, 42, item.warning ? warning : kit::Role::Text, Align::Left),
        Anchors::Fill({100, 0, 0, 0}));
    return row;
}

// Under the difficulties: a puzzle typed into the editor, or one from the clipboard. A pasted
// game in progress starts at once; a puzzle alone opens in the editor, to be looked at first.
void BuildOwnPuzzleRow(Node* content, NewGamePanel& s, const MenuLinks& links) {
    Gap(content, 20);
    constexpr float kHeight = 150, kSpacing = 20;
    Node* row = kit::Row(content, "OwnPuzzle", {0, 0, 0, kHeight}, {.spacing = kSpacing, .padding = {}, .lastFills = true});
    const float half = (W - 80 - kSpacing) / 2;
    auto button = [row, half](const char* name, const char* sprite, const char* key) {
        Node* b = kit::Box(row, name, {0, 0, half, kHeight}, kit::Fixed(kSheetRow), 40);
        b->AddButton();
        Tie(kit::Icon(b, "Icon", {}, sprite, kit::Fixed(SheetAccent())), MiddleLeft(36, {72, 72}));
        Node* caption = Tie(kit::KeyLabel(b, "Caption", {}, key, 36, kit::Fixed(kOpenText), Align::Left, true),
                            Anchors::Fill({136, 0, 20, 0}));
        caption->GetText()->SetWrap(true);
        return b;
    };
    s.createButton = button("Create", "icon:grid", "Create your own");
    s.pasteButton = button("Paste", "icon:paste", "Paste a puzzle");
    OnClick(s.createButton, [open = links.openEditor] {
        if (open) open(std::nullopt);
    });
    Node* error = s.pasteError;
    std::array<Node*, 2> message{s.warning, s.notWarning};
    OnClick(s.pasteButton, [open = links.openEditor, error, message] {
        PastedPuzzle pasted = ReadPastedPuzzle();
        if (!pasted.line) {
            for (Node* n : message) n->SetActive(false);
            error->GetText()->SetText(pasted.error);
            error->SetActive(true);
            return;
        }
        const logic::PuzzleLine& line = *pasted.line;
        if (line.progress) {
            DataGame progress = BoardOfGrids(line.givens, line.solution, &*line.progress);
            Menu()->StartCustomGame(BoardOfGrids(line.givens, line.solution), &progress);
        } else if (open) {
            open(line.givens);
        }
    });
}

}  // namespace

HomeMenuScreen BuildHomeMenu(Node* parent, const MenuLinks& links) {
    HomeMenuScreen s;
    s.dialog = Tie(kit::Box(parent, "MenuDialog", {}, kit::Role::Page), Anchors::Fill());
    kit::Backdrop(s.dialog, kit::Role::Page);

    // Top to bottom.
    constexpr float kHomeEdge = 40;
    s.homeTab = Tie(kit::Column(s.dialog, "HomeTab", {}, {.padding = {kHomeEdge, 70, kHomeEdge, 0}, .across = engine::Place::Stretch}),
                    AboveNavBar());
    constexpr float kBlockGap = 50, kButtonGap = 30;

    Node* titleRow = kit::Group(s.homeTab, "TitleRow", {0, 0, 0, 110});
    kit::KeyLabel(titleRow, "Title", {20, 0, 700, 110}, "Sudoku", 76, kit::Role::Text, Align::Left, true);
    s.settingsButton = Tie(kit::IconButton(titleRow, "Settings", Sized({110, 110}), "icon:settings", kit::Role::Text, nullptr),
                           RightBand(0, 110));
    Gap(s.homeTab, kBlockGap);

    s.playerCard = kit::Box(s.homeTab, "PlayerCard", {0, 0, 0, 330}, kit::Role::Card, 48);
    s.playerCard->AddButton();
    // The same picture as on the profile and the tournaments tab; the level rides on its corner.
    constexpr float kAvatar = 210, kBadge = 96;
    Node* avatar = Tie(kit::Box(s.playerCard, "Avatar", {}, kit::Role::CardAlt, kAvatar / 2), MiddleLeft(50, {kAvatar, kAvatar}));
    s.avatarPicture = Tie(kit::Group(avatar, "Picture", {}), Anchors::Fill(engine::Insets::All(10)));
    s.avatarPicture->AddImage();
    // Over the picture's lower right, overhanging it a little.
    constexpr float kOver = 20, kRight = 50 + kAvatar + kOver, kBottom = kAvatar / 2 + kOver;
    Node* badge = Tie(kit::Box(s.playerCard, "Badge", {}, kit::Role::Accent, kBadge / 2),
                      {0, 0.5f, 0, 0.5f, {kRight - kBadge, kBottom - kBadge, kRight, kBottom}});
    s.levelNumber = Tie(kit::Label(badge, "Level", {}, "0", 44, kit::Role::OnAccent, Align::Center, true), Anchors::Fill());
    kit::KeyLabel(s.playerCard, "Profile", {300, 50, 650, 70}, "Profile", 44, kit::Role::Text, Align::Left, true);
    // The level bar is built into the holder by the home scene.
    s.levelBarHolder = kit::Group(s.playerCard, "LevelBarHolder", {300, 140, 650, 130});
    Gap(s.homeTab, kBlockGap);

    // Continue, with what else the game on the board offers beside it: Copy over Print, and
    // Restart; and the gap under them. Without Continue (a weekly game, which the menu never
    // continues) Restart takes the rest of the row.
    constexpr float kResumeHeight = 200, kResumeGap = 20, kToolGap = 20;
    Node* resumeRow = kit::Row(s.homeTab, "ContinueRow", {0, 0, 0, kResumeHeight + kButtonGap},
                               {.spacing = kResumeGap, .padding = {}, .lastFills = true});
    const float continueWidth = W - 2 * kHomeEdge - 2 * (kResumeGap + kResumeHeight);
    s.continueButton = kit::Box(resumeRow, "Continue", {0, 0, continueWidth, kResumeHeight}, kit::Role::Accent, 56);
    s.continueButton->AddButton();
    Tie(kit::KeyLabel(s.continueButton, "Text", {}, "Continue", 58, kit::Role::OnAccent, Align::Center, true),
        Anchors::Top(80, 30));
    kit::Tint soft(kit::Role::OnAccent, 0.85f);
    s.continueCaption = Tie(kit::Label(s.continueButton, "Mode", {}, "", 40, soft), Anchors::Top(55, 115));
    Node* tools = kit::Column(resumeRow, "PuzzleTools", {0, 0, kResumeHeight, kResumeHeight},
                              {.spacing = kToolGap, .padding = {}, .across = engine::Place::Stretch});
    const Vec2 tool{kResumeHeight, (kResumeHeight - kToolGap) / 2};
    s.copyButton = GameTool(tools, "Copy", "icon:copy", "Copy", tool);
    s.printButton = GameTool(tools, "Print", "icon:print", "Print", tool);
    s.restartButton = BuildRestartButton(resumeRow, kResumeHeight);
    // Neither is offered before the clock of a board passes 0 (a pause in its first second, a
    // won board): the row closes up rather than leave a hole above New game.
    kit::OnShow(s.homeTab, [resumeRow] { resumeRow->SetActive(play::Session::Current().Seconds() > 0); });

    s.newGameButton = kit::Box(s.homeTab, "NewGame", {0, 0, 0, 160}, kit::Role::Card, 56);
    s.newGameButton->AddButton();
    Tie(kit::KeyLabel(s.newGameButton, "Text", {}, "New game", 54, kit::Role::Accent, Align::Center, true), Anchors::Fill());
    Gap(s.homeTab, kBlockGap);

    Node* tiles = kit::Row(s.homeTab, "Tiles", {0, 0, 0, kTileSize.y},
                           {.spacing = 30, .padding = {}, .along = engine::Place::Center, .across = engine::Place::Center});
    for (const TileItem& item : kTiles) s.*item.button = Tile(tiles, item);
    s.themeButton->SetActive(false);
    Gap(s.homeTab, kButtonGap);
    // The home scene builds the daily tasks' view here.
    s.dailyTasks = kit::Group(s.homeTab, "DailyTasks", {0, 0, 0, 380});

    // The collections screen fills this tab.
    s.collectionsTab = kit::Anchored(s.dialog, "CollectionsTab", AboveNavBar());
    // The tournaments screen builds itself into its tab (online/TournamentsScreen).
    s.tournamentsTab = kit::Anchored(s.dialog, "TournamentsTab", AboveNavBar());
    s.tournamentsTab->SetActive(false);

    Node* bar = Tie(kit::Box(s.dialog, "NavBar", {}, kit::Role::Card), Anchors::Bottom(kNavHeight));
    // The bar runs across a wide window; its tabs stay in the column.
    Node* across = kit::Backdrop(bar, kit::Role::Card);
    Tie(kit::Box(across, "Rule", {}, kit::Role::CardAlt), Anchors::Top(2));
    Node* tabs = Tie(kit::Row(bar, "Tabs", {}, {.padding = {}, .across = engine::Place::Stretch}), Anchors::Fill());
    static_assert(std::size(kTabs) == std::tuple_size_v<decltype(s.tabButtons)>);
    const float tabWidth = W / std::size(kTabs);
    for (int i = 0; i < static_cast<int>(std::size(kTabs)); ++i)
        s.tabButtons[i] = Tab(tabs, i, tabWidth, &s.tabIcons[i], &s.tabTexts[i]);
    // Over the top-right corner of the tab's icon.
    s.tournamentsLock =
        Tie(kit::Icon(s.tabButtons[2], "Lock", {}, "icon:lock", kit::Role::Subtle), {0.5f, 0, 0.5f, 0, {22, 18, 66, 62}});

    s.noticeLayer = kit::Anchored(s.dialog, "Notices", Anchors::Fill());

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

    // The home tab. Return with nothing focused carries on the game, or starts one.
    kit::MainButton(s.continueButton);
    kit::MainButton(s.newGameButton);
    OnClick(s.settingsButton, [nav] { nav->OpenSettings(); });
    OnClick(s.continueButton, [] { Menu()->ResumeGame(); });
    OnClick(s.newGameButton, [] { Menu()->OpenNewMenu(); });
    OnClick(s.playerCard, links.showProfile);
    OnClick(s.statisticsButton, links.showStatistics);
    OnClick(s.themeButton, [] { Menu()->ToggleThemeMenu(true); });
    OnClick(s.tutorialButton, links.startTutorial);
    OnClick(s.copyButton, [] { CopyCurrentPuzzle(); });
    OnClick(s.printButton, [] {
        if (PrintPanel::instance) PrintPanel::instance->Open();
    });

    s.dialog->SetActive(false);
    return s;
}

Node* BuildComingSoon(Node* parent, const char* name, const char* sprite, const char* titleKey) {
    Node* tab = kit::Anchored(parent, name, AboveNavBar());
    Tie(kit::KeyLabel(tab, "Title", {}, titleKey, 76, kit::Role::Text, Align::Left, true), Across(70, 110, 60));
    Node* card = Tie(kit::Box(tab, "Card", {}, kit::Role::Card, 56), Anchors::Centered({1000, 700}, {0, -100}));
    Node* lines = Tie(kit::Column(card, "Content", {}, {.padding = {0, 90, 0, 0}, .across = engine::Place::Center}),
                      Anchors::Fill());
    Node* disc = kit::Box(lines, "Disc", Sized({300, 300}), kit::Role::CardAlt, 150);
    Tie(kit::Icon(disc, "Icon", {}, sprite, kit::Role::Accent), Anchors::Centered({150, 150}));
    Gap(lines, 40);
    kit::KeyLabel(lines, "Soon", Sized({920, 90}), "Coming soon", 56, kit::Role::Text, Align::Center, true);
    Gap(lines, 10);
    Node* note = kit::KeyLabel(lines, "Note", Sized({840, 140}), "Coming soon note", 40, kit::Role::Subtle, Align::Top);
    note->GetText()->SetWrap(true);
    tab->SetActive(false);
    return tab;
}

NewGamePanel BuildNewGamePanel(Node* parent, const MenuLinks& links) {
    auto pal = kit::Colors();
    NewGamePanel s;
    s.background = Tie(kit::Group(parent, "NewGamePanel", {}), Anchors::Fill());
    kit::Backdrop(s.background, kit::Fixed(pal.scrim));
    // The sheet reaches below the screen's edge, so only its top corners are round.
    constexpr float kSheetHeight = 1240, kTucked = 60;
    s.menu = Tie(kit::Box(s.background, "Sheet", {}, kit::Fixed(kSheet), 56), Anchors::Bottom(kSheetHeight + kTucked, -kTucked));
    s.menu->AddButton();  // taps on the sheet stay on it instead of closing it
    Node* content = Tie(kit::Column(s.menu, "Content", {}, {.padding = {40, 40, 40, 0}, .across = engine::Place::Stretch}),
                        Anchors::Fill());
    Node* header = kit::Group(content, "Header", {0, 0, 0, 100});
    kit::KeyLabel(header, "Title", {20, 10, 820, 90}, "New game", 60, kit::Fixed(kOpenText), Align::Left, true);
    s.closeButton = Tie(kit::IconButton(header, "Close", Sized({100, 100}), "icon:close", kit::Fixed(kOpenText), nullptr),
                        RightBand(0, 100));
    Gap(content, 10);
    // One of the two lines shows, in the same place.
    Node* message = kit::Group(content, "Message", {0, 0, 0, 100});
    const Anchors line = Anchors::Fill({20, 0, 20, 0});
    Color warn = Color::Bytes(214, 69, 65);
    s.warning = Tie(kit::KeyLabel(message, "Warning", {}, "Progress will be lost", 40, kit::Fixed(warn), Align::Left), line);
    s.warning->GetText()->SetWrap(true);
    s.notWarning =
        Tie(kit::KeyLabel(message, "Choose", {}, "Choose a difficulty", 40, kit::Fixed(kLockedText), Align::Left), line);
    // What is wrong with a paste takes the message's place until the sheet opens again.
    s.pasteError = Tie(kit::Label(message, "PasteError", {}, "", 36, kit::Fixed(warn), Align::Left), line);
    s.pasteError->GetText()->SetWrap(true);
    s.pasteError->SetActive(false);
    Gap(content, 20);

    const kit::Flow rowsFlow{.spacing = 20, .padding = {}, .across = engine::Place::Stretch};
    Node* rows = kit::Column(content, "Difficulties",
                             {0, 0, 0, ColumnHeight(rowsFlow, std::size(kDifficulties), kDifficultyRowHeight)}, rowsFlow);
    static_assert(std::size(kDifficulties) == std::tuple_size_v<decltype(s.startButtons)>);
    for (int d = 0; d < static_cast<int>(std::size(kDifficulties)); ++d) {
        const DifficultyItem& item = kDifficulties[d];
        bool open = d == 0;
        Node* row = kit::Box(rows, std::string("Start") + item.name, {0, 0, 0, kDifficultyRowHeight}, kit::Fixed(kSheetRow), 40);
        row->AddButton().SetInteractable(open);
        s.startButtons[d] = row;
        // A locked row's icon takes the accent like an open one, under the veil.
        s.icons[d] = Tie(kit::Icon(row, "Icon", {}, open ? "icon:play" : "icon:lock", kit::Fixed(SheetAccent())),
                         MiddleLeft(40, {80, 80}));
        // The veil dims a locked row and its icon; the texts stay above it, readable.
        Color veil = kSheet;
        veil.a = 0.35f;
        s.locks[d] = Tie(kit::Box(row, "Lock", {}, kit::Fixed(veil), 40), Anchors::Fill());
        s.locks[d]->SetActive(!open);
        s.captions[d] = kit::KeyLabel(row, "Caption", {150, 22, 520, 70}, item.name, 50,
                                      kit::Fixed(open ? kOpenText : kLockedText), Align::Left, true);
        s.openTexts[d] = kit::KeyLabel(row, "About", {150, 95, 560, 55}, item.about, 34, kit::Fixed(kLockedText), Align::Left);
        s.openTexts[d]->SetActive(open);
        s.lockTexts[d] = kit::Label(row, "LockText", {150, 95, 560, 55}, "", 34, kit::Fixed(kLockedText), Align::Left);
        s.lockTexts[d]->SetActive(!open);
        s.expLabels[d] =
            Tie(kit::Label(row, "Exp", {}, "", 42, kit::Fixed(SheetAccent()), Align::Right, true), RightBand(40, 280));
        s.expLabels[d]->SetActive(open);
        OnClick(row, [d] { Menu()->StartGame(d); });
    }
    BuildOwnPuzzleRow(content, s, links);
    OnClick(s.closeButton, [] { Menu()->CloseNewMenu(); });
    kit::BackButtons(s.background, {s.closeButton});
    OnClick(s.background, [] { Menu()->CloseNewMenu(); });
    s.background->AddBehaviour<NewGameTexts>(s, links.difficultyTerms);
    kit::RegisterPanel(s.background, kit::PanelKind::Panel);
    s.background->SetActive(false);
    return s;
}

PauseDialog BuildPauseDialog(Node* parent) {
    PauseDialog s;
    Node* card = nullptr;
    s.panel = Tie(kit::ModalCard(parent, "PauseDialog", {}, &card), Anchors::Fill());
    Tie(card, Anchors::Centered({900, 860}));
    Node* lines = Tie(kit::Column(card, "Content", {}, {.padding = {0, 50, 0, 0}, .across = engine::Place::Center}),
                      Anchors::Fill());
    Node* disc = kit::Box(lines, "Disc", Sized({160, 160}), kit::Role::CardAlt, 80);
    Tie(kit::Icon(disc, "Icon", {}, "icon:pause", kit::Role::Accent), Anchors::Centered({90, 90}));
    Gap(lines, 20);
    kit::KeyLabel(lines, "Title", Sized({820, 90}), "Paused", 64, kit::Role::Text, Align::Center, true);
    s.status = kit::Label(lines, "Status", Sized({820, 60}), "", 42, kit::Role::Subtle);
    for (const PauseAction& action : kPauseActions) {
        Gap(lines, action.gapAbove);
        s.*action.button = kit::TextButton(lines, action.name, Sized({760, action.height}), action.key,
                                           action.primary ? kit::Role::Accent : kit::Role::CardAlt,
                                           action.primary ? kit::Role::OnAccent : kit::Role::Accent, action.onClick,
                                           action.fontSize);
        if (action.primary) kit::MainButton(s.*action.button);
    }
    kit::BackButtons(s.panel, {s.resumeButton});
    Node* status = s.status;
    kit::OnShow(s.panel, [status] {
        int mode = play::Session::Current().Mode();
        status->GetText()->SetText(kit::T(GameModeName(mode)) + " - " +
                                   play::TimeText(play::Session::Current().Seconds()));
    });
    s.panel->SetActive(false);
    return s;
}

ThemePanel BuildThemePanel(Node* parent, const MenuLinks& links) {
    ThemePanel s;
    Node* card = nullptr;
    const auto& themes = BuiltInThemes();
    const auto& names = BuiltInThemeNames();
    // One row per theme under the title; the card is as tall as its rows need.
    const kit::Flow list{.spacing = 20, .padding = {40, 180, 40, 80}, .across = engine::Place::Stretch};
    constexpr float kRowHeight = 130;
    s.panel = Tie(kit::ModalCard(parent, "ThemePanel", {}, &card), Anchors::Fill());
    Tie(card, Anchors::Centered({960, ColumnHeight(list, themes.size(), kRowHeight)}));
    kit::KeyLabel(card, "Title", {50, 50, 760, 90}, "Themes", 60, kit::Role::Text, Align::Left, true);
    s.closeButton = Tie(kit::IconButton(card, "Close", Sized({100, 100}), "icon:close", kit::Role::Text, nullptr),
                        TopRight(40, 40, {100, 100}));
    Node* rows = Tie(kit::Column(card, "Rows", {}, list), Anchors::Fill());
    auto* tm = ThemeManager::intance;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const Theme& t = themes[i];
        // The item's own background is the theme manager's to colour: white, or the accent when picked.
        Node* item = kit::Box(rows, "Theme" + std::to_string(i), {0, 0, 0, kRowHeight}, kit::Fixed(Color::White()), 36);
        Node* face = Tie(kit::Box(item, "Face", {}, kit::Fixed(t.backgroundMain), 30), Anchors::Fill(engine::Insets::All(8)));
        // The theme's three colours as overlapping discs.
        const kit::Flow overlapping{.spacing = -10, .padding = {24, 0, 0, 0}, .across = engine::Place::Center};
        Node* swatches = Tie(kit::Row(face, "Swatches", {}, overlapping), Anchors::Fill());
        const Color colours[] = {t.accentColor, t.lightColor, t.darkColor};
        for (int k = 0; k < 3; ++k) kit::Box(swatches, "Swatch" + std::to_string(k), Sized({80, 80}), kit::Fixed(colours[k]), 40);
        Tie(kit::KeyLabel(face, "Name", {}, i < names.size() ? names[i] : "", 44, kit::Fixed(t.darkColor), Align::Left, true),
            LeftBand(260, 440));
        Node* mark = Tie(kit::Icon(face, "Selected", {}, "icon:check", kit::Fixed(t.accentColor)), TopRight(34, 27, {70, 70}));
        mark->SetActive(false);
        if (tm) {
            tm->backgrounds.emplace_back(item);
            tm->selectedTexts.emplace_back(mark);
        }
        int index = static_cast<int>(i);
        OnClick(item, [index, picked = links.themePicked] {
            if (ThemeManager::intance) ThemeManager::intance->ChangeTheme(index);
            if (picked) picked();
        });
        s.items.push_back(item);
        // Every theme but the first opens through its set, shown in its place until then.
        if (i > 0) BuildClosedTheme(rows, item, index, kRowHeight);
    }
    s.closeButton->GetButton()->onClick.AddListener([] { Menu()->ToggleThemeMenu(false); });
    kit::BackButtons(s.panel, {s.closeButton});
    kit::RegisterPanel(s.panel, kit::PanelKind::Panel);
    s.panel->SetActive(false);
    return s;
}

SettingsPanel BuildSettingsPanel(Node* parent, const MenuLinks& links) {
    SettingsPanel s;
    Node* body = nullptr;
    s.panel = kit::Page(parent, "SettingsPanel", "Settings", [] { Navigation::Instance->CloseSettings(); }, &body,
                        &s.closeButton);
    const kit::Flow cardsFlow{.spacing = 40, .padding = {40, 20, 40, 0}, .across = engine::Place::Stretch};
    Node* cards = Tie(kit::Column(body, "Cards", {}, cardsFlow), Anchors::Fill());
    Node* switches = ListCard(cards, "Switches", {.spacing = 10, .padding = {40, 20, 40, 30}, .across = engine::Place::Stretch},
                              std::size(kSwitches), kSettingRowHeight);
    for (const SwitchItem& item : kSwitches) s.*item.toggle = SettingRow(switches, item);
    Node* linkRows = ListCard(cards, "Links", {.spacing = 15, .padding = {40, 20, 40, 20}, .across = engine::Place::Stretch},
                           std::size(kLinks), kSettingRowHeight);
    for (const LinkItem& item : kLinks) s.*item.button = LinkRow(linkRows, item);
    OnClick(s.tutorialButton, links.startTutorial);
    if (links.moreSettings) links.moreSettings(cards);
    BuildKeysHelp(s.panel);
    kit::RegisterPanel(s.panel, kit::PanelKind::Panel);
    s.panel->SetActive(false);
    return s;
}
