#include "board/PlayScreen.h"

#include <string>

#include "board/Block.h"
#include "board/ErrorSettings.h"
#include "board/GameManager.h"
#include "board/GetStartHint.h"
#include "board/Hint.h"
#include "board/NumberDragHandler.h"
#include "board/SudokuManager.h"
#include "menus/MainMenu.h"
#include "platform/Localization.h"
#include "platform/Node.h"
#include "themes/ThemeManager.h"

using engine::Align;
using engine::Color;
using engine::Node;

namespace {

// Board geometry on the 1080-wide canvas: thick lines between boxes, thin ones between cells.
constexpr float kBoardX = 24, kBoardY = 268, kBoardSide = 1032;
constexpr float kThick = 6, kThin = 3;
constexpr float kBox = (kBoardSide - 4 * kThick) / 3;  // 336
constexpr float kCell = (kBox - 2 * kThin) / 3;        // 110

std::string Tr(const std::string& key) { return engine::Localization::Current().Get("UI Text", key); }

ThemeManager* Themes() { return ThemeManager::intance; }

// Registers a graphic with one of the theme's lists.
void Paint(std::vector<ThemeElement> ThemeManager::*list, Node* n) {
    if (auto* tm = Themes()) (tm->*list).emplace_back(n);
}

Node* Box(Node* parent, const std::string& name, float x, float y, float w, float h) {
    Node* n = parent->CreateChild(name);
    n->SetRect(x, y, w, h);
    return n;
}

Node* Panel(Node* parent, const std::string& name, float x, float y, float w, float h, Color c, float radius = 0) {
    Node* n = Box(parent, name, x, y, w, h);
    auto& img = n->AddImage();
    img.SetColor(c);
    img.SetCornerRadius(radius);
    return n;
}

Node* Label(Node* parent, const std::string& name, float x, float y, float w, float h, const std::string& text,
            float size, Align align = Align::Center, bool bold = false) {
    Node* n = Box(parent, name, x, y, w, h);
    auto& t = n->AddText();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetAlignment(align);
    t.SetBold(bold);
    return n;
}

Node* Icon(Node* parent, const std::string& name, float x, float y, float side, const std::string& sprite) {
    Node* n = Box(parent, name, x, y, side, side);
    n->AddImage().SetSprite(sprite);
    return n;
}

// A filled, rounded button with a caption in the surface colour.
Node* AccentButton(Node* parent, const std::string& name, float x, float y, float w, float h, const std::string& text) {
    Node* b = Panel(parent, name, x, y, w, h, ThemeManager::CurrentTheme().accentColor, h / 2);
    b->AddButton();
    Paint(&ThemeManager::accentElements, b);
    Node* t = Label(b, "Text", 0, 0, w, h, text, 44, Align::Center, true);
    t->GetText()->SetColor(ThemeManager::CurrentTheme().lightColor);
    Paint(&ThemeManager::lightColorElements, t);
    return b;
}

// A quiet button: the secondary surface colour with a caption in the text colour.
Node* PlainButton(Node* parent, const std::string& name, float x, float y, float w, float h, const std::string& text) {
    Node* b = Panel(parent, name, x, y, w, h, ThemeManager::CurrentTheme().moreBackgroundColor, h / 2);
    b->AddButton();
    Paint(&ThemeManager::moreBackgroundElement, b);
    Node* t = Label(b, "Text", 0, 0, w, h, text, 42, Align::Center, true);
    t->GetText()->SetColor(ThemeManager::CurrentTheme().darkColor);
    Paint(&ThemeManager::darkColorElements, t);
    return b;
}

Node* DarkText(Node* n) {
    n->GetText()->SetColor(ThemeManager::CurrentTheme().darkColor);
    Paint(&ThemeManager::darkColorElements, n);
    return n;
}

// One cell: background, digit, notes grid and the cover used for pausing and flashes.
Node* MakeCell(Node* parent) {
    Node* cell = Box(parent, "cell", 0, 0, kCell, kCell);
    Block* b = cell->AddBehaviour<Block>();
    cell->AddImage().SetColor(ThemeManager::CurrentTheme().boxNormalColor);
    b->bg = cell;
    b->btn = &cell->AddButton();

    Node* lbl = Label(cell, "lbl", 0, 0, kCell, kCell, "", 74);
    b->lbl = lbl;

    Node* hints = Box(cell, "hints", 0, 0, kCell, kCell);
    auto& grid = hints->AddLayout(engine::LayoutKind::Grid);
    grid.columns = 3;
    grid.cellSize = {kCell / 3, kCell / 3};
    for (int d = 1; d <= 9; ++d) {
        Node* note = Label(hints, "hint" + std::to_string(d), 0, 0, kCell / 3, kCell / 3, "", 30);
        b->hintLbl[d - 1] = note;
    }
    hints->AddBehaviour<Hint>();
    b->hintParent = hints;

    Node* cover = Box(cell, "upperBg", 0, 0, kCell, kCell);
    cover->AddImage().SetColor(Color::White());
    cover->SetActive(false);
    b->upperBg = cover;
    return cell;
}

void BuildTopBar(Node* screen, SudokuManager* sm, ErrorSettings* errors, MainMenu* menu) {
    Node* bar = Box(screen, "TopBar", 0, 36, 1080, 190);

    Node* mode = DarkText(Label(bar, "Mode", 40, 40, 300, 80, "", 52, Align::Left, true));

    Node* lives = Box(bar, "Lives", 340, 10, 400, 170);
    errors->LosePanel = lives;
    lives->SetActive(false);  // shown by the first resume of the run
    Node* row = Box(lives, "Hearts", 0, 8, 400, 64);
    auto& layout = row->AddLayout(engine::LayoutKind::Horizontal);
    layout.spacing = 14;
    for (int k = 0; k < 5; ++k) {
        Node* slot = Icon(row, "Life" + std::to_string(k), 0, 0, 60, "icon:heart-outline");
        slot->GetImage()->SetColor(ThemeManager::CurrentTheme().accentColor);
        Paint(&ThemeManager::accentElements, slot);
        Node* full = Icon(slot, "Full", 0, 0, 60, "icon:heart");
        full->GetImage()->SetColor(ThemeManager::CurrentTheme().accentColor);
        Paint(&ThemeManager::accentElements, full);
        errors->_lifes.push_back(slot);
        errors->_fullLifes.push_back(full);
    }
    errors->_errorString = DarkText(Label(lives, "MistakesText", 0, 84, 400, 56, "", 36));

    Node* clock = DarkText(Label(bar, "Clock", 680, 40, 230, 80, "00 : 00", 48, Align::Right, true));

    Node* pause = Panel(bar, "PauseButton", 944, 28, 104, 104, ThemeManager::CurrentTheme().moreBackgroundColor, 52);
    Paint(&ThemeManager::moreBackgroundElement, pause);
    pause->AddButton().onClick.AddListener([sm] {
        if (MainMenu::intance && sm->AcceptsPlayerInput()) MainMenu::intance->PauseGame();
    });
    Node* pauseIcon = Icon(pause, "Icon", 24, 24, 56, "icon:pause");
    pauseIcon->GetImage()->SetColor(ThemeManager::CurrentTheme().darkColor);
    Paint(&ThemeManager::darkColorElements, pauseIcon);

    if (menu) {
        menu->modeLable = mode;
        menu->timeLable = clock;
    }
}

void BuildBoard(Node* screen, SudokuManager* sm) {
    Node* track = Panel(screen, "Progress", 40, 234, 1000, 14, ThemeManager::CurrentTheme().moreBackgroundColor, 7);
    Paint(&ThemeManager::moreBackgroundElement, track);
    Node* fill = Panel(track, "Fill", 0, 0, 1000, 14, ThemeManager::CurrentTheme().accentColor, 7);
    fill->GetImage()->SetFillMethod(engine::FillMethod::Horizontal);
    fill->GetImage()->SetFillAmount(0);
    Paint(&ThemeManager::accentElements, fill);
    sm->_progressImage = fill;

    Node* board = Panel(screen, "Board", kBoardX, kBoardY, kBoardSide, kBoardSide,
                        ThemeManager::CurrentTheme().backgroundSquares, 18);
    board->SetClipsChildren(true);
    Paint(&ThemeManager::backgrondSquareElements, board);
    auto& grid = board->AddLayout(engine::LayoutKind::Grid);
    grid.columns = 3;
    grid.cellSize = {kBox, kBox};
    grid.spacing = kThick;
    sm->rt = board;
    for (int k = 0; k < 9; ++k) {
        Node* box = Panel(board, "Box" + std::to_string(k), 0, 0, kBox, kBox,
                          ThemeManager::CurrentTheme().moreBackgroundColor);
        Paint(&ThemeManager::moreBackgroundElement, box);
        auto& cells = box->AddLayout(engine::LayoutKind::Grid);
        cells.columns = 3;
        cells.cellSize = {kCell, kCell};
        cells.spacing = kThin;
        sm->boxPrents.push_back(box);
    }
    sm->cellTemplate = [](Node* parent) { return MakeCell(parent); };
}

void BuildTools(Node* screen, SudokuManager* sm) {
    Node* tools = Box(screen, "Tools", 0, 1330, 1080, 200);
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
        Node* tool = Box(tools, list[k].name, cx - 110, 0, 220, 200);
        tool->AddButton();
        Node* disc = Panel(tool, "Disc", 48, 4, 124, 124, ThemeManager::CurrentTheme().moreBackgroundColor, 62);
        Paint(&ThemeManager::moreBackgroundElement, disc);
        Node* icon = Icon(disc, "Icon", 26, 26, 72, list[k].icon);
        icon->GetImage()->SetColor(ThemeManager::CurrentTheme().darkColor);
        DarkText(Label(tool, "Caption", 0, 136, 220, 56, Tr(list[k].caption), 36));
        std::string name = list[k].name;
        if (name == "Pencil") {
            sm->pencilImage = icon;
            Node* badge = Panel(tool, "Badge", 140, 0, 78, 44, ThemeManager::CurrentTheme().moreBackgroundColor, 22);
            badge->AddText().SetFontSize(26);
            badge->GetText()->SetBold(true);
            sm->pencilBadge = badge;
        } else {
            Paint(&ThemeManager::darkColorElements, icon);
        }
        if (name == "Hint") {
            Node* badge = Panel(tool, "Badge", 140, 0, 64, 44, ThemeManager::CurrentTheme().accentColor, 22);
            Paint(&ThemeManager::accentElements, badge);
            auto& t = badge->AddText();
            t.SetFontSize(34);
            t.SetBold(true);
            t.SetColor(ThemeManager::CurrentTheme().lightColor);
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
    Node* strip = Box(screen, "NumberStrip", kBoardX, 1560, kBoardSide, 190);
    float w = kBoardSide / 9;
    for (int d = 1; d <= 9; ++d) {
        // The strip's handler takes every press, so the buttons carry only the enabled state.
        Node* button = Box(strip, "Button" + std::to_string(d), (d - 1) * w, 0, w, 190);
        button->AddButton();
        Node* digit = Label(button, "Digit", 0, 0, w, 190, std::to_string(d), 104);
        digit->GetText()->SetColor(ThemeManager::CurrentTheme().accentColor);
        Paint(&ThemeManager::accentElements, digit);
        sm->_numberButtons[d - 1] = digit;
    }
    strip->AddBehaviour<NumberDragHandler>()->rt = strip;
}

Node* Card(Node* overlay, const std::string& name, float y, float h) {
    Node* card = Panel(overlay, name, 90, y, 900, h, ThemeManager::CurrentTheme().lightColor, 44);
    Paint(&ThemeManager::lightColorElements, card);
    return card;
}

Node* Dim(Node* parent, const std::string& name) {
    Node* overlay = Panel(parent, name, 0, 0, 1080, 1920, Color{0.05f, 0.07f, 0.12f, 0.55f});
    overlay->SetActive(false);
    return overlay;
}

void BuildThemePicker(Node* card, float y) {
    auto* tm = Themes();
    if (!tm) return;
    DarkText(Label(card, "ThemesTitle", 0, y, 900, 56, Tr("Themes"), 38, Align::Center, true));
    const auto& themes = tm->themes;
    float step = 150, x0 = 450 - step * (themes.size() - 1) / 2.0f;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        float cx = x0 + step * i;
        Node* ring = Panel(card, "Theme" + std::to_string(i), cx - 56, y + 70, 112, 112, Color::White(), 56);
        Node* swatch = Panel(ring, "Swatch", 10, 10, 92, 92, themes[i].backgroundMain, 46);
        Panel(swatch, "Accent", 20, 20, 52, 52, themes[i].accentColor, 26);
        Node* mark = Icon(ring, "Selected", 30, 30, 52, "icon:check");
        mark->GetImage()->SetColor(themes[i].lightColor);
        mark->SetActive(false);
        int index = static_cast<int>(i);
        ring->AddButton().onClick.AddListener([index] {
            if (ThemeManager::intance) ThemeManager::intance->ChangeTheme(index);
            if (SudokuManager::intance) SudokuManager::intance->UpdateUI();
        });
        tm->backgrounds.emplace_back(ring);
        tm->selectedTexts.emplace_back(mark);
    }
}

void BuildPauseMenu(Node* screen, MainMenu* menu) {
    Node* overlay = Dim(screen, "MenuDialog");
    Node* card = Card(overlay, "Card", 360, 1180);
    Node* icon = Icon(card, "Icon", 390, 40, 120, "icon:pause");
    icon->GetImage()->SetColor(ThemeManager::CurrentTheme().accentColor);
    Paint(&ThemeManager::accentElements, icon);
    DarkText(Label(card, "Title", 0, 170, 900, 80, Tr("Paused"), 62, Align::Center, true));
    Node* sub = DarkText(Label(card, "ModeTime", 0, 250, 900, 60, "", 38));
    Node* cont = AccentButton(card, "Continue", 150, 340, 600, 120, Tr("Continue"));
    cont->GetButton()->onClick.AddListener([] { if (MainMenu::intance) MainMenu::intance->ResumeGame(); });
    DarkText(Label(card, "NewGameTitle", 0, 490, 900, 56, Tr("New game"), 38, Align::Center, true));
    const char* names[] = {"Easy", "Medium", "Hard", "Expert"};
    for (int m = 0; m < 4; ++m) {
        Node* b = PlainButton(card, std::string("Start") + names[m], 60 + (m % 2) * 400.0f, 560 + (m / 2) * 130.0f,
                              380, 110, Tr(names[m]));
        b->GetButton()->onClick.AddListener([m] { if (MainMenu::intance) MainMenu::intance->StartGame(m); });
    }
    Node* restart = PlainButton(card, "Restart", 60, 830, 780, 110, Tr("Restart"));
    restart->GetButton()->onClick.AddListener([] {
        if (!MainMenu::intance) return;
        MainMenu::intance->RestartGame();
        MainMenu::intance->CheckCompleteWindow();
        MainMenu::intance->ResumeGame();
    });
    BuildThemePicker(card, 960);
    if (menu) {
        menu->_menuDialog = overlay;
        menu->_continueButton = cont;
        menu->modeMenuLable = sub;
    }
}

void BuildPlainPause(Node* screen, MainMenu* menu) {
    Node* overlay = Dim(screen, "PauseDialog");
    Node* card = Card(overlay, "Card", 700, 420);
    DarkText(Label(card, "Title", 0, 60, 900, 80, Tr("Paused"), 62, Align::Center, true));
    Node* cont = AccentButton(card, "Continue", 150, 220, 600, 120, Tr("Continue"));
    cont->GetButton()->onClick.AddListener([] { if (MainMenu::intance) MainMenu::intance->ResumeGame(); });
    if (menu) menu->_pauseDialog = overlay;
}

void BuildCompletionDialog(Node* screen, SudokuManager* sm, MainMenu* menu) {
    Node* overlay = Dim(screen, "GameCompleted");
    overlay->AddAnimator();
    Node* card = Card(overlay, "Card", 460, 980);
    Node* trophy = Icon(card, "Trophy", 370, 50, 160, "icon:trophy");
    trophy->GetImage()->SetColor(ThemeManager::CurrentTheme().accentColor);
    Paint(&ThemeManager::accentElements, trophy);
    DarkText(Label(card, "Title", 0, 200, 900, 90, Tr("Solved!"), 72, Align::Center, true));
    for (int k = 0; k < 4; ++k) {
        Node* star = Icon(card, "Difficulty" + std::to_string(k), 346 + k * 54.0f, 290, 46, "icon:star");
        star->GetImage()->SetColor(sm->_noneColor);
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
        Node* line = Panel(card, rows[k].name, 70, y, 760, 86, ThemeManager::CurrentTheme().moreBackgroundColor, 24);
        Paint(&ThemeManager::moreBackgroundElement, line);
        DarkText(Label(line, "Caption", 36, 0, 400, 86, Tr(rows[k].caption), 40, Align::Left));
        *rows[k].field = DarkText(Label(line, "Value", 330, 0, 394, 86, "", 44, Align::Right, true));
    }

    Node* newGame = AccentButton(card, "NewGame", 70, 700, 760, 116, Tr("New game"));
    newGame->GetButton()->onClick.AddListener([] { if (MainMenu::intance) MainMenu::intance->StartNewGame(); });
    Node* toMenu = PlainButton(card, "Menu", 70, 840, 760, 100, Tr("Menu"));
    toMenu->GetButton()->onClick.AddListener([] { if (MainMenu::intance) MainMenu::intance->PauseGame(); });
    Node* backToTheme = PlainButton(card, "BackToTheme", 70, 840, 760, 100, Tr("Back to themes"));
    backToTheme->GetButton()->onClick.AddListener([] { if (MainMenu::intance) MainMenu::intance->PauseGame(); });
    backToTheme->SetActive(false);
    Node* continueTheme = AccentButton(card, "ContinueTheme", 70, 700, 760, 116, Tr("Next level"));
    continueTheme->SetActive(false);
    Node* firstContinue = AccentButton(card, "FirstGameContinue", 70, 770, 760, 116, Tr("Continue"));
    firstContinue->GetButton()->onClick.AddListener([] { if (MainMenu::intance) MainMenu::intance->StartNewGame(); });
    firstContinue->SetActive(false);

    sm->gameCompletedDailog = overlay;
    sm->NewGameButton = newGame;
    sm->MenuButton = toMenu;
    sm->BackToThemeButton = backToTheme;
    sm->ContinueThemeButton = continueTheme;
    sm->firstGameContinueButton = firstContinue;
    if (menu) menu->_gameComlete = overlay;
}

void BuildStartHint(Node* screen) {
    Node* holder = Box(screen, "StartHint", 0, 0, 0, 0);
    auto* gsh = holder->AddBehaviour<GetStartHint>();
    Node* panel = Panel(screen, "StartHintPanel", 60, 1772, 960, 110, ThemeManager::CurrentTheme().moreBackgroundColor, 55);
    Paint(&ThemeManager::moreBackgroundElement, panel);
    Node* icon = Icon(panel, "Icon", 30, 25, 60, "icon:hint");
    icon->GetImage()->SetColor(ThemeManager::CurrentTheme().accentColor);
    Paint(&ThemeManager::accentElements, icon);
    DarkText(Label(panel, "Text", 110, 0, 740, 110, Tr("Stuck? Select a cell and tap Hint."), 34, Align::Left));
    Node* close = Icon(panel, "Close", 870, 25, 60, "icon:close");
    close->GetImage()->SetColor(ThemeManager::CurrentTheme().darkColor);
    Paint(&ThemeManager::darkColorElements, close);
    panel->AddButton().onClick.AddListener([panel] { panel->SetActive(false); });
    panel->SetActive(false);
    gsh->Panel = panel;
}

}  // namespace

SudokuManager* BuildPlayScreen(Node& parent) {
    MainMenu* menu = MainMenu::intance;
    Node* screen = Panel(&parent, "PlayScreen", 0, 0, 1080, 1920, ThemeManager::CurrentTheme().backgroundMain);
    Paint(&ThemeManager::backgrondElemenst, screen);

    // The controllers sit on a node of their own that is never hidden, so their sequences run
    // whatever panel is showing.
    Node* controllers = Box(screen, "Controllers", 0, 0, 0, 0);
    auto* errors = controllers->AddBehaviour<ErrorSettings>();
    auto* sm = controllers->AddBehaviour<SudokuManager>();
    sm->totalEasyLevel = sm->totalMediumLevel = sm->totalHardLevel = sm->totalExpertLevel = kLevelsPerDifficulty;
    sm->editNoteClip = {"note"};
    sm->editValueClip = {"digit"};
    sm->pencilOnClip = {"pencil_on"};
    sm->pencilOffClip = {"pencil_off"};
    sm->gameWinClip = {"win"};

    BuildTopBar(screen, sm, errors, menu);
    BuildBoard(screen, sm);
    BuildTools(screen, sm);
    BuildNumberStrip(screen, sm);
    BuildStartHint(screen);
    BuildPauseMenu(screen, menu);
    BuildPlainPause(screen, menu);
    BuildCompletionDialog(screen, sm, menu);
    return sm;
}
