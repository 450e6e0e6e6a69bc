#include "board/PlayScreen.h"

#include <functional>
#include <string>

#include "board/Block.h"
#include "board/ErrorSettings.h"
#include "board/GameManager.h"
#include "board/GetStartHint.h"
#include "board/Hint.h"
#include "board/NumberDragHandler.h"
#include "board/SudokuManager.h"
#include "menus/FirstExperience.h"
#include "menus/MainMenu.h"
#include "menus/Navigation.h"
#include "platform/Node.h"
#include "ui/ScreenKit.h"
#include "themes/ThemeManager.h"

using engine::Align;
using engine::Color;
using engine::Node;
using kit::Role;

namespace {

// Board geometry on the 1080-wide canvas: thick lines between boxes, thin ones between cells.
constexpr float kBoardX = 24, kBoardY = 268, kBoardSide = 1032;
constexpr float kThick = 6, kThin = 3;
constexpr float kBox = (kBoardSide - 4 * kThick) / 3;  // 336
constexpr float kCell = (kBox - 2 * kThin) / 3;        // 110

const Theme& Current() { return ThemeManager::CurrentTheme(); }

// Digits and notes take their colours from the board as the game goes.
const kit::Tint kByBoard = kit::Fixed(engine::Text{}.GetColor());

// One cell: background, digit, notes grid and the cover used for pausing and flashes.
Node* MakeCell(Node* parent) {
    Node* cell = kit::Group(parent, "cell", {0, 0, kCell, kCell});
    Block* b = cell->AddBehaviour<Block>();
    cell->AddImage().SetColor(Current().boxNormalColor);
    b->bg = cell;
    b->btn = &cell->AddButton();

    Node* lbl = kit::Label(cell, "lbl", {0, 0, kCell, kCell}, "", 74, kByBoard);
    b->lbl = lbl;

    Node* hints = kit::Group(cell, "hints", {0, 0, kCell, kCell});
    auto& grid = hints->AddLayout(engine::LayoutKind::Grid);
    grid.columns = 3;
    grid.cellSize = {kCell / 3, kCell / 3};
    for (int d = 1; d <= 9; ++d) {
        Node* note = kit::Label(hints, "hint" + std::to_string(d), {0, 0, kCell / 3, kCell / 3}, "", 30, kByBoard);
        b->hintLbl[d - 1] = note;
    }
    hints->AddBehaviour<Hint>();
    b->hintParent = hints;

    Node* cover = kit::Group(cell, "upperBg", {0, 0, kCell, kCell});
    cover->AddImage().SetColor(Color::White());
    cover->SetActive(false);
    b->upperBg = cover;
    return cell;
}

void BuildTopBar(Node* screen, SudokuManager* sm, ErrorSettings* errors, PlayScreen& out) {
    Node* bar = kit::Group(screen, "TopBar", {0, 36, 1080, 190});

    Node* mode = kit::Label(bar, "Mode", {40, 40, 300, 80}, "", 52, Role::Text, Align::Left, true);

    Node* lives = kit::Group(bar, "Lives", {340, 10, 400, 170});
    errors->LosePanel = lives;
    lives->SetActive(false);  // shown by the first resume of the run
    Node* row = kit::Group(lives, "Hearts", {0, 8, 400, 64});
    auto& layout = row->AddLayout(engine::LayoutKind::Horizontal);
    layout.spacing = 14;
    for (int k = 0; k < 5; ++k) {
        Node* slot = kit::Icon(row, "Life" + std::to_string(k), {0, 0, 60, 60}, "icon:heart-outline", Role::Accent);
        Node* full = kit::Icon(slot, "Full", {0, 0, 60, 60}, "icon:heart", Role::Accent);
        errors->_lifes.push_back(slot);
        errors->_fullLifes.push_back(full);
    }
    errors->_errorString = kit::Label(lives, "MistakesText", {0, 84, 400, 56}, "", 36, Role::Text);

    Node* clock = kit::Label(bar, "Clock", {680, 40, 230, 80}, "00 : 00", 48, Role::Text, Align::Right, true);

    // The pause button and its first-game stand-in look alike, and both refuse input while the
    // board takes none (paused, solved, or its game-over sequence running).
    auto pauseLike = [bar](const std::string& name, std::function<void()> action) {
        Node* button = kit::Box(bar, name, {944, 28, 104, 104}, Role::Secondary, 52);
        button->AddButton().onClick.AddListener(std::move(action));
        kit::Icon(button, "Icon", {24, 24, 56, 56}, "icon:pause", Role::Text);
        return button;
    };
    out.pauseButton = pauseLike("PauseButton", [sm] {
        if (MainMenu::intance && sm->AcceptsPlayerInput()) MainMenu::intance->PauseGame();
    });
    out.firstGamePause = pauseLike("FirstGamePause", [sm] {
        if (Navigation::Instance && sm->AcceptsPlayerInput()) Navigation::Instance->OpenSettings();
    });
    out.firstGamePause->SetActive(false);
    out.modeLabel = mode;
    out.clockLabel = clock;
}

void BuildBoard(Node* screen, SudokuManager* sm) {
    Node* track = kit::Box(screen, "Progress", {40, 234, 1000, 14}, Role::Secondary, 7);
    Node* fill = kit::Box(track, "Fill", {0, 0, 1000, 14}, Role::Accent, 7);
    fill->GetImage()->SetFillMethod(engine::FillMethod::Horizontal);
    fill->GetImage()->SetFillAmount(0);
    sm->_progressImage = fill;

    Node* board = kit::Box(screen, "Board", {kBoardX, kBoardY, kBoardSide, kBoardSide}, Role::Squares, 18);
    board->SetClipsChildren(true);
    auto& grid = board->AddLayout(engine::LayoutKind::Grid);
    grid.columns = 3;
    grid.cellSize = {kBox, kBox};
    grid.spacing = kThick;
    sm->rt = board;
    for (int k = 0; k < 9; ++k) {
        Node* box = kit::Box(board, "Box" + std::to_string(k), {0, 0, kBox, kBox}, Role::Secondary);
        auto& cells = box->AddLayout(engine::LayoutKind::Grid);
        cells.columns = 3;
        cells.cellSize = {kCell, kCell};
        cells.spacing = kThin;
        sm->boxPrents.push_back(box);
    }
    sm->cellTemplate = [](Node* parent) { return MakeCell(parent); };
}

void BuildTools(Node* screen, SudokuManager* sm) {
    Node* tools = kit::Group(screen, "Tools", {0, 1330, 1080, 200});
    struct Tool {
        const char* name;
        const char* icon;
        const char* caption;
    };
    const Tool list[] = {{"Undo", "icon:undo", "Undo"},
                         {"Eraser", "icon:eraser", "Erase"},
                         {"Pencil", "icon:pencil", "Notes"},
                         {"Hint", "icon:hint", "Hint"}};
    for (int k = 0; k < 4; ++k) {
        float cx = 135 + k * 270.0f;
        std::string name = list[k].name;
        Node* tool = kit::Group(tools, list[k].name, {cx - 110, 0, 220, 200});
        tool->AddButton();
        Node* disc = kit::Box(tool, "Disc", {48, 4, 124, 124}, Role::Secondary, 62);
        // The board colours the pencil by the notes mode.
        kit::Tint iconTint = name == "Pencil" ? kit::Fixed(Current().darkColor) : kit::Tint(Role::Text);
        Node* icon = kit::Icon(disc, "Icon", {26, 26, 72, 72}, list[k].icon, iconTint);
        kit::KeyLabel(tool, "Caption", {0, 136, 220, 56}, list[k].caption, 36, Role::Text);
        if (name == "Pencil") {
            sm->pencilImage = icon;
            Node* badge = kit::Box(tool, "Badge", {140, 0, 78, 44}, kit::Fixed(Current().moreBackgroundColor), 22);
            badge->AddText().SetFontSize(26);
            badge->GetText()->SetBold(true);
            sm->pencilBadge = badge;
        }
        if (name == "Hint") {
            Node* badge = kit::Box(tool, "Badge", {140, 0, 64, 44}, Role::Accent, 22);
            auto& t = badge->AddText();
            t.SetFontSize(34);
            t.SetBold(true);
            t.SetColor(Current().lightColor);
            sm->hintCount = badge;
        }
        auto* button = tool->GetButton();
        if (name == "Undo") button->onClick.AddListener([sm] { if (sm->AcceptsPlayerInput()) sm->OnUndoAction(); });
        if (name == "Eraser") button->onClick.AddListener([sm] { if (sm->AcceptsPlayerInput()) sm->EraserClick(); });
        if (name == "Pencil") button->onClick.AddListener([sm] { if (sm->AcceptsPlayerInput()) sm->PencilClick(); });
        if (name == "Hint") button->onClick.AddListener([sm] { if (sm->AcceptsPlayerInput()) sm->GetHint(true); });
    }
}

void BuildNumberStrip(Node* screen, SudokuManager* sm) {
    Node* strip = kit::Group(screen, "NumberStrip", {kBoardX, 1560, kBoardSide, 190});
    float w = kBoardSide / 9;
    for (int d = 1; d <= 9; ++d) {
        // The strip's handler takes every press, so the buttons carry only the enabled state.
        Node* button = kit::Group(strip, "Button" + std::to_string(d), {(d - 1) * w, 0, w, 190});
        button->AddButton();
        Node* digit = kit::Label(button, "Digit", {0, 0, w, 190}, std::to_string(d), 104, Role::Accent);
        sm->_numberButtons[d - 1] = digit;
    }
    strip->AddBehaviour<NumberDragHandler>()->rt = strip;
}

Node* BuildCompletionDialog(Node* screen, SudokuManager* sm) {
    Node* overlay = kit::Box(screen, "GameCompleted", {0, 0, 1080, 1920}, kit::Fixed(kit::Colors().scrim));
    overlay->SetActive(false);
    overlay->AddAnimator();
    // A column of cards: the result, then whatever joins it (the level card).
    auto& column = overlay->AddLayout(engine::LayoutKind::Vertical);
    column.padding = {90, 460, 90, 0};
    column.spacing = 10;
    column.along = engine::Place::Start;
    column.across = engine::Place::Start;
    Node* card = kit::Box(overlay, "Card", {90, 460, 900, 980}, Role::Card, 44);
    kit::Icon(card, "Trophy", {370, 50, 160, 160}, "icon:trophy", Role::Accent);
    kit::KeyLabel(card, "Title", {0, 200, 900, 90}, "Solved!", 72, Role::Text, Align::Center, true);
    for (int k = 0; k < 4; ++k) {
        Node* star = kit::Icon(card, "Difficulty" + std::to_string(k), {346 + k * 54.0f, 290, 46, 46}, "icon:star",
                               kit::Fixed(sm->_noneColor));
        sm->_difficultImages.push_back(star);
    }

    struct Row {
        const char* name;
        const char* caption;
        Node** field;
    };
    Row rows[] = {{"Time", "Time", &sm->timeLbl}, {"BestTime", "Best time", &sm->bestTimeLbl},
                  {"Difficulty", "Difficulty", &sm->modeLbl}};
    for (int k = 0; k < 3; ++k) {
        float y = 370 + k * 100.0f;
        Node* line = kit::Box(card, rows[k].name, {70, y, 760, 86}, Role::Secondary, 24);
        kit::KeyLabel(line, "Caption", {36, 0, 400, 86}, rows[k].caption, 40, Role::Text, Align::Left);
        *rows[k].field = kit::Label(line, "Value", {330, 0, 394, 86}, "", 44, Role::Text, Align::Right, true);
    }

    // Filled buttons: the accent with the surface colour, or quiet ones in the secondary surface.
    auto filled = [card](const std::string& name, float y, float h, const std::string& key) {
        return kit::TextButton(card, name, {70, y, 760, h}, key, Role::Accent, Role::OnAccent, nullptr, 44);
    };
    auto quiet = [card](const std::string& name, float y, float h, const std::string& key) {
        return kit::TextButton(card, name, {70, y, 760, h}, key, Role::Secondary, Role::Text, nullptr, 42);
    };
    Node* newGame = filled("NewGame", 700, 116, "New game");
    newGame->GetButton()->onClick.AddListener([] { if (MainMenu::intance) MainMenu::intance->StartNewGame(); });
    Node* toMenu = quiet("Menu", 840, 100, "Menu");
    toMenu->GetButton()->onClick.AddListener([] { if (MainMenu::intance) MainMenu::intance->PauseGame(); });
    Node* backToTheme = quiet("BackToTheme", 840, 100, "Back to themes");
    backToTheme->GetButton()->onClick.AddListener([] { if (MainMenu::intance) MainMenu::intance->PauseGame(); });
    backToTheme->SetActive(false);
    Node* continueTheme = filled("ContinueTheme", 700, 116, "Next level");
    continueTheme->SetActive(false);
    // After a new player's first win: back to the full interface and the menu.
    Node* firstContinue = filled("FirstGameContinue", 770, 116, "Continue");
    firstContinue->GetButton()->onClick.AddListener([] {
        if (FirstExperience::instance) FirstExperience::instance->OpenInterfaceForFirst();
        if (MainMenu::intance) MainMenu::intance->PauseGame();
    });
    firstContinue->SetActive(false);

    sm->gameCompletedDailog = overlay;
    sm->NewGameButton = newGame;
    sm->MenuButton = toMenu;
    sm->BackToThemeButton = backToTheme;
    sm->ContinueThemeButton = continueTheme;
    sm->firstGameContinueButton = firstContinue;
    return overlay;
}

void BuildStartHint(Node* screen) {
    Node* holder = kit::Group(screen, "StartHint", {0, 0, 0, 0});
    auto* gsh = holder->AddBehaviour<GetStartHint>();
    Node* panel = kit::Box(screen, "StartHintPanel", {60, 1772, 960, 110}, Role::Secondary, 55);
    kit::Icon(panel, "Icon", {30, 25, 60, 60}, "icon:hint", Role::Accent);
    kit::KeyLabel(panel, "Text", {110, 0, 740, 110}, "Stuck? Select a cell and tap Hint.", 34, Role::Text, Align::Left);
    kit::Icon(panel, "Close", {870, 25, 60, 60}, "icon:close", Role::Text);
    panel->AddButton().onClick.AddListener([panel] { panel->SetActive(false); });
    panel->SetActive(false);
    gsh->Panel = panel;
}

}  // namespace

PlayScreen BuildPlayScreen(Node& parent) {
    PlayScreen out;
    Node* screen = kit::Box(&parent, "PlayScreen", {0, 0, 1080, 1920}, Role::Page);
    out.screen = screen;

    // The controllers sit on a node of their own that is never hidden, so their sequences run
    // whatever panel is showing.
    Node* controllers = kit::Group(screen, "Controllers", {0, 0, 0, 0});
    auto* errors = controllers->AddBehaviour<ErrorSettings>();
    auto* sm = controllers->AddBehaviour<SudokuManager>();
    sm->totalEasyLevel = sm->totalMediumLevel = sm->totalHardLevel = sm->totalExpertLevel = kLevelsPerDifficulty;
    sm->editNoteClip = {"note"};
    sm->editValueClip = {"digit"};
    sm->pencilOnClip = {"pencil_on"};
    sm->pencilOffClip = {"pencil_off"};
    sm->gameWinClip = {"win"};

    out.sm = sm;

    BuildTopBar(screen, sm, errors, out);
    BuildBoard(screen, sm);
    BuildTools(screen, sm);
    BuildNumberStrip(screen, sm);
    BuildStartHint(screen);
    out.dialog = BuildCompletionDialog(screen, sm);
    return out;
}
