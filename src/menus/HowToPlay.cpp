/*
 * Builds the tutorial panel and runs it: pages of pictures, titles and texts side by side in a
 * clipping viewport, with a Skip button and a row of dots. BuildHowToPlay makes everything once,
 * hidden; showing the node then places the first page and pauses the game. The page buttons and
 * the back key go through Continue, which moves to a page or, past the last one, finishes.
 * Finishing and skipping meet in CloseLearning, which starts the first game on a first run.
 */
#include "menus/HowToPlay.h"

#include <functional>
#include <string>

#include "menus/FirstExperience.h"
#include "menus/MainMenu.h"
#include "play/Session.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "ui/KeyboardFocus.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"
#include "themes/ThemeManager.h"

using engine::Align;
using engine::Anchors;
using engine::Color;
using engine::Node;
using engine::Vec2;

namespace {

constexpr float kStep = 40;

// A solved grid and the givens of its puzzle, for the pictures of the pages.
constexpr const char* kSolution = "534678912672195348198342567859761423426853791713924856961537284287419635345286179";
// Both strings are in reading order, row r and column c at r * 9 + c, so one index fits both; 0
// marks a cell the puzzle leaves empty.
constexpr const char* kPuzzle = "530070000600195000098000060800060003400803001700020006060000280000419005000080079";

// The pictures draw with the board's own colours of the theme in force, so they read like the
// real board in every theme.
using Slot = engine::Color Theme::*;

// Colours are held as pointers to Theme members, not as values, so a cell can look its colour up
// again in whichever theme is current.
struct CellLook {
    char digit = 0;  // 0 = empty
    Slot background = &Theme::boxNormalColor;
    Slot ink = &Theme::defultNumColor;
};

// Colours a graphic (or its text) with a board colour now and after every theme change.
void BoardColour(Node* n, Slot slot, bool text) {
    // Captures the node and the slot by value because it outlives this call: kit keeps it to run
    // again on a repaint.
    auto paint = [n, slot, text] {
        engine::Color c = ThemeManager::CurrentTheme().*slot;
        if (text) n->GetText()->SetColor(c);
        else n->GetImage()->SetColor(c);
    };
    paint();
    kit::OnRepaint(n, paint);
}

// A small board: nine boxes of nine cells with thicker box lines.
Node* Grid(Node* parent, float y, float cell, const std::function<CellLook(int)>& look) {
    // Cells are 2 apart, 6 across a box line, with a margin of 6 around. For a cell of 70 the side
    // is 666: the last column starts at 6 + 8 * 72 + 2 * 4 = 590 and ends at 660, leaving the same
    // 6. A change to the spacing in the loop must be made here too.
    float side = cell * 9 + 6 * 2 + 2 * 6 + 12;
    Node* grid = kit::Anchor(kit::Box(parent, "Grid", {}, kit::Role::Text, 16), Anchors::TopCentered(y, {side, side}));
    for (int i = 0; i < 81; ++i) {
        int r = i / 9, c = i % 9;
        float cx = 6 + c * (cell + 2) + (c / 3) * 4, cy = 6 + r * (cell + 2) + (r / 3) * 4;
        CellLook l = look(i);
        Node* n = kit::Box(grid, "Cell" + std::to_string(i), {cx, cy, cell, cell}, kit::Fixed({}), 4);
        BoardColour(n, l.background, false);
        if (l.digit) {
            Node* d = kit::Label(n, "Digit", {0, 0, cell, cell}, std::string(1, l.digit), cell * 0.62f, kit::Fixed({}));
            BoardColour(d, l.ink, true);
        }
        // A wrong digit carries the board's mark under it, so the picture teaches that cue too.
        if (l.ink == &Theme::wroungNumColor) {
            const Vec2 mark{cell * 0.42f, cell * 0.07f};
            Node* m = kit::Anchor(kit::Box(n, "WrongMark", {}, kit::Fixed({}), mark.y / 2),
                                  Anchors::BottomCentered(cell * 0.13f, mark));
            BoardColour(m, l.ink, false);
        }
    }
    return grid;
}

// Whether two cells share a row, column or box. Cells 2 and 18 are in rows 0 and 2 and columns 2
// and 0, so only the box test joins them. A cell counts as its own peer, so the pictures handle
// the selected cell before asking.
bool SamePeer(int a, int b) {
    return a / 9 == b / 9 || a % 9 == b % 9 || ((a / 9) / 3 == (b / 9) / 3 && (a % 9) / 3 == (b % 9) / 3);
}

CellLook Plain(int i) { return {kPuzzle[i] == '0' ? char(0) : kPuzzle[i]}; }

// Digits 1 to 9 as the number strip under the board shows them.
Node* Strip(Node* parent, float y, int pressed) {
    constexpr Vec2 kKey{88, 110};
    Node* strip = kit::Anchored(parent, "Strip", Anchors::TopCentered(y, {900, kKey.y}));
    kit::Arrange(strip, engine::LayoutKind::Horizontal, {.spacing = 12, .padding = {}});
    for (int d = 1; d <= 9; ++d) {
        kit::Tint bg = d == pressed ? kit::Tint(kit::Role::Accent) : kit::Tint(kit::Role::Secondary);
        kit::Tint ink = d == pressed ? kit::Role::Card : kit::Role::Accent;
        Node* key = kit::Box(strip, "Digit" + std::to_string(d), {0, 0, kKey.x, kKey.y}, bg, 20);
        kit::Label(key, "Text", {0, 0, kKey.x, kKey.y}, std::to_string(d), 60, ink, Align::Center, true);
    }
    return strip;
}

Node* Tools(Node* parent, float y) {
    constexpr Vec2 kTool{225, 220};
    Node* row = kit::Anchored(parent, "Tools", Anchors::TopCentered(y, {4 * kTool.x, kTool.y}));
    kit::Arrange(row, engine::LayoutKind::Horizontal, {});
    const char* icons[4] = {"icon:undo", "icon:eraser", "icon:pencil", "icon:hint"};
    const char* names[4] = {"Undo", "Erase", "Notes", "Hint"};
    for (int k = 0; k < 4; ++k) {
        Node* tool = kit::Group(row, names[k], {0, 0, kTool.x, kTool.y});
        kit::Box(tool, "Disc", {52, 0, 120, 120}, kit::Tint(kit::Role::Secondary), 60);
        kit::Icon(tool, "Icon", {77, 25, 70, 70}, icons[k], kit::Role::Text);
        kit::KeyLabel(tool, "Caption", {0, 130, 225, 80}, names[k], 38, kit::Role::Text);
    }
    return row;
}

// One cell with pencil notes, as notes look on the board.
Node* NotesCell(Node* parent, float y) {
    Node* cell =
        kit::Anchor(kit::Box(parent, "NotesCell", {}, kit::Fixed({}), 16), Anchors::TopCentered(y, {210, 210}));
    BoardColour(cell, &Theme::boxNormalColor, false);
    // Place k stands for digit k + 1, a space for a note not made. The 7 at k = 6 lands in column
    // 0 of row 2, at x 0 and y 140.
    const char* notes = "12 4  7 9";
    for (int k = 0; k < 9; ++k) {
        if (notes[k] == ' ') continue;
        Node* note = kit::Label(cell, "Note" + std::to_string(k), {(k % 3) * 70.0f, (k / 3) * 70.0f, 70, 70},
                                std::string(1, notes[k]), 44, kit::Fixed({}));
        BoardColour(note, &Theme::hintNumColor, true);
    }
    return cell;
}

// The levels picture: a part-filled bar and the difficulties it opens.
Node* Ladder(Node* parent, float y, const std::array<int, 3>& openingLevels) {
    // The rows start at 330, 455 and 580, so the last ends at 685, inside the box's 700.
    Node* box = kit::Anchored(parent, "Levels", Anchors::TopCentered(y, {900, 700}));
    kit::Icon(box, "Star", {350, 0, 200, 200}, "icon:star", kit::Role::Accent);
    Node* track = kit::Box(box, "Track", {100, 240, 700, 40}, kit::Role::CardAlt, 20);
    kit::Box(track, "Fill", {0, 0, 420, 40}, kit::Role::Accent, 20);
    const char* names[3] = {"Medium", "Hard", "Expert"};
    for (int k = 0; k < 3; ++k) {
        Node* row = kit::Box(box, names[k], {100, 330 + k * 125.0f, 700, 105}, kit::Role::Card, 30);
        kit::Icon(row, "Lock", {30, 22, 60, 60}, "icon:lock", kit::Role::Subtle);
        kit::KeyLabel(row, "Name", {115, 0, 380, 105}, names[k], 44, kit::Role::Text, Align::Left, true);
        int lvl = openingLevels[k];
        Node* at = kit::Label(row, "Level", {480, 0, 190, 105}, "", 40, kit::Role::Subtle, Align::Right);
        at->AddBehaviour<kit::LocalizedText>("LeveL", [lvl](const std::string& s) { return s + " " + std::to_string(lvl); });
    }
    return box;
}

struct PageText {
    const char* title;
    const char* text;
    std::function<void(Node*)> picture;
};

// Variant 1 gives the tutorial of five pages, any other value the one of three; both end on the
// levels picture.
std::vector<PageText> Pages(int variant, const std::array<int, 3>& openingLevels) {
    auto goal = [](Node* p) { Grid(p, 120, 70, Plain); };
    auto rule = [](Node* p) {
        Grid(p, 120, 70, [](int i) {
            CellLook l = Plain(i);
            // Cell 2 is empty in the puzzle and 4 in the solution, so a 5 there clashes with the
            // given 5 in cell 0. Both cells get the wrong background, but only the entered one
            // gets the wrong ink and with it the mark.
            const int selected = 2;  // a second 5 in the top row
            if (i == selected) return CellLook{'5', &Theme::boxWithWorngNum, &Theme::wroungNumColor};
            if (i == 0) l.background = &Theme::boxWithWorngNum;
            else if (SamePeer(i, selected)) l.background = &Theme::boxHighlight;
            return l;
        });
    };
    auto enter = [](Node* p) {
        Grid(p, 60, 70, [](int i) {
            CellLook l = Plain(i);
            // Row 2, column 0: empty in the puzzle and 1 in the solution, the same digit the strip
            // below shows pressed.
            const int selected = 18;
            if (i == selected) return CellLook{kSolution[i], &Theme::boxSelectedColor, &Theme::rightNumColor};
            if (SamePeer(i, selected)) l.background = &Theme::boxHighlight;
            return l;
        });
        Strip(p, 770, kSolution[18] - '0');
    };
    auto tools = [](Node* p) {
        NotesCell(p, 120);
        Tools(p, 480);
    };
    auto levels = [openingLevels](Node* p) { Ladder(p, 120, openingLevels); };
    auto controls = [](Node* p) {
        Grid(p, 40, 70, [](int i) {
            CellLook l = Plain(i);
            if (i == 40) return CellLook{kSolution[i], &Theme::boxSelectedColor, &Theme::rightNumColor};
            if (SamePeer(i, 40)) l.background = &Theme::boxHighlight;
            return l;
        });
        Tools(p, 740);
    };
    if (variant == 1)
        return {{"Tutorial Goal Title", "Tutorial Goal Text", goal},
                {"Tutorial Rule Title", "Tutorial Rule Text", rule},
                {"Tutorial Enter Title", "Tutorial Enter Text", enter},
                {"Tutorial Tools Title", "Tutorial Tools Text", tools},
                {"Tutorial Levels Title", "Tutorial Levels Text", levels}};
    return {{"Tutorial Short Rule Title", "Tutorial Short Rule Text", rule},
            {"Tutorial Short Controls Title", "Tutorial Short Controls Text", controls},
            {"Tutorial Short Ready Title", "Tutorial Short Ready Text", levels}};
}

// A page from the top: room for the Skip button, then the picture, the title and the text in a
// column; its button stands at the bottom, the dots just above it.
constexpr float kTopRoom = 170, kPartGap = 30, kPictureRoom = 840;
// Room for a title of two lines: the Russian ones often take both.
constexpr float kTitleHeight = 170, kTextHeight = 300;
constexpr float kTitleMargin = 60, kTextMargin = 80, kButtonMargin = 140;
constexpr float kButtonHeight = 140, kButtonAbove = 120;
constexpr float kDot = 28, kDotGap = 20, kDotsOverButton = 52;

// The Continue button hangs on the page and not in the column, so it stays put whatever the texts
// need. The title is aligned to the bottom of its room, so one of a single line still sits close
// to the text.
Node* BuildPage(Node* viewport, int k, const PageText& content, const char* buttonKey, std::function<void()> onButton) {
    const float W = engine::kCanvasWidth, H = engine::kCanvasHeight;
    // Side by side one page width apart; the tutorial slides them.
    Node* page = kit::Group(viewport, "Page" + std::to_string(k), {k * W, 0, W, H});
    kit::Flow flow{.spacing = kPartGap, .padding = {0, kTopRoom, 0, 0}, .across = engine::Place::Center};
    Node* body = kit::Anchor(kit::Column(page, "Body", {}, flow), Anchors::Fill());
    Node* picture = kit::Group(body, "Picture", {0, 0, W, kPictureRoom});
    content.picture(picture);
    Node* title = kit::KeyLabel(body, "Title", {0, 0, W - 2 * kTitleMargin, kTitleHeight}, content.title, 60,
                                kit::Role::Text, Align::Bottom, true);
    title->GetText()->SetWrap(true);
    Node* text = kit::KeyLabel(body, "Text", {0, 0, W - 2 * kTextMargin, kTextHeight}, content.text, 44,
                               kit::Role::Subtle, Align::Top);
    text->GetText()->SetWrap(true);
    const Vec2 button{W - 2 * kButtonMargin, kButtonHeight};
    Node* next = kit::Anchor(kit::TextButton(page, "Continue", {0, 0, button.x, button.y}, buttonKey, kit::Role::Accent,
                                             kit::Role::OnAccent, std::move(onButton), 52),
                             Anchors::BottomCentered(kButtonAbove, button));
    kit::MainButton(next);
    return page;
}

}  // namespace

void HowToPlay::OnEnable() {
    started.Invoke();
    PlacePages(0);
    // The pages cover the board, so the clock must not run behind them.
    if (MainMenu::intance && !play::Session::Paused()) MainMenu::intance->NewPauseGame();
}

// 0 means no slide, so an id left from before is not taken for a running one at the next showing.
void HowToPlay::OnDisable() { slide_ = 0; }

// The id stays set after a slide has ended by itself, so the task list has to be asked as well.
bool HowToPlay::IsSliding() const { return slide_ && engine::Engine::Current().Tasks().IsRunning(slide_); }

// Page k goes to (k - i) * w: for i = 1 the first page is at -w, the second at 0 and the third at
// w. The width comes from the first panel, hence the return when there is none.
void HowToPlay::PlacePages(int i) {
    if (Panels.empty()) return;
    float w = Panels[0]->Size().x;
    for (std::size_t k = 0; k < Panels.size(); ++k)
        Panels[k]->SetPosition({(static_cast<float>(k) - i) * w, 0});
    page_ = i;
    MarkDot(i);
}

void HowToPlay::MarkDot(int i) {
    auto pal = kit::Colors();
    for (std::size_t k = 0; k < dots.size(); ++k)
        if (auto* img = dots[k]->GetImage()) img->SetColor(static_cast<int>(k) == i ? pal.accent : pal.cardAlt);
}

// Takes the page to go to, not the one being left. With five pages the buttons pass 1 to 5, and 5,
// the page count, means finished: completed fires before the panel closes. Other values out of
// range are ignored, as are calls that come once the panel is hidden.
void HowToPlay::Continue(int i) {
    if (!node()->ActiveInHierarchy()) return;
    if (i == static_cast<int>(Panels.size())) {
        completed.Invoke();
        CloseLearning();
        return;
    }
    if (i < 0 || i > static_cast<int>(Panels.size())) return;
    // A second press while a slide runs would double its speed; the newest target wins.
    if (IsSliding()) StopSequence(slide_);
    // Set before the slide starts, so page_ already names the target while the pages move; the
    // dots follow when they arrive.
    page_ = i;
    slide_ = StartSequence(Slide(i));
}

// Moves to the left only. For an earlier page the condition fails at once and PlacePages jumps
// there. Going forward, PlacePages also takes back the overshoot: pages 1010 wide would move 26
// steps to 1040 and then be set to 1010. Panels[0] exists since Continue passes on only an index
// below the page count.
engine::Sequence HowToPlay::Slide(int i) {
    float w = Panels[0]->Size().x;
    while (Panels[0]->Position().x > -i * w) {
        for (Node* p : Panels) p->SetPosition({p->Position().x - kStep, 0});
        co_await engine::WaitSeconds{0.01f};
    }
    PlacePages(i);
}

// Closes first and reports after, the other way round from Continue: on a first run
// firstLevelStarted fires before skipped.
void HowToPlay::Skip() {
    if (!node()->ActiveInHierarchy()) return;
    CloseLearning();
    skipped.Invoke();
}

void HowToPlay::CloseLearning() {
    bool first = FirstExperience::isEnterFirst();
    node()->SetActive(false);
    MainMenu* menu = MainMenu::intance;
    if (first) {
        play::Session::Current().StartNew(play::GameKind{}, 0, 0);
        FirstExperience::SetisEnterFirst(false);
        if (menu) menu->ResumeGame();
        firstLevelStarted.Invoke();
    } else if (menu && !menu->IsMenuShowing()) {
        // Without the menu on screen the board is what comes back, so the pause made by OnEnable
        // ends here.
        menu->ResumeGame();
    }
}

HowToPlay* BuildHowToPlay(Node* parent, int variant, const std::array<int, 3>& openingLevels) {
    const char* name = variant == 1 ? "HowToPlay" : "HowToPlaySecond";
    Node* root = kit::Anchor(kit::Box(parent, name, {}, kit::Role::Page), Anchors::Fill());
    kit::Backdrop(root, kit::Role::Page);
    // Hidden before its component comes, so building it does not count as showing it.
    root->SetActive(false);
    Node* viewport = kit::Anchored(root, "Pages", Anchors::Fill());
    viewport->SetClipsChildren(true);
    auto* tutorial = root->AddBehaviour<HowToPlay>();

    auto pages = Pages(variant, openingLevels);
    int count = static_cast<int>(pages.size());
    for (int k = 0; k < count; ++k) {
        // Copied into the button's callback, so each page keeps its own target; on the last it
        // equals count, which ends the tutorial.
        int next = k + 1;
        tutorial->Panels.push_back(BuildPage(viewport, k, pages[k], next == count ? "Start playing" : "Next",
                                             [tutorial, next] { tutorial->Continue(next); }));
    }

    // Children of the root and not of a page, so the dots stay still while the pages slide; they
    // stand 120 + 140 + 52 = 312 above the bottom.
    Node* dots = kit::Anchored(root, "Dots", Anchors::Bottom(kDot, kButtonAbove + kButtonHeight + kDotsOverButton));
    kit::Arrange(dots, engine::LayoutKind::Horizontal, {.spacing = kDotGap, .padding = {}, .along = engine::Place::Center});
    for (int k = 0; k < count; ++k)
        tutorial->dots.push_back(
            kit::Box(dots, "Dot" + std::to_string(k), {0, 0, kDot, kDot}, kit::Role::CardAlt, kDot / 2));

    constexpr Vec2 kSkip{340, 100};
    kit::Anchor(kit::TextButton(root, "Skip", {0, 0, kSkip.x, kSkip.y}, "Skip", kit::Role::CardAlt, kit::Role::Accent,
                                [tutorial] { tutorial->Skip(); }, 42),
                kit::TopRight(40, 50, kSkip));
    // Escape turns back a page. On the first page it closes a tutorial opened from the menu; the
    // first run's has nothing behind it, so there the key keeps its quit warning.
    kit::OnBack(root, [tutorial] {
        if (tutorial->CurrentPage() > 0) tutorial->Continue(tutorial->CurrentPage() - 1);
        else if (!FirstExperience::isEnterFirst()) tutorial->Skip();
        else return false;
        return true;
    });
    kit::RegisterPanel(root, kit::PanelKind::Tutorial);
    return tutorial;
}
