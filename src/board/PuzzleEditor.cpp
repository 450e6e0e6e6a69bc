/*
 * Builds and runs a page where a sudoku is typed in cell by cell, judged, and handed on for play
 * once it has exactly one solution. Clicks, the key strip and the keyboard all end in Select or
 * SetGiven, which change the selection or the givens and redraw. An edit is only marked pending;
 * Update judges it in a later frame, so digits and clash marks appear before the solver runs. The
 * last verdict is kept together with the grid it was taken on, and the texts are drawn from that
 * pair. The builders at the end create the nodes and store them in the editor, whose drawing does
 * nothing until they exist.
 */
#include "board/PuzzleEditor.h"

#include <string>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Localization.h"
#include "platform/Node.h"
#include "play/GameMode.h"
#include "themes/ThemeManager.h"
#include "ui/KeyboardFocus.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Anchors;
using engine::Color;
using engine::Node;
using engine::Place;
using engine::Vec2;
using kit::Role;

namespace {

// The board: thick lines between boxes, thin ones between cells, as on the play screen but a
// little smaller, so the verdict, the strip and the buttons fit under it.
constexpr float kThick = 6, kThin = 3, kCell = 108;
// A box is 3 * 108 + 2 * 3 = 330 wide, and the board 3 * 330 + 4 * 6 = 1014. The four thick lines
// are the two between boxes and the two at the outer edges, which BuildBoard makes from spacing
// and padding.
constexpr float kBox = 3 * kCell + 2 * kThin;
constexpr float kBoardSide = 3 * kBox + 4 * kThick;
constexpr float kColumn = 1000;

const Theme& Current() { return ThemeManager::CurrentTheme(); }

// Turns a box and a place inside it, both 0 to 8 in reading order, into a cell index counted row
// by row. Box 4, place 5 gives 27 + 3 + 9 + 2 = 41, which is row 4, column 5.
int CellOf(int box, int k) { return (box / 3) * 27 + (box % 3) * 3 + (k / 3) * 9 + k % 3; }

// Units 0 to 8 are rows, 9 to 17 columns and the rest boxes. The shown number starts at 1, so unit
// 13 reads as column 5.
std::string UnitText(int unit) {
    const char* key = unit < 9 ? "In row" : unit < 18 ? "In column" : "In box";
    return kit::Format(kit::T(key), {std::to_string(unit % 9 + 1)});
}

}  // namespace

std::string VerdictTitle(const logic::Verdict& verdict, const logic::Grid& givens) {
    // An empty grid is caught before the solver's answer counts, so the player is asked to begin
    // and not told that there are several solutions.
    if (logic::CountGivens(givens) == 0) return kit::T("Type the givens");
    switch (verdict.solutions) {
    case logic::Solutions::None: return kit::T("No solution");
    case logic::Solutions::Several: return kit::T("Several solutions");
    case logic::Solutions::One: return kit::T("One solution");
    }
    return "";
}

std::string VerdictDetail(const logic::Verdict& verdict, const logic::Grid& givens) {
    if (logic::CountGivens(givens) == 0) return kit::T("Editor start");
    switch (verdict.solutions) {
    case logic::Solutions::None: {
        std::string clash;
        // Only the first clash reported is named; the later ones find the text already filled. A
        // grid can also have no solution without any clash, and then the general text is used.
        logic::ForEachClash(givens, [&](int unit, int, int later) {
            if (clash.empty()) clash = kit::Format(kit::T("Two in a unit"), {std::to_string(givens[later]), UnitText(unit)});
        });
        return clash.empty() ? kit::T("No way to fill") : clash;
    }
    case logic::Solutions::Several: return kit::T("Add givens");
    case logic::Solutions::One: {
        // A difficulty outside the game modes falls back to the last mode, so the name lookup
        // stays in range.
        int d = verdict.difficulty >= 0 && verdict.difficulty < kGameModeCount ? verdict.difficulty : kGameModeCount - 1;
        std::string tier = kit::T(GameModeName(d));
        if (verdict.beyondTechniques) return kit::Format(kit::T("Graded beyond"), {tier});
        // This check must come before the line below, which dereferences the hardest technique.
        if (!verdict.hardest) return kit::Format(kit::T("Graded given"), {tier});
        return kit::Format(kit::T("Graded"), {tier, kit::T(std::string("Technique ") + logic::TechniqueName(*verdict.hardest))});
    }
    }
    return "";
}

PuzzleEditor::~PuzzleEditor() {
    // Another editor may have taken over the pointer since; only the one it still names may clear
    // it.
    if (instance == this) instance = nullptr;
}

// Judging here makes the verdict and its grid a matching pair from the start. The drawing calls
// inside Judge return early if the widgets are not built yet.
void PuzzleEditor::Awake() {
    instance = this;
    Judge();
    localeChanged_ = engine::Localization::Current().LocaleChanged().Subscribe([this] { ShowVerdict(); });
}

// Also called on a repaint, since DrawCells writes the theme's colours straight into the nodes.
void PuzzleEditor::OnEnable() {
    DrawCells();
    ShowVerdict();
}

// Leaves the givens as they were, so a half-typed puzzle is still there when the page is opened
// again.
void PuzzleEditor::Open() {
    if (kit::HasPanelHost()) kit::OpenPanel(page);
    else if (page) page->SetActive(true);
    DrawCells();
    ShowVerdict();
}

void PuzzleEditor::Open(const logic::Grid& givens) {
    givens_ = givens;
    selected_ = 0;
    // A puzzle brought in whole is judged at once: it arrives with no keystroke to wait for.
    Judge();
    Open();
}

// True only when the page is visible and the node at the middle of the canvas is the page itself
// or lies below it in the tree. No hit at all counts as no.
bool PuzzleEditor::TakesKeys() const {
    if (!page || !page->ActiveInHierarchy()) return false;
    // A pop-up over it takes the keys; the panels that replace it hide it.
    Node* hit = engine::Engine::Current().HitTest({engine::kCanvasWidth / 2, engine::kCanvasHeight / 2});
    for (Node* n = hit; n; n = n->Parent())
        if (n == page) return true;
    return false;
}

void PuzzleEditor::Select(int cell) {
    // The selection must stay within 0 to 80, because DrawCells uses it as an index into the peer
    // table.
    if (cell < 0 || cell >= 81) return;
    selected_ = cell;
    DrawCells();
}

// Digit 0 empties the cell. Out-of-range input and a digit that is already there change nothing,
// so they cause no new judgement.
void PuzzleEditor::SetGiven(int cell, int digit) {
    if (cell < 0 || cell >= 81 || digit < 0 || digit > 9) return;
    if (givens_[std::size_t(cell)] == digit) return;
    givens_[std::size_t(cell)] = static_cast<std::uint8_t>(digit);
    pending_ = true;
    editedFrame_ = engine::Engine::Current().FrameCount();
    // The verdict comes in the next frame, which must come even while nothing else moves.
    engine::Engine::Current().RequestFrames(2);
    DrawCells();
    // Refreshes the givens count at once; title and detail still describe the grid last judged.
    ShowVerdict();
}

void PuzzleEditor::Enter(int digit) { SetGiven(selected_, digit); }

void PuzzleEditor::Clear() {
    givens_ = {};
    selected_ = 0;
    Judge();
    DrawCells();
}

// A press can arrive before Update has judged the last edit. Judging first ensures that the
// solution passed on belongs to the givens passed with it.
void PuzzleEditor::Play() {
    if (pending_) Judge();
    if (verdict_.solutions != logic::Solutions::One) return;
    if (actions.play) actions.play(givens_, verdict_.solution);
}

// Keys come first, so a new edit pushes the judgement back: an edit in frame 10 is due in frame
// 11, but another key in frame 11 moves it to frame 12. Several edits in one frame cost one
// judgement.
void PuzzleEditor::Update() {
    HandleKeys();
    if (pending_ && engine::Engine::Current().FrameCount() > editedFrame_) Judge();
}

void PuzzleEditor::HandleKeys() {
    using engine::Key;
    const auto& keys = engine::Input::KeysDown();
    if (keys.empty() || !TakesKeys()) return;
    // Presses are handled in order, so a digit followed by an arrow in the same frame lands in the
    // cell selected before the move.
    for (const engine::KeyPress& k : keys) {
        if (k.ctrl) continue;
        if (k.key >= Key::Digit1 && k.key <= Key::Digit9) {
            // Relies on the digit keys being numbered consecutively from Digit0.
            Enter(static_cast<int>(k.key) - static_cast<int>(Key::Digit0));
        } else if (k.key == Key::Digit0 || k.key == Key::Backspace || k.key == Key::Delete) {
            // 0 is an empty cell in the puzzle line too.
            Enter(0);
        } else if (k.key == Key::Left || k.key == Key::Right || k.key == Key::Up || k.key == Key::Down) {
            // Moves stop at the edges and do not wrap: Right from cell 8 stays at 8, while Down
            // from cell 40 (row 4, column 4) gives 49.
            int row = selected_ / 9, col = selected_ % 9;
            if (k.key == Key::Left && col > 0) --col;
            if (k.key == Key::Right && col < 8) ++col;
            if (k.key == Key::Up && row > 0) --row;
            if (k.key == Key::Down && row < 8) ++row;
            Select(row * 9 + col);
        }
    }
}

// The verdict and the copy of the givens must change together, as the texts read both. Clearing
// the pending flag also drops any edit still waiting, since it is covered by this run.
void PuzzleEditor::Judge() {
    verdict_ = logic::JudgeGivens(givens_);
    judged_ = givens_;
    pending_ = false;
    DrawCells();
    ShowVerdict();
}

void PuzzleEditor::ShowVerdict() {
    // The title stands for all the verdict and button nodes, which BuildPuzzleEditor creates in
    // one go.
    if (!verdictTitle) return;
    // Until the next verdict is in, the last one stays with the givens it was taken on.
    verdictTitle->GetText()->SetText(VerdictTitle(verdict_, judged_));
    verdictDetail->GetText()->SetText(VerdictDetail(verdict_, judged_));
    givensCount->GetText()->SetText(kit::Format(kit::T("Givens count"), {std::to_string(logic::CountGivens(givens_))}));
    // Play judges a pending edit first, so the button need not blink off for a frame.
    const bool playable = verdict_.solutions == logic::Solutions::One;
    playButton->GetButton()->SetInteractable(playable);
    playVeil->SetActive(!playable);
}

void PuzzleEditor::DrawCells() {
    if (!cells[0]) return;
    const Theme& theme = Current();
    // Clashes are the givens' own, marked with the keystroke; the solver's verdict can wait.
    logic::CellSet clashes;
    logic::ForEachClash(givens_, [&](int, int earlier, int later) {
        clashes.Add(earlier);
        clashes.Add(later);
    });
    for (int c = 0; c < 81; ++c) {
        const int v = givens_[std::size_t(c)];
        const bool clash = clashes.Has(c);
        const bool selected = c == selected_;
        const bool peer = logic::kTables.sees[selected_][c];
        Color back = theme.boxNormalColor;
        // A clash outranks the selection, and the selection outranks its peers. A selected cell
        // that clashes still shows its ring, which is switched separately below.
        if (clash) back = theme.boxWithWorngNum;
        else if (selected) back = theme.boxSelectedColor;
        else if (peer) back = theme.boxHighlight;
        cells[std::size_t(c)]->GetImage()->SetColor(back);
        auto* t = digits[std::size_t(c)]->GetText();
        t->SetText(v ? std::to_string(v) : "");
        t->SetColor(clash ? theme.wroungNumColor : theme.defultNumColor);
        clashMarks[std::size_t(c)]->SetActive(clash);
        clashMarks[std::size_t(c)]->GetImage()->SetColor(theme.wroungNumColor);
        rings[std::size_t(c)]->SetActive(selected);
        rings[std::size_t(c)]->GetImage()->SetColor(theme.darkColor);
        rings[std::size_t(c)]->Child(0)->GetImage()->SetColor(theme.lightColor);
    }
}

namespace {

// The index is the cell's place on the whole board, not in its box, so the node arrays line up
// with the givens.
Node* BuildCell(Node* box, PuzzleEditor* editor, int index) {
    Node* cell = kit::Group(box, "Cell" + std::to_string(index), {0, 0, kCell, kCell});
    // The arrows walk the cells; Tab goes through the other controls.
    kit::SkipFocus(cell);
    cell->AddImage().SetColor(Current().boxNormalColor);
    cell->AddButton().onClick.AddListener([editor, index] { editor->Select(index); });
    // These colours are placeholders: DrawCells sets the real ones on each redraw.
    const kit::Tint byEditor = kit::Fixed(Current().defultNumColor);
    editor->digits[std::size_t(index)] = kit::Label(cell, "Digit", {0, 0, kCell, kCell}, "", 72, byEditor);
    constexpr Vec2 kMark{44, 8};
    Node* mark = kit::Anchor(kit::Box(cell, "ClashMark", {}, byEditor, kMark.y / 2), Anchors::BottomCentered(12, kMark));
    mark->SetActive(false);
    editor->clashMarks[std::size_t(index)] = mark;
    constexpr float kRingOuter = 6, kRingInner = 4;
    Node* ring = kit::Anchor(kit::Box(cell, "SelectionRing", {}, byEditor), Anchors::Fill());
    ring->GetImage()->SetOutline(kRingOuter);
    // Inset by the outer ring's 6, so the two outlines sit side by side as a band 10 wide.
    // DrawCells reaches this node as the ring's first child, so nothing may be added before it.
    Node* inner = kit::Anchor(kit::Box(ring, "Inner", {}, byEditor), Anchors::Fill(engine::Insets::All(kRingOuter)));
    inner->GetImage()->SetOutline(kRingInner);
    ring->SetActive(false);
    editor->rings[std::size_t(index)] = ring;
    editor->cells[std::size_t(index)] = cell;
    return cell;
}

void BuildBoard(Node* column, PuzzleEditor* editor) {
    Node* board = kit::Box(column, "Board", {0, 0, kBoardSide, kBoardSide}, Role::Squares, 16);
    board->SetClipsChildren(true);
    auto& boxes = board->AddLayout(engine::LayoutKind::Grid);
    boxes.columns = 3;
    boxes.cellSize = {kBox, kBox};
    boxes.spacing = kThick;
    boxes.padding = engine::Insets::All(kThick);
    for (int b = 0; b < 9; ++b) {
        Node* box = kit::Box(board, "Box" + std::to_string(b), {0, 0, kBox, kBox}, Role::Secondary);
        auto& grid = box->AddLayout(engine::LayoutKind::Grid);
        grid.columns = 3;
        grid.cellSize = {kCell, kCell};
        grid.spacing = kThin;
        // Cells are added in reading order within the box, and the grid layout places them; CellOf
        // supplies the matching board index.
        for (int k = 0; k < 9; ++k) BuildCell(box, editor, CellOf(b, k));
    }
    editor->board = board;
}

void BuildVerdict(Node* column, PuzzleEditor* editor) {
    Node* card = kit::Box(column, "Verdict", {0, 0, kColumn, 200}, Role::Card, 40);
    editor->verdictTitle = kit::Label(card, "Title", {40, 26, 640, 64}, "", 46, Role::Text, Align::Left, true);
    // Starts where the title ends, at 40 + 640 = 680, and ends at 960, which leaves the same
    // margin of 40 on the right.
    editor->givensCount = kit::Label(card, "Count", {680, 26, 280, 64}, "", 36, Role::Subtle, Align::Right);
    Node* detail = kit::Label(card, "Detail", {40, 96, 920, 88}, "", 36, Role::Text, Align::TopLeft);
    detail->GetText()->SetWrap(true);
    editor->verdictDetail = detail;
}

void BuildKeys(Node* column, PuzzleEditor* editor) {
    constexpr Vec2 kKey{kColumn / 10, 150};
    Node* strip = kit::Row(column, "Keys", {0, 0, kColumn, kKey.y}, {.padding = {}});
    // Ten keys of 100 fill the column. The tenth is the eraser: it enters 0 and is stored at index
    // 9.
    for (int d = 1; d <= 10; ++d) {
        Node* key = kit::Group(strip, d <= 9 ? "Key" + std::to_string(d) : std::string("Erase"), {0, 0, kKey.x, kKey.y});
        const int digit = d <= 9 ? d : 0;
        key->AddButton().onClick.AddListener([editor, digit] { editor->Enter(digit); });
        if (d <= 9) kit::Anchor(kit::Label(key, "Digit", {}, std::to_string(d), 92, Role::Accent), Anchors::Fill());
        else kit::Anchor(kit::Icon(key, "Icon", {}, "icon:eraser", Role::Text), Anchors::Centered({70, 70}));
        editor->keys[std::size_t(d - 1)] = key;
    }
}

void BuildButtons(Node* column, PuzzleEditor* editor) {
    constexpr float kHeight = 130, kGap = 30, kClear = 320;
    Node* row = kit::Row(column, "Buttons", {0, 0, kColumn, kHeight}, {.spacing = kGap, .padding = {}, .lastFills = true});
    editor->clearButton = kit::TextButton(row, "Clear", {0, 0, kClear, kHeight}, "Clear", Role::Secondary, Role::Text,
                                          [editor] { editor->Clear(); }, 46);
    // Takes what the other button and the gap leave: 1000 - 320 - 30 = 650.
    editor->playButton = kit::TextButton(row, "Play", {0, 0, kColumn - kClear - kGap, kHeight}, "Play puzzle", Role::Accent,
                                         Role::OnAccent, [editor] { editor->Play(); }, 50);
    kit::MainButton(editor->playButton);
    // Play waits for exactly one solution; the veil says so without a word.
    editor->playVeil = kit::Anchor(kit::Box(editor->playButton, "Veil", {}, kit::Tint(Role::Page, 0.6f), kHeight / 2), Anchors::Fill());
}

}  // namespace

PuzzleEditor* BuildPuzzleEditor(Node* parent, PuzzleEditorActions actions) {
    Node* body = nullptr;
    Node* back = nullptr;
    Node* page = kit::Page(parent, "PuzzleEditor", "Your puzzle", nullptr, &body, &back);
    auto* editor = page->AddBehaviour<PuzzleEditor>();
    editor->page = page;
    editor->backButton = back;
    editor->actions = std::move(actions);
    // The action is looked up at the press, not captured here; without one the page just closes
    // itself.
    back->GetButton()->onClick.AddListener([editor] {
        if (editor->actions.back) editor->actions.back();
        else kit::ClosePanel(editor->page);
    });

    Node* column = kit::Anchor(kit::Column(body, "Content", {}, {.padding = {0, 10, 0, 0}, .across = Place::Center}),
                               Anchors::Fill());
    // The bands from top to bottom, each with the empty space above it. Together they take 1014 +
    // 28 + 200 + 28 + 150 + 36 + 130 = 1586 in height.
    const struct {
        float gapAbove;
        void (*build)(Node*, PuzzleEditor*);
    } bands[] = {{0, BuildBoard}, {28, BuildVerdict}, {28, BuildKeys}, {36, BuildButtons}};
    for (const auto& band : bands) {
        if (band.gapAbove > 0) kit::Group(column, "Gap", {0, 0, 0, band.gapAbove});
        band.build(column, editor);
    }
    kit::OnRepaint(page, [editor] { editor->OnEnable(); });
    kit::RegisterPanel(page, kit::PanelKind::Panel);
    // The page stays hidden until Open shows it.
    page->SetActive(false);
    return editor;
}
