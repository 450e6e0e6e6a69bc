/*
 * Runs the locked rows of the theme panel, where nine games played in a fixed order open a theme.
 * The number of games done, stored per theme, is the state that lasts; marks, text and visibility
 * are derived from it. The builder makes the row and hands its nodes to the behaviour, which shows
 * the stored progress on waking and settles the order of difficulties on starting or at the first
 * play. Play starts the next game and leaves the theme's id in ThemeManager, where the progress
 * line on the completion card finds it. Once the ninth game is counted, the row gives way to the
 * opened item.
 */
#include "themes/ClosedTheme.h"

#include <algorithm>
#include <string>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "themes/Theme.h"
#include "themes/ThemeManager.h"
#include "ui/ScreenKit.h"

using engine::Color;
using engine::Node;

namespace {

// The nine level numbers of each set, theme 1 first. Under the default counts (three Easy, two
// Medium, two Hard, two Expert) every run of a difficulty climbs through its scores (from about
// the lowest sixth to the highest sixth for Easy, the lower and upper third for the others), and
// each set starts a little above the one before; every number is at least 400, past what most
// players meet in the ordinary rotation before the themes open.
constexpr std::array<std::array<int, ClosedTheme::kGames>, 4> kSetLevels{{
    {639, 733, 400, 582, 415, 420, 709, 746, 560},
    {743, 555, 749, 741, 498, 737, 707, 529, 443},
    {509, 647, 421, 781, 645, 461, 448, 442, 515},
    {785, 467, 424, 565, 547, 439, 618, 779, 454},
}};

// An id outside the table falls back to the first theme, so a wrong id gives wrong colours rather
// than a read past the end.
const Theme& ThemeOf(int id) {
    const auto& themes = BuiltInThemes();
    return themes[id >= 0 && id < static_cast<int>(themes.size()) ? id : 0];
}

// A missing node, or one without an image, is skipped, so callers need not check their marks.
void Paint(Node* n, Color c) {
    if (n && n->GetImage()) n->GetImage()->SetColor(c);
}

std::string Count(int done) { return std::to_string(done) + "/" + std::to_string(ClosedTheme::kGames); }

}  // namespace

Color MarkDone(int idTheme) { return ThemeOf(idTheme).accentColor; }
Color MarkToDo(int idTheme) {
    const Theme& t = ThemeOf(idTheme);
    // Most of the way from the dark colour to the background, so an open mark stays fainter than
    // one in the accent colour.
    return engine::Lerp(t.darkColor, t.backgroundMain, 0.78f);
}

ClosedTheme::ClosedTheme(Setup setup)
    : _idTheme(setup.idTheme),
      levels(setup.levels),
      comleteLevel(setup.marks),
      _openedTheme(setup.openedTheme),
      progressText_(setup.progressText) {}

// The clamp protects the nine-element arrays indexed with this count: a stored 12 reads as 9 and a
// stored -1 as 0.
int ClosedTheme::completedLevel() const {
    int v = engine::KeyValueStore::Current().GetInt("completedLevel[" + std::to_string(_idTheme) + "]", 0);
    return std::clamp(v, 0, kGames);
}

// Takes the new total, not the index of the finished game. Only the mark of that total is painted:
// 4 paints the fourth mark, at index 3, and a jump from 2 to 5 would leave the third and fourth
// unpainted until the row is painted again. Marks are not taken back when the total drops.
void ClosedTheme::SetcompletedLevel(int v) {
    v = std::clamp(v, 0, kGames);
    if (v < kGames) {
        if (v >= 1) Paint(comleteLevel[v - 1], MarkDone(_idTheme));
        ShowProgress(v);
    } else {
        // The ninth mark is not painted, since the row is hidden at this point.
        OpenTheme();
    }
    engine::KeyValueStore::Current().SetInt("completedLevel[" + std::to_string(_idTheme) + "]", v);
}

// Fills the nine places with 0, 1, 2 and 3 in that order; the last takes whatever the three counts
// leave. Counts of 3, 2 and 2 give 0 0 0 1 1 2 2 3 3. Counts of 5, 6 and 2 end at 5, 9 and 9,
// giving five 0s and four 1s, with no room for the rest.
std::array<int, ClosedTheme::kGames> ClosedTheme::DifficultyOrder(long long e, long long m, long long h) {
    std::array<int, kGames> order{};
    // Clamping comes before the narrowing to int, so a huge or negative count can neither overflow
    // the sums below nor move a boundary backwards.
    auto clampCount = [](long long n) { return static_cast<int>(std::clamp<long long>(n, 0, kGames)); };
    int easyEnd = clampCount(e);
    int mediumEnd = std::min(kGames, easyEnd + clampCount(m));
    int hardEnd = std::min(kGames, mediumEnd + clampCount(h));
    for (int i = 0; i < kGames; ++i) order[i] = i < easyEnd ? 0 : i < mediumEnd ? 1 : i < hardEnd ? 2 : 3;
    return order;
}

void ClosedTheme::BuildOrder() {
    // Without a manager, or without its counts function, the default counts of SetCounts are used.
    auto* tm = ThemeManager::intance;
    ThemeManager::SetCounts counts = tm && tm->setCounts ? tm->setCounts() : ThemeManager::SetCounts{};
    difficulty = DifficultyOrder(counts.easy, counts.medium, counts.hard);
    ordered_ = true;
}

void ClosedTheme::ShowProgress(int done) {
    if (progressText_ && progressText_->GetText()) progressText_->GetText()->SetText(Count(done));
}

// Changes visibility only; the stored count is left to the caller.
void ClosedTheme::OpenTheme() {
    node()->SetActive(false);
    if (_openedTheme) _openedTheme->SetActive(true);
}

void ClosedTheme::Awake() {
    // The panel shows the right row from its first showing, before this object has started.
    int done = completedLevel();
    node()->SetActive(done < kGames);
    if (_openedTheme) _openedTheme->SetActive(done >= kGames);
    // Paints all nine marks, done and open alike, so the row does not depend on the colours it was
    // built with.
    for (int i = 0; i < kGames; ++i) Paint(comleteLevel[i], i < done ? MarkDone(_idTheme) : MarkToDo(_idTheme));
    ShowProgress(done);
    // After a wipe the set is locked again, with no marks.
    afterWipe_ = engine::ScopedReset("ClosedTheme " + std::to_string(_idTheme), [this] {
        // Only the display is put back here. The stored count is not written, and the order of
        // difficulties already built is kept.
        if (_openedTheme) _openedTheme->SetActive(false);
        node()->SetActive(true);
        for (Node* mark : comleteLevel) Paint(mark, MarkToDo(_idTheme));
        ShowProgress(0);
    });
}

void ClosedTheme::Start() {
    int done = completedLevel();
    // A finished set needs no order, so it is opened and the rest is skipped.
    if (done > kGames - 1) {
        OpenTheme();
        return;
    }
    BuildOrder();
    for (int i = 0; i < done; ++i) Paint(comleteLevel[i], MarkDone(_idTheme));
}

void ClosedTheme::Play() {
    auto* tm = ThemeManager::intance;
    // The number of games done is also the index of the next one. With 4 done in theme 1 under the
    // default counts, index 4 gives difficulty 1 and level 415, the fifth game. A count of 9 has
    // to leave before the arrays are read.
    int c = completedLevel();
    if (c >= kGames) {
        OpenTheme();
        return;
    }
    // Play can be reached before Start has built the order; without this the difficulties would be
    // read unset.
    if (!ordered_) BuildOrder();
    if (tm && tm->leaveTournament) tm->leaveTournament();
    // Set after the tournament is left and before the level starts, so whatever startLevel sets
    // off already sees a themed game.
    ThemeManager::isGameForTheme = _idTheme;
    if (tm && tm->startLevel) tm->startLevel(difficulty[c], levels[c]);
    if (tm && tm->resume) tm->resume();
    if (tm && tm->themePanel) tm->themePanel->SetActive(false);
}

ClosedTheme* BuildClosedTheme(Node* rows, Node* openedItem, int idTheme, float rowHeight) {
    using engine::Align;
    using engine::Anchors;
    const Theme& t = ThemeOf(idTheme);
    const auto& names = BuiltInThemeNames();
    Node* row = kit::Box(rows, "Locked" + std::to_string(idTheme), {0, 0, 0, rowHeight}, kit::Fixed(Color::White()), 36);
    row->AddButton();
    Node* face = kit::Anchor(kit::Box(row, "Face", {}, kit::Fixed(t.backgroundMain), 30), Anchors::Fill(engine::Insets::All(8)));
    // The negative spacing makes the 80-wide swatches overlap: they begin at 24, 94 and 164 and
    // end at 244, just short of the name at 260.
    const kit::Flow overlapping{.spacing = -10, .padding = {24, 0, 0, 0}, .across = engine::Place::Center};
    Node* swatches = kit::Anchor(kit::Row(face, "Swatches", {}, overlapping), Anchors::Fill());
    const Color colours[] = {t.accentColor, t.lightColor, t.darkColor};
    for (int k = 0; k < 3; ++k) kit::Box(swatches, "Swatch" + std::to_string(k), {0, 0, 80, 80}, kit::Fixed(colours[k]), 40);
    // An id past the end of the name list gives an empty label.
    const std::string name = idTheme < static_cast<int>(names.size()) ? names[idTheme] : "";
    kit::KeyLabel(face, "Name", {260, 10, 380, 64}, name, 44, kit::Fixed(t.darkColor), Align::Left, true);

    // The nine marks under the name, then how many of them are done.
    constexpr float kMark = 24, kMarkGap = 9;
    // Nine marks with their gaps take 9 * (24 + 9) = 297, so the row ends at 559, just before the
    // progress text at 564.
    Node* marks = kit::Row(face, "Marks", {262, 78, ClosedTheme::kGames * (kMark + kMarkGap), kMark},
                           {.spacing = kMarkGap, .padding = {}, .across = engine::Place::Center});
    ClosedTheme::Setup setup;
    setup.idTheme = idTheme;
    // Theme 1 uses the first set of levels. Ids past the fourth share the last set, and ids below
    // 1 share the first.
    setup.levels = kSetLevels[std::clamp(idTheme - 1, 0, static_cast<int>(kSetLevels.size()) - 1)];
    setup.openedTheme = openedItem;
    for (int i = 0; i < ClosedTheme::kGames; ++i)
        setup.marks[i] = kit::Box(marks, "Mark" + std::to_string(i), {0, 0, kMark, kMark}, kit::Fixed(MarkToDo(idTheme)), kMark / 2);
    setup.progressText = kit::Label(face, "Progress", {564, 66, 56, 48}, "", 30,
                                    kit::Fixed(engine::Lerp(t.darkColor, t.backgroundMain, 0.35f)), Align::Left);

    // The play control, in the colours of the theme it opens.
    constexpr engine::Vec2 kPill{220, 84};
    // Anchored to the middle of the right edge: the offsets run from -244 to -24 across and from
    // -42 to 42 down, which gives the 220 by 84 pill with a margin of 24.
    Node* pill = kit::Anchor(kit::Box(face, "Play", {}, kit::Fixed(t.accentColor), kPill.y / 2),
                             {1, 0.5f, 1, 0.5f, {-24 - kPill.x, -kPill.y / 2, -24, kPill.y / 2}});
    kit::Anchor(kit::Icon(pill, "Lock", {}, "icon:lock", kit::Fixed(t.lightColor)), {0, 0.5f, 0, 0.5f, {20, -18, 56, 18}});
    kit::Anchor(kit::KeyLabel(pill, "Text", {}, "Play set", 34, kit::Fixed(t.lightColor), Align::Center, true),
                Anchors::Fill({58, 0, 12, 0}));

    // The setup has to be complete here, because the constructor takes the marks, levels and text
    // from it.
    auto* set = row->AddBehaviour<ClosedTheme>(setup);
    row->GetButton()->onClick.AddListener([set] { set->Play(); });
    // The row joins the manager's list only if the manager exists by now; a row built earlier
    // works but is not listed.
    if (auto* tm = ThemeManager::intance) tm->closedThemes.push_back(set);
    return set;
}

Node* BuildThemeProgressLine(Node* card, Node* stars) {
    using engine::Align;
    constexpr float kMark = 34, kMarkGap = 10, kHeight = 46;
    Node* line = kit::Row(card, "ThemeProgress", {0, 0, 900, kHeight},
                          {.spacing = 24, .padding = {}, .along = engine::Place::Center, .across = engine::Place::Center});
    // The last gap is taken off, 9 * 44 - 10 = 386, so that empty space at the end does not shift
    // the centred line.
    Node* marks = kit::Row(line, "Marks", {0, 0, ClosedTheme::kGames * (kMark + kMarkGap) - kMarkGap, kHeight},
                           {.spacing = kMarkGap, .padding = {}, .across = engine::Place::Center});
    std::vector<Node*> dots;
    for (int i = 0; i < ClosedTheme::kGames; ++i)
        dots.push_back(kit::Box(marks, "Mark" + std::to_string(i), {0, 0, kMark, kMark},
                                kit::Fixed(kit::Colors().secondary), kMark / 2));
    Node* text = kit::Label(line, "Count", {0, 0, 140, kHeight}, "", 40, kit::Role::Text, Align::Left, true);
    line->SetActive(false);
    // The manager gets the count text, still empty, and the dots in playing order; nothing here
    // fills them in. Without a manager the line is still built and shown.
    if (auto* tm = ThemeManager::intance) {
        tm->_continueText = text;
        tm->_continueMarks = dots;
    }
    // The line stands where the difficulty's stars do, after a themed game only.
    kit::OnShow(card, [line, stars] {
        // Checked at each showing of the card, since the same card serves both kinds of game. An
        // id of zero or below means an ordinary game, which shows the stars instead.
        bool themed = ThemeManager::isGameForTheme > 0;
        line->SetActive(themed);
        if (stars) stars->SetActive(!themed);
    });
    return line;
}
