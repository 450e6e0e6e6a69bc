/*
 * Lets the player choose what to print and hands it to the printer. BuildPrintPanel lays out the
 * controls once and wires their taps to the setters, which bound the value, clear the last error
 * and end in Redraw; Redraw sets the controls' look from the private fields. Print takes its job
 * from the board in play or from the levels callback, writes it to OutputPath and closes the panel
 * on success. A failure is kept in error_ and shown in place of the note. Choice 0 needs a board
 * in the session, so Open and Choose fall back to choice 1 without one.
 */
#include "menus/PrintPanel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "menus/MenuScreens.h"
#include "menus/OwnPuzzles.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Settings.h"
#include "platform/Toast.h"
#include "play/GameMode.h"
#include "play/Session.h"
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

// The content is 960 - 2 * 50 = 860 wide.
constexpr float kCardWidth = 960, kEdge = 50, kInner = kCardWidth - 2 * kEdge;
// Entry i belongs to perPageChips[i]: BuildPrintPanel fills the chips from this table and Redraw
// walks both by one index, so the two must keep the same length.
constexpr int kPerPage[] = {1, 2, 4, 6};

// The data folder as the player knows it: the home folder as "~".
std::string ShownFolder(std::string folder) {
    // With HOME as /home/u, /home/u/x becomes ~/x. The check on the character after the prefix
    // leaves /home/u2/x as it is, and an unset or empty HOME changes nothing.
    const char* home = std::getenv("HOME");
    if (home && *home) {
        std::string h = home;
        if (folder.compare(0, h.size(), h) == 0 && (folder.size() == h.size() || folder[h.size()] == '/'))
            folder = "~" + folder.substr(h.size());
    }
    return folder;
}

std::string Lower(std::string s) {
    // std::tolower accepts only values of unsigned char (or EOF), and a plain char may be
    // negative, hence the parameter's type.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

Node* Gap(Node* column, float h) { return kit::Group(column, "Gap", {0, 0, 0, h}); }

// A chip that shows its choice by its colours: the accent when picked, the quiet row colour else.
void Paint(Node* chip, bool picked) {
    if (!chip) return;
    auto pal = kit::Colors();
    chip->GetImage()->SetColor(picked ? pal.accent : pal.cardAlt);
    // Finds the label by the name "Text" that Chip gives it; renaming it there would leave the
    // text colour unchanged here.
    if (Node* text = chip->Find("Text"); text && text->GetText()) text->GetText()->SetColor(picked ? pal.onAccent : pal.text);
}

Node* Chip(Node* row, const std::string& name, Vec2 size, const std::string& text, bool keyed, std::function<void()> onClick) {
    Node* chip = kit::Box(row, name, {0, 0, size.x, size.y}, kit::Fixed(kit::Colors().cardAlt), 30);
    chip->AddButton().onClick.AddListener(std::move(onClick));
    // A keyed chip hands its text over as a key, as the difficulty names need; the others show
    // numbers and signs just as they are.
    Node* label = keyed ? kit::KeyLabel(chip, "Text", {}, text, 34, kit::Fixed(kit::Colors().text), Align::Center, true)
                        : kit::Label(chip, "Text", {}, text, 40, kit::Fixed(kit::Colors().text), Align::Center, true);
    kit::Anchor(label, Anchors::Fill());
    return chip;
}

// One of the two choices: a round mark, its title and a line about it.
Node* ChoiceRow(Node* column, const std::string& name, const char* titleKey, const char* aboutKey, Node** mark,
                Node** about, std::function<void()> onClick) {
    Node* row = kit::Box(column, name, {0, 0, kInner, 150}, Role::CardAlt, 40);
    row->AddButton().onClick.AddListener(std::move(onClick));
    Node* ring = kit::Box(row, "Ring", {30, 40, 70, 70}, Role::Subtle, 35);
    // The outline stays visible all the time. The mark fills the same 70 by 70 square on top of
    // it, and Redraw switches only the mark, so an unpicked row shows an empty ring.
    ring->GetImage()->SetOutline(5);
    *mark = kit::Box(row, "Mark", {30, 40, 70, 70}, Role::Accent, 35);
    kit::Anchor(kit::Icon(*mark, "Icon", {}, "icon:check", Role::OnAccent), Anchors::Centered({50, 50}));
    kit::KeyLabel(row, "Title", {130, 22, 700, 56}, titleKey, 42, Role::Text, Align::Left, true);
    // Without aboutKey the line starts empty and the caller fills it through the returned label,
    // as Redraw does with the puzzle's difficulty and id.
    const engine::Rect line{130, 84, 700, 46};
    *about = aboutKey ? kit::KeyLabel(row, "About", line, aboutKey, 34, Role::Subtle, Align::Left)
                      : kit::Label(row, "About", line, "", 34, Role::Subtle, Align::Left);
    return row;
}

// A caption at the left of a row, its controls at the right.
Node* SettingRow(Node* column, const std::string& name, const char* captionKey) {
    Node* row = kit::Group(column, name, {0, 0, kInner, 110});
    kit::Anchor(kit::KeyLabel(row, "Caption", {}, captionKey, 42, Role::Text, Align::Left), Anchors::Fill({10, 0, 0, 0}));
    return row;
}

}  // namespace

PrintPanel::~PrintPanel() {
    // Another panel may have taken over instance in its Awake, so it is cleared only while it
    // still points here.
    if (instance == this) instance = nullptr;
}

void PrintPanel::Awake() { instance = this; }

void PrintPanel::Open() {
    error_.clear();
    // Nothing on the board to print: the game's levels are the choice.
    if (!play::Session::Current().HasBoard()) choice_ = 1;
    // Without a panel host the node is activated directly, so the panel can also be opened on its
    // own.
    if (kit::HasPanelHost()) kit::OpenPanel(panel);
    else if (panel) panel->SetActive(true);
    Redraw();
}

void PrintPanel::Choose(int choice) {
    // Only 0 with a board in the session stays 0; any other value means puzzles of a difficulty.
    choice_ = choice == 0 && play::Session::Current().HasBoard() ? 0 : 1;
    error_.clear();
    Redraw();
}

void PrintPanel::SetDifficulty(int difficulty) {
    // Out-of-range values move to the nearest mode. Touching this setting also picks choice 1, the
    // one it applies to, as the count and the page setting do.
    difficulty_ = std::clamp(difficulty, 0, kGameModeCount - 1);
    Choose(1);
}

void PrintPanel::ChangeCount(int by) {
    // The limits hold here and not just in the buttons' state: at 12, a step of +1 stays at 12.
    count_ = std::clamp(count_ + by, 1, kMostPuzzles);
    Choose(1);
}

void PrintPanel::SetPerPage(int perPage) {
    // An unsupported number leaves the old setting as it was, but choice 1 is still picked.
    if (engine::IsBoardsPerPage(perPage)) perPage_ = perPage;
    Choose(1);
}

// The name follows from the choice alone, so printing the same choice again gives the same path.
// The number per page is not part of it: four puzzles have one name whether they go one or four to
// a page.
std::string PrintPanel::OutputPath() const {
    std::string name;
    if (choice_ == 0) {
        std::optional<engine::PrintedPuzzle> p = CurrentPuzzleToPrint();
        std::string id = p ? p->id : "";
        // "#105" is a level of the board's difficulty; a player's own puzzle keeps its id.
        if (!id.empty() && id[0] == '#') id = Lower(GameModeName(play::Session::Current().Mode())) + "-" + id.substr(1);
        name = "sudoku-" + id + ".pdf";
    } else {
        name = "sudoku-" + std::to_string(count_) + "-" + Lower(GameModeName(difficulty_)) + ".pdf";
    }
    return engine::Settings::Current().DataDir() + "/" + name;
}

void PrintPanel::Print() {
    error_.clear();
    std::optional<engine::PrintJob> job;
    std::string error;
    if (choice_ == 0) {
        // The board in play is a job of one puzzle, one to a page, whatever perPage_ says.
        if (auto p = CurrentPuzzleToPrint()) job = engine::PrintJob{{*p}, 1};
    } else if (levels) {
        // The callback either returns a job or leaves none and may explain why in error, which the
        // message below uses.
        job = levels(difficulty_, count_, perPage_, error);
    }
    if (!job) {
        // An empty error means that nobody gave a reason: there was no board to print, or the
        // levels callback was not set or stayed silent.
        error_ = kit::Format(kit::T("Print failed"), {error.empty() ? "no puzzle" : error});
        Redraw();
        return;
    }
    // The folder has to exist before the PDF is written into it.
    engine::Settings::Current().EnsureDataDir();
    const std::string path = OutputPath();
    bool written = false;
    if (!engine::PrintAndOpen(*job, path, error, &written)) {
        // written tells the two failures apart: if the file exists and only the viewer did not
        // start, the player is told where to find it; otherwise the reason is shown.
        error_ = written ? kit::Format(kit::T("Print not opened"), {ShownFolder(path)}) : kit::Format(kit::T("Print failed"), {error});
        Redraw();
        return;
    }
    kit::ClosePanel(panel);
    engine::Toast::Show(kit::T("Print opened"), 3);
}

void PrintPanel::Redraw() {
    // BuildPrintPanel sets panel before it creates the controls, and most of them are used below
    // without a null check, so a redraw must wait until the build has filled them in.
    if (!panel) return;
    const bool board = play::Session::Current().HasBoard();
    choices[0]->SetActive(board);
    for (int i = 0; i < 2; ++i) choiceMarks[std::size_t(i)]->SetActive(choice_ == i);
    // Without a board the old text stays, which does not show because its row was just hidden.
    if (auto p = board ? CurrentPuzzleToPrint() : std::nullopt) currentAbout->GetText()->SetText(p->difficulty + " · " + p->id);
    // While the board in play is the choice, no difficulty or page chip is lit, since those
    // settings do not apply to it. The fields keep their values for the return to choice 1.
    for (int d = 0; d < kGameModeCount; ++d) Paint(difficulties[std::size_t(d)], choice_ == 1 && d == difficulty_);
    for (std::size_t i = 0; i < perPageChips.size(); ++i) Paint(perPageChips[i], choice_ == 1 && kPerPage[i] == perPage_);
    Paint(fewer, false);
    Paint(more, false);
    count->GetText()->SetText(std::to_string(count_));
    fewer->GetButton()->SetInteractable(count_ > 1);
    more->GetButton()->SetInteractable(count_ < kMostPuzzles);
    auto pal = kit::Colors();
    if (error_.empty()) {
        note->GetText()->SetText(kit::T("Print note"));
        note->GetText()->SetColor(pal.subtle);
    } else {
        note->GetText()->SetText(error_);
        note->GetText()->SetColor(Color::Bytes(214, 69, 65));
    }
}

PrintPanel* BuildPrintPanel(Node* parent, const MenuLinks& links) {
    Node* card = nullptr;
    Node* panel = kit::Anchor(kit::ModalCard(parent, "PrintPanel", {}, &card), Anchors::Fill());
    auto* p = panel->AddBehaviour<PrintPanel>();
    p->panel = panel;
    // The callback is copied from the links here, so it has to be set in them before the panel is
    // built.
    p->levels = links.printLevels;
    Node* column = kit::Anchor(kit::Column(card, "Content", {}, {.padding = {kEdge, 40, kEdge, 0}, .across = Place::Start}),
                               Anchors::Fill());

    Node* header = kit::Group(column, "Header", {0, 0, kInner, 100});
    kit::KeyLabel(header, "Title", {10, 0, 700, 100}, "Print", 60, Role::Text, Align::Left, true);
    p->closeButton = kit::Anchor(kit::IconButton(header, "Close", {0, 0, 100, 100}, "icon:close", Role::Text, [p] {
                                     kit::ClosePanel(p->panel);
                                 }),
                                 kit::TopRight(0, 0, {100, 100}));
    Gap(column, 20);
    p->choices[0] =
        ChoiceRow(column, "ThisPuzzle", "This puzzle", nullptr, &p->choiceMarks[0], &p->currentAbout, [p] { p->Choose(0); });
    Gap(column, 16);
    Node* about = nullptr;
    p->choices[1] =
        ChoiceRow(column, "NewPuzzles", "New puzzles", "New puzzles about", &p->choiceMarks[1], &about, [p] { p->Choose(1); });
    Gap(column, 30);

    const kit::Flow chipsFlow{.spacing = 16, .padding = {}, .across = Place::Center};
    Node* tiers = kit::Row(column, "Difficulties", {0, 0, kInner, 110}, chipsFlow);
    // Four chips and three gaps fill the width: (860 - 3 * 16) / 4 = 203 each.
    const Vec2 tier{(kInner - 3 * chipsFlow.spacing) / 4, 100};
    for (int d = 0; d < kGameModeCount; ++d)
        p->difficulties[std::size_t(d)] = Chip(tiers, GameModeName(d), tier, GameModeName(d), true, [p, d] { p->SetDifficulty(d); });
    Gap(column, 20);

    Node* howMany = SettingRow(column, "HowMany", "How many");
    Node* stepper = kit::Anchor(
        kit::Row(howMany, "Stepper", {}, {.spacing = 10, .padding = {}, .along = Place::End, .across = Place::Center}),
        Anchors::Fill({400, 0, 0, 0}));
    const Vec2 step{120, 100};
    p->fewer = Chip(stepper, "Fewer", step, "\xE2\x88\x92", false, [p] { p->ChangeCount(-1); });  // "−"
    p->count = kit::Label(stepper, "Count", {0, 0, 140, 100}, "", 48, Role::Text, Align::Center, true);
    p->more = Chip(stepper, "More", step, "+", false, [p] { p->ChangeCount(1); });
    Gap(column, 20);

    Node* onAPage = SettingRow(column, "PerPage", "On a page");
    Node* pages = kit::Anchor(kit::Row(onAPage, "Chips", {}, {.spacing = 12, .padding = {}, .along = Place::End, .across = Place::Center}),
                              Anchors::Fill({300, 0, 0, 0}));
    for (std::size_t i = 0; i < std::size(kPerPage); ++i) {
        // Each chip's callback captures its own copy of the number, so a tap passes that chip's
        // value.
        const int n = kPerPage[i];
        p->perPageChips[i] = Chip(pages, "PerPage" + std::to_string(n), {100, 100}, std::to_string(n), false, [p, n] { p->SetPerPage(n); });
    }
    Gap(column, 30);

    p->note = kit::Label(column, "Note", {0, 0, kInner, 120}, "", 34, Role::Subtle, Align::TopLeft);
    p->note->GetText()->SetWrap(true);
    Gap(column, 20);
    p->printButton = kit::TextButton(column, "PrintButton", {0, 0, kInner, 130}, "Print", Role::Accent, Role::OnAccent,
                                     [p] { p->Print(); }, 50);
    kit::MainButton(p->printButton);

    // Adds up the column from top to bottom, 1226 in all: the top padding of 40, each row and gap
    // in order, and 50 left under the print button. A row or gap that is added or resized above
    // must be changed here too.
    constexpr float kHeight = 40 + 100 + 20 + 150 + 16 + 150 + 30 + 110 + 20 + 110 + 20 + 110 + 30 + 120 + 20 + 130 + 50;
    kit::Anchor(card, Anchors::Centered({kCardWidth, kHeight}));
    kit::BackButtons(panel, {p->closeButton});
    // The chips have fixed colours that Paint sets, so a repaint goes through OnEnable to Redraw,
    // which reads the palette again and puts the accent back on the picked ones.
    kit::OnRepaint(panel, [p] { p->OnEnable(); });
    kit::RegisterPanel(panel, kit::PanelKind::Panel);
    panel->SetActive(false);
    return p;
}
