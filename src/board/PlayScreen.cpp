#include "board/PlayScreen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "board/Block.h"
#include "board/ErrorSettings.h"
#include "board/GameManager.h"
#include "board/GetStartHint.h"
#include "board/Hint.h"
#include "board/HintBanner.h"
#include "board/NumberDragHandler.h"
#include "board/SudokuManager.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "ui/KeyboardFocus.h"
#include "ui/ScreenKit.h"
#include "themes/ClosedTheme.h"
#include "themes/ThemeManager.h"

using engine::Align;
using engine::Color;
using engine::Node;
using kit::Role;

namespace {

using engine::Anchors;
using engine::Place;
using engine::Vec2;

// Board geometry: thick lines between boxes, thin ones between cells.
constexpr float kBoardSide = 1032;
constexpr float kThick = 6, kThin = 3;
constexpr float kBox = (kBoardSide - 4 * kThick) / 3;  // 336
constexpr float kCell = (kBox - 2 * kThin) / 3;        // 110

const Theme& Current() { return ThemeManager::CurrentTheme(); }

// Digits and notes take their colours from the board as the game goes.
const kit::Tint kByBoard = kit::Fixed(engine::Text{}.GetColor());

// Room between two parts of a column.
Node* Gap(Node* column, float h) { return kit::Group(column, "Gap", {0, 0, 0, h}); }

// A cell's parts at its side: the board is larger in a landscape window.
void FitCell(Node* cell, float side) {
    auto* b = cell->GetBehaviour<Block>();
    if (!b) return;
    const float k = side / kCell;
    cell->SetSize({side, side});
    b->lbl->SetRect(0, 0, side, side);
    b->lbl->GetText()->SetFontSize(74 * k);
    b->notesGrid->SetRect(0, 0, side, side);
    b->notesGrid->GetLayout()->cellSize = {side / 3, side / 3};
    for (Node* note : b->noteLabels) note->GetText()->SetFontSize(30 * k);
    b->upperBg->SetRect(0, 0, side, side);
}

// The board at the largest size of whole cells that fits in `room`, its lines as they are.
void FitBoard(Node* board, float room) {
    const float cell = std::max(1.0f, std::floor((room - 4 * kThick - 6 * kThin) / 9));
    const float box = 3 * cell + 2 * kThin;
    const float side = 3 * box + 4 * kThick;
    board->SetSize({side, side});
    board->GetLayout()->cellSize = {box, box};
    for (const auto& b : board->Children()) {
        b->GetLayout()->cellSize = {cell, cell};
        for (const auto& c : b->Children()) FitCell(c.get(), cell);
    }
}

// One cell: background, digit, notes grid and the cover used for pausing and flashes.
Node* MakeCell(Node* parent) {
    Node* cell = kit::Group(parent, "cell", {0, 0, kCell, kCell});
    // The arrows walk the cells; Tab goes through the other controls.
    kit::SkipFocus(cell);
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
        Node* note = kit::Label(hints, "hint" + std::to_string(d), {0, 0, kCell / 3, kCell / 3}, "", 28, kByBoard);
        b->noteLabels[d - 1] = note;
    }
    b->notesGrid = hints;

    constexpr engine::Vec2 kMark{46, 8};
    Node* mark = kit::Anchor(kit::Box(cell, "WrongMark", {}, kByBoard, kMark.y / 2),
                             Anchors::BottomCentered(14, kMark));
    mark->SetActive(false);
    b->wrongMark = mark;
    constexpr float kRingOuter = 6, kRingInner = 4;
    hints->AddBehaviour<Hint>()->inset = kRingOuter + kRingInner;
    Node* ring = kit::Anchor(kit::Box(cell, "SelectionRing", {}, kByBoard), Anchors::Fill());
    ring->GetImage()->SetOutline(kRingOuter);
    Node* inner = kit::Anchor(kit::Box(ring, "Inner", {}, kByBoard), Anchors::Fill(engine::Insets::All(kRingOuter)));
    inner->GetImage()->SetOutline(kRingInner);
    ring->SetActive(false);
    b->selectionRing = ring;

    Node* cover = kit::Group(cell, "upperBg", {0, 0, kCell, kCell});
    cover->AddImage().SetColor(Color::White());
    cover->SetActive(false);
    b->upperBg = cover;
    if (auto* boxCells = parent->GetLayout()) FitCell(cell, boxCells->cellSize.x);
    return cell;
}

// The difficulty at the left, the lives in the middle, the clock and the pause button at the right.
void BuildTopBar(Node* column, SudokuManager* sm, ErrorSettings* errors, const PlayScreenActions& actions,
                 PlayScreen& out) {
    Node* bar = kit::Group(column, "TopBar", {0, 0, engine::kCanvasWidth, 190});

    Node* mode = kit::Label(bar, "Mode", {40, 40, 300, 80}, "", 52, Role::Text, Align::Left, true);

    Node* lives = kit::Anchor(kit::Column(bar, "Lives", {}, {.spacing = 12, .padding = {0, 8, 0, 0}}),
                              Anchors::TopCentered(10, {400, 170}));
    errors->LivesPanel = lives;
    lives->SetActive(false);  // shown by the first resume of the run
    Node* row = kit::Row(lives, "Hearts", {0, 0, 400, 64},
                         {.spacing = 14, .padding = {}, .along = Place::Center, .across = Place::Center});
    constexpr Vec2 kHeart{60, 60};
    for (int k = 0; k < 5; ++k) {
        Node* slot = kit::Icon(row, "Life" + std::to_string(k), {0, 0, kHeart.x, kHeart.y}, "icon:heart-outline",
                               Role::Accent);
        Node* full = kit::Icon(slot, "Full", {0, 0, kHeart.x, kHeart.y}, "icon:heart", Role::Accent);
        errors->_lifes.push_back(slot);
        errors->_fullLifes.push_back(full);
    }
    errors->_errorString = kit::Label(lives, "MistakesText", {0, 0, 400, 56}, "", 36, Role::Text);

    Node* clock = kit::Anchor(kit::Label(bar, "Clock", {}, "00 : 00", 48, Role::Text, Align::Right, true),
                              kit::TopRight(170, 40, {230, 80}));

    // The pause button and its first-game stand-in share a place and look alike, and both refuse
    // input while the board takes none (paused, solved, or its game-over sequence running).
    auto pauseLike = [bar](const std::string& name, std::function<void()> action) {
        constexpr float kSide = 104;
        Node* button = kit::Anchor(kit::Box(bar, name, {}, Role::Secondary, kSide / 2),
                                   kit::TopRight(32, 28, {kSide, kSide}));
        button->AddButton().onClick.AddListener(std::move(action));
        kit::Anchor(kit::Icon(button, "Icon", {}, "icon:pause", Role::Text), Anchors::Centered({56, 56}));
        return button;
    };
    out.pauseButton = pauseLike("PauseButton", [sm, pause = actions.pause] {
        if (pause && sm->AcceptsPlayerInput()) pause();
    });
    out.firstGamePause = pauseLike("FirstGamePause", [sm, pause = actions.pauseFirstGame] {
        if (pause && sm->AcceptsPlayerInput()) pause();
    });
    out.firstGamePause->SetActive(false);
    out.modeLabel = mode;
    out.clockLabel = clock;
}

void BuildProgress(Node* column, SudokuManager* sm) {
    constexpr Vec2 kTrack{1000, 14};
    Node* track = kit::Box(column, "Progress", {0, 0, kTrack.x, kTrack.y}, Role::Secondary, kTrack.y / 2);
    Node* fill = kit::Anchor(kit::Box(track, "Fill", {}, Role::Accent, kTrack.y / 2), Anchors::Fill());
    fill->GetImage()->SetFillMethod(engine::FillMethod::Horizontal);
    fill->GetImage()->SetFillAmount(0);
    sm->_progressImage = fill;
}

void BuildBoard(Node* column, SudokuManager* sm) {
    Node* board = kit::Box(column, "Board", {0, 0, kBoardSide, kBoardSide}, Role::Squares, 18);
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

void BuildTools(Node* column, SudokuManager* sm) {
    constexpr Vec2 kTool{220, 200};
    Node* tools = kit::Row(column, "Tools", {0, 0, engine::kCanvasWidth, kTool.y},
                           {.spacing = 50, .padding = {}, .along = Place::Center});
    struct Tool {
        const char* name;
        const char* icon;
        const char* caption;
        void (*action)(SudokuManager*);
    };
    const Tool list[] = {{"Undo", "icon:undo", "Undo", [](SudokuManager* s) { s->OnUndoAction(); }},
                         {"Eraser", "icon:eraser", "Erase", [](SudokuManager* s) { s->EraserClick(); }},
                         {"Pencil", "icon:pencil", "Notes", [](SudokuManager* s) { s->PencilClick(); }},
                         {"Hint", "icon:hint", "Hint", [](SudokuManager* s) { s->GetHint(true); }}};
    for (const Tool& t : list) {
        std::string name = t.name;
        Node* tool = kit::Group(tools, name, {0, 0, kTool.x, kTool.y});
        tool->AddButton();
        Node* disc =
            kit::Anchor(kit::Box(tool, "Disc", {}, Role::Secondary, 62), Anchors::TopCentered(4, {124, 124}));
        // The board colours the pencil by the notes mode.
        kit::Tint iconTint = name == "Pencil" ? kit::Fixed(Current().darkColor) : kit::Tint(Role::Text);
        Node* icon = kit::Anchor(kit::Icon(disc, "Icon", {}, t.icon, iconTint), Anchors::Centered({72, 72}));
        kit::Anchor(kit::KeyLabel(tool, "Caption", {}, t.caption, 36, Role::Text), Anchors::Top(56, 136));
        // The badges sit on the disc's upper right shoulder.
        if (name == "Pencil") {
            sm->pencilImage = icon;
            // Wide enough for "Выкл" with the room "OFF" has.
            Node* badge = kit::Box(tool, "Badge", {126, 0, 108, 44}, kit::Fixed(Current().moreBackgroundColor), 22);
            badge->AddText().SetFontSize(26);
            badge->GetText()->SetBold(true);
            sm->pencilBadge = badge;
        }
        if (name == "Hint") {
            Node* badge = kit::Box(tool, "Badge", {140, 0, 64, 44}, Role::Accent, 22);
            auto& text = badge->AddText();
            text.SetFontSize(34);
            text.SetBold(true);
            text.SetColor(Current().lightColor);
            sm->hintCount = badge;
        }
        // A long press on the notes tool fills every empty cell's notes instead.
        kit::LongPress* hold = nullptr;
        if (name == "Pencil")
            hold = tool->AddBehaviour<kit::LongPress>(0.6f, [sm] {
                if (sm->AcceptsPlayerInput()) sm->FillAllNotes();
            });
        tool->GetButton()->onClick.AddListener([sm, hold, action = t.action] {
            if (hold && hold->TakeLongPress()) return;
            if (sm->AcceptsPlayerInput()) action(sm);
        });
    }
}

void BuildNumberStrip(Node* column, SudokuManager* sm) {
    constexpr Vec2 kKey{kBoardSide / 9, 190};
    Node* strip = kit::Group(column, "NumberStrip", {0, 0, kBoardSide, kKey.y});
    auto& keys = strip->AddLayout(engine::LayoutKind::Grid);
    keys.columns = 9;
    keys.cellSize = kKey;
    keys.along = keys.across = Place::Start;
    for (int d = 1; d <= 9; ++d) {
        // The strip's handler takes every press, so the buttons carry only the enabled state.
        Node* button = kit::Group(strip, "Button" + std::to_string(d), {0, 0, kKey.x, kKey.y});
        button->AddButton();
        Node* digit =
            kit::Anchor(kit::Label(button, "Digit", {}, std::to_string(d), 104, Role::Accent), Anchors::Fill());
        sm->_numberButtons[d - 1] = digit;
    }
    strip->AddBehaviour<NumberDragHandler>()->rt = strip;
}

// The hint technique's banner, over the start hint's place: a tap closes it.
void BuildHintBanner(Node* band, HintBanner* controller) {
    const Vec2 size = band->Size();
    Node* banner = kit::Box(band, "HintBanner", {0, 0, size.x, size.y}, Role::Secondary, size.y / 2);
    kit::Arrange(banner, engine::LayoutKind::Horizontal, {.spacing = 20, .padding = {30, 0, 30, 0}, .across = Place::Center});
    kit::Icon(banner, "Icon", {0, 0, 60, 60}, "icon:hint", Role::Accent);
    Node* text = kit::Label(banner, "Text", {0, 0, 740, size.y}, "", 30, Role::Text, Align::Left);
    text->GetText()->SetWrap(true);
    kit::Icon(banner, "Close", {0, 0, 60, 60}, "icon:close", Role::Text);
    banner->AddButton().onClick.AddListener([controller] { controller->Close(); });
    banner->SetActive(false);
    controller->banner = banner;
    controller->text = text;
}

// The frames round the rows, columns, boxes or cells a hint's sentence names; the banner places
// them over the board. Hollow, so taps reach the cells beneath.
void BuildHintFrames(Node* holder, HintBanner* controller) {
    constexpr int kFrames = 8;
    constexpr float kWidth = 8;
    for (int i = 0; i < kFrames; ++i) {
        Node* frame = kit::Box(holder, "HintFrame" + std::to_string(i), {}, kByBoard, 10);
        frame->GetImage()->SetOutline(kWidth);
        frame->SetActive(false);
        controller->frames.push_back(frame);
    }
}

// The holders of the hints' controllers go on the screen; the start hint and the technique's
// banner share one band of the column.
Node* BuildStartHint(Node* screen, Node* column) {
    Node* holder = kit::Group(screen, "StartHint", {0, 0, 0, 0});
    auto* gsh = holder->AddBehaviour<GetStartHint>();
    auto* banner = holder->AddBehaviour<HintBanner>();
    constexpr float kHeight = 110;
    Node* band = kit::Group(column, "HintBand", {0, 0, 960, kHeight});
    Node* panel = kit::Box(band, "StartHintPanel", {0, 0, 960, kHeight}, Role::Secondary, kHeight / 2);
    kit::Arrange(panel, engine::LayoutKind::Horizontal, {.spacing = 20, .padding = {30, 0, 30, 0}, .across = Place::Center});
    kit::Icon(panel, "Icon", {0, 0, 60, 60}, "icon:hint", Role::Accent);
    // A longer translation takes a second line rather than running under the close mark.
    kit::KeyLabel(panel, "Text", {0, 0, 740, kHeight}, "Stuck? Select a cell and tap Hint.", 34, Role::Text,
                  Align::Left)
        ->GetText()
        ->SetWrap(true);
    kit::Icon(panel, "Close", {0, 0, 60, 60}, "icon:close", Role::Text);
    panel->AddButton().onClick.AddListener([panel] { panel->SetActive(false); });
    panel->SetActive(false);
    gsh->Panel = panel;
    banner->startHint = panel;
    BuildHintBanner(band, banner);
    BuildHintFrames(holder, banner);
    return panel;
}

// The completion dialog's card, from the top: the trophy, the title, the difficulty's stars, the
// result rows and the buttons.
void BuildResultCard(Node* dialog, SudokuManager* sm, const PlayScreenActions& actions) {
    constexpr Vec2 kCard{900, 980};
    constexpr float kInner = 760;  // the rows and the buttons
    Node* card = kit::Box(dialog, "Card", {0, 0, kCard.x, kCard.y}, Role::Card, 44);
    kit::Arrange(card, engine::LayoutKind::Vertical, {.padding = {0, 50, 0, 0}, .across = Place::Center});

    kit::Icon(card, "Trophy", {0, 0, 160, 160}, "icon:trophy", Role::Accent);
    kit::KeyLabel(card, "Title", {0, 0, kCard.x, 70}, "Solved!", 72, Role::Text, Align::Center, true);
    Gap(card, 10);

    constexpr float kStar = 46;
    Node* stars =
        kit::Row(card, "Rating", {0, 0, kCard.x, kStar}, {.spacing = 8, .padding = {}, .along = Place::Center});
    for (int k = 0; k < 4; ++k) {
        Node* star = kit::Icon(stars, "Difficulty" + std::to_string(k), {0, 0, kStar, kStar}, "icon:star",
                               kit::Fixed(sm->_noneColor));
        sm->_difficultImages.push_back(star);
    }
    BuildThemeProgressLine(card, stars);
    Gap(card, 34);

    struct ResultRow {
        const char* name;
        const char* caption;
        Node* SudokuManager::*value;
    };
    constexpr ResultRow rows[] = {{"Time", "Time", &SudokuManager::timeLbl},
                                  {"BestTime", "Best time", &SudokuManager::bestTimeLbl},
                                  {"Difficulty", "Difficulty", &SudokuManager::modeLbl}};
    constexpr float kRowHeight = 86, kRowGap = 14, kTextInset = 36;
    constexpr float kRowsHeight = std::size(rows) * kRowHeight + (std::size(rows) - 1) * kRowGap;
    Node* table = kit::Column(card, "Rows", {0, 0, kInner, kRowsHeight}, {.spacing = kRowGap, .padding = {}});
    for (const ResultRow& r : rows) {
        Node* line = kit::Box(table, r.name, {0, 0, kInner, kRowHeight}, Role::Secondary, 24);
        const Anchors text = Anchors::Fill({kTextInset, 0, kTextInset, 0});
        kit::Anchor(kit::KeyLabel(line, "Caption", {}, r.caption, 40, Role::Text, Align::Left), text);
        sm->*r.value = kit::Anchor(kit::Label(line, "Value", {}, "", 44, Role::Text, Align::Right, true), text);
    }
    Gap(card, 44);

    // The buttons share places: New game or Next level above Menu or Back to themes, or the first
    // game's Continue on its own; buttons of one place never show together.
    struct Spot {
        float top, height;
    };
    constexpr Spot kUpper{0, 116}, kLower{140, 100}, kAlone{70, 116};
    enum class Look { Filled, Quiet };
    struct DialogButton {
        const char* name;
        const char* key;
        Look look;
        Spot spot;
        bool shown;
        std::function<void()> onClick;
        Node* SudokuManager::*field;
    };
    const DialogButton buttons[] = {
        {"NewGame", "New game", Look::Filled, kUpper, true, actions.newGame, &SudokuManager::NewGameButton},
        {"Menu", "Menu", Look::Quiet, kLower, true, actions.pause, &SudokuManager::MenuButton},
        {"BackToTheme", "Back to themes", Look::Quiet, kLower, false, actions.backToThemes,
         &SudokuManager::BackToThemeButton},
        {"ContinueTheme", "Next level", Look::Filled, kUpper, false,
         [] { if (ThemeManager::intance) ThemeManager::intance->Nextlevel(); }, &SudokuManager::ContinueThemeButton},
        // After a new player's first win: back to the full interface and the menu.
        {"FirstGameContinue", "Continue", Look::Filled, kAlone, false, actions.firstGameContinue,
         &SudokuManager::firstGameContinueButton},
    };
    Node* area = kit::Group(card, "Buttons", {0, 0, kInner, kLower.top + kLower.height});
    for (const DialogButton& b : buttons) {
        bool filled = b.look == Look::Filled;
        Node* button = kit::TextButton(area, b.name, {0, b.spot.top, kInner, b.spot.height}, b.key,
                                       filled ? Role::Accent : Role::Secondary, filled ? Role::OnAccent : Role::Text,
                                       b.onClick, filled ? 44 : 42);
        button->SetActive(b.shown);
        sm->*b.field = button;
        if (filled) kit::MainButton(button);
    }
    // Escape leaves the dialog by its quiet button (or the first game's Continue).
    kit::BackButtons(dialog, {sm->MenuButton, sm->BackToThemeButton, sm->firstGameContinueButton});
}

// The play screen's two arrangements, and the parts that move between them when the canvas turns
// from portrait to landscape or back: the parts keep their state (and the board its selection and
// notes), only their places change.
class PlayArrangement : public engine::Behaviour {
public:
    // The portrait column: every part and its gaps from the top down.
    Node* portrait = nullptr;
    std::vector<Node*> portraitParts;
    // Landscape: the board's place, and beside it the parts from the top down and up from the
    // bottom, with gaps of their own.
    Node* landscape = nullptr;
    Node* boardPlace = nullptr;
    Node* side = nullptr;  // as high as the board: its top and bottom parts level with the board's edges
    Node* sideTop = nullptr;
    Node* sideBottom = nullptr;
    std::vector<Node*> topParts, bottomParts;
    Node* board = nullptr;

    // Room around the landscape pair and between the board and the side column.
    static constexpr float kEdge = 60, kSideGap = 60, kSideWidth = engine::kCanvasWidth;

    void OnEnable() override { Arrange(); }
    void Update() override { Arrange(); }

private:
    // Each part under its new parent, in order; a part already there goes to the end, so the
    // order comes out whole.
    static void MoveInto(Node* column, const std::vector<Node*>& parts) {
        for (Node* n : parts) {
            if (n->Parent() == column) n->SetAsLastSibling();
            else n->SetParent(column);
        }
    }

    void Arrange() {
        if (!board) return;  // not built yet
        const engine::Rect canvas = engine::Engine::Current().Canvas();
        if (canvas == arrangedFor_) return;
        arrangedFor_ = canvas;
        // Wider than tall, and room enough beside the side column for a board no smaller than the
        // portrait one.
        const float across = canvas.w - 2 * kEdge - kSideGap - kSideWidth;
        const bool wide = canvas.w > canvas.h && across >= kBoardSide;
        if (wide != wide_) {
            // The new place is shown before the parts move, so no part is hidden on the way.
            if (wide) {
                landscape->SetActive(true);
                MoveInto(boardPlace, {board});
                MoveInto(sideTop, topParts);
                MoveInto(sideBottom, bottomParts);
                portrait->SetActive(false);
            } else {
                portrait->SetActive(true);
                MoveInto(portrait, portraitParts);
                landscape->SetActive(false);
            }
            wide_ = wide;
        }
        // Landscape: the board as high as the screen allows, unless the side column needs its room.
        float room = wide ? std::min(canvas.h - 2 * kEdge, across) : kBoardSide;
        FitBoard(board, room);
        boardPlace->SetSize(board->Size());
        side->SetSize({kSideWidth, board->Size().y});
    }

    engine::Rect arrangedFor_{};
    bool wide_ = false;
};

// Wider than tall: the board at the left and a column beside it, with the header, the progress and
// the hints' band at its top and, up from its bottom, the number strip and the tools over it. The
// parts are the portrait column's, moved here while the canvas is wide.
void BuildLandscape(Node* screen, Node* column) {
    // On the screen, which stays shown in both arrangements.
    auto* arrange = screen->AddBehaviour<PlayArrangement>();
    arrange->portrait = column;
    for (const auto& part : column->Children()) arrange->portraitParts.push_back(part.get());
    auto part = [column](const char* name) { return column->Find(name); };

    const kit::Flow pair{.spacing = PlayArrangement::kSideGap, .padding = {}, .along = Place::Center, .across = Place::Center};
    Node* wide = kit::Anchor(kit::Row(screen, "Landscape", {}, pair), Anchors::Fill());
    arrange->landscape = wide;
    arrange->boardPlace = kit::Column(wide, "BoardPlace", {0, 0, kBoardSide, kBoardSide}, {.padding = {}});
    Node* side = kit::Group(wide, "Side", {0, 0, PlayArrangement::kSideWidth, kBoardSide});
    arrange->side = side;
    const kit::Flow down{.padding = {}, .along = Place::Start, .across = Place::Center, .keepHiddenPlaces = true};
    const kit::Flow up{.padding = {}, .along = Place::End, .across = Place::Center, .keepHiddenPlaces = true};
    Node* top = arrange->sideTop = kit::Anchor(kit::Column(side, "Top", {}, down), Anchors::Fill());
    Node* bottom = arrange->sideBottom = kit::Anchor(kit::Column(side, "Bottom", {}, up), Anchors::Fill());
    // The gaps are the landscape's own; the parts come when the canvas turns wide.
    arrange->topParts = {part("TopBar"), Gap(top, 30), part("Progress"), Gap(top, 60), part("HintBand")};
    arrange->bottomParts = {part("Tools"), Gap(bottom, 40), part("NumberStrip")};
    wide->SetActive(false);
    arrange->board = part("Board");  // last: it arranges once it has this
}

Node* BuildCompletionDialog(Node* screen, SudokuManager* sm, const PlayScreenActions& actions) {
    Node* overlay =
        kit::Anchor(kit::Box(screen, "GameCompleted", {}, kit::Fixed(kit::Colors().scrim)), Anchors::Fill());
    overlay->SetActive(false);
    overlay->AddAnimator();
    // A column of cards: the result, then whatever joins it (the level card).
    constexpr float kCardsTop = 460;
    kit::Arrange(overlay, engine::LayoutKind::Vertical, {.spacing = 10, .padding = {0, kCardsTop, 0, 0}, .across = Place::Center});
    BuildResultCard(overlay, sm, actions);
    sm->gameCompletedDailog = overlay;
    return overlay;
}

}  // namespace

PlayScreen BuildPlayScreen(Node& parent, const PlayScreenActions& actions) {
    PlayScreen out;
    // All of a wide window: the landscape arrangement uses its width.
    Node* screen = kit::Anchor(kit::Box(&parent, "PlayScreen", {}, Role::Page), Anchors::Fill().AcrossCanvas());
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

    // The screen from the top down, each band under the room above it: a band that grows pushes
    // the ones below. The start hint's banner keeps its place while hidden.
    Node* column = kit::Anchor(
        kit::Column(screen, "Bands", {}, {.padding = {}, .across = Place::Center, .keepHiddenPlaces = true}),
        Anchors::Fill());
    const struct {
        float gapAbove;
        std::function<void()> build;
    } bands[] = {
        {36, [&] { BuildTopBar(column, sm, errors, actions, out); }},
        {8, [&] { BuildProgress(column, sm); }},
        {20, [&] { BuildBoard(column, sm); }},
        {30, [&] { BuildTools(column, sm); }},
        {30, [&] { BuildNumberStrip(column, sm); }},
        {22, [&] { out.startHint = BuildStartHint(screen, column); }},
    };
    for (const auto& band : bands) {
        Gap(column, band.gapAbove);
        band.build();
    }
    BuildLandscape(screen, column);
    // Drawn after the landscape row too, or the hint's frames would lie under a wide board.
    if (Node* hints = screen->Find("StartHint")) hints->SetAsLastSibling();
    out.dialog = BuildCompletionDialog(screen, sm, actions);
    // Escape on the board is its pause button: back to the home screen, never a step to quitting.
    kit::BackButtons(screen, {out.firstGamePause, out.pauseButton});
    return out;
}
