/*
 * Turns the explanation of a hint into a translated sentence and into marks, then shows both as a
 * banner and as frames around parts of the board. HintSentence and MarksOf read the same
 * Explanation independently, and Show takes their results together. The marks stay stored while
 * the banner is up, and LateUpdate recomputes the rectangles from the live cells and lays the
 * frames over them. Closing hides the banner first, which leaves no rectangles and so hides the
 * frames too.
 */
#include "board/HintBanner.h"

#include <algorithm>
#include <string>
#include <vector>

#include "board/SudokuManager.h"
#include "platform/Node.h"
#include "themes/ThemeManager.h"
#include "ui/ScreenKit.h"

using logic::Explanation;
using logic::Step;
using logic::Technique;

namespace {

using kit::Format;

// "4 and 8", "1, 5 and 9".
std::string List(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The joining word is inserted as it comes, with no spaces added, so each translation of
        // "Hint and" has to carry its own. A single item gets no separator.
        if (i > 0) out += i + 1 == items.size() ? kit::T("Hint and") : ", ";
        out += items[i];
    }
    return out;
}

std::vector<std::string> DigitsOf(uint16_t digits) {
    std::vector<std::string> out;
    for (int d = 1; d <= 9; ++d)
        if (digits & logic::BitOf(d)) out.push_back(std::to_string(d));
    return out;
}

// Units 0-8 are rows, 9-17 columns, 18-26 boxes; players count them from 1.
int KindOf(int unit) { return unit / 9; }
// Unit 20 has kind 20 / 9 = 2, a box, and number 20 % 9 + 1 = 3, so it reads as box 3.
std::string NumberOf(int unit) { return std::to_string(unit % 9 + 1); }

// "in row 3", "in box 5".
std::string InUnit(int unit) {
    // Indexed by KindOf, so the order must stay row, column, box; the same holds for the other key
    // tables below.
    static const char* const kKeys[] = {"Hint in row", "Hint in column", "Hint in box"};
    return Format(kit::T(kKeys[KindOf(unit)]), {NumberOf(unit)});
}

std::vector<int> UnitsOf(uint32_t units) {
    std::vector<int> out;
    for (int u = 0; u < 27; ++u)
        if (units & (1u << u)) out.push_back(u);
    return out;
}

// "in rows 2 and 7", or "in row 2 and column 3" when the kinds differ.
std::string InUnits(uint32_t units) {
    std::vector<int> list = UnitsOf(units);
    if (list.empty()) return {};
    bool sameKind = true;
    for (int u : list) sameKind = sameKind && KindOf(u) == KindOf(list.front());
    // One unit also takes this branch: the loop is skipped and the plain singular form is
    // returned.
    if (list.size() == 1 || !sameKind) {
        // Only the first keeps its "in": "in row 2 and column 3".
        static const char* const kBare[] = {"Hint row", "Hint column", "Hint box"};
        std::string out = InUnit(list.front());
        for (std::size_t i = 1; i < list.size(); ++i)
            out += (i + 1 == list.size() ? kit::T("Hint and") : ", ") +
                   Format(kit::T(kBare[KindOf(list[i])]), {NumberOf(list[i])});
        return out;
    }
    static const char* const kPlural[] = {"Hint in rows", "Hint in columns", "Hint in boxes"};
    std::vector<std::string> numbers;
    for (int u : list) numbers.push_back(NumberOf(u));
    return Format(kit::T(kPlural[KindOf(list.front())]), {List(numbers)});
}

// Cell 40 gives 40 / 9 + 1 = 5 and 40 % 9 + 1 = 5, so "r5c5".
std::string CellName(int cell) { return "r" + std::to_string(cell / 9 + 1) + "c" + std::to_string(cell % 9 + 1); }

std::string CellsOf(const logic::CellSet& cells) {
    std::vector<std::string> names;
    cells.ForEach([&](int c) { names.push_back(CellName(c)); });
    return List(names);
}

// The box and the line of a locked-candidates step, in that order.
std::pair<int, int> BoxAndLine(uint32_t units) {
    // -1 stands for a kind absent from the mask, which the caller must check before naming the
    // unit.
    int box = -1, line = -1;
    for (int u : UnitsOf(units)) (KindOf(u) == 2 ? box : line) = u;
    return {box, line};
}

std::string HelperSentence(const Step& s) {
    std::vector<std::string> digits = DigitsOf(s.patternDigits);
    std::string digitList = List(digits);
    switch (s.technique) {
    case Technique::Pointing:
    case Technique::Claiming: {
        auto [box, line] = BoxAndLine(s.units);
        if (box < 0 || line < 0) break;
        bool pointing = s.technique == Technique::Pointing;
        // The two sentences take their units in opposite order: pointing names the box first,
        // claiming the line first.
        return Format(kit::T(pointing ? "Hint pointing" : "Hint claiming"),
                      {digitList, InUnit(pointing ? box : line), InUnit(pointing ? line : box)});
    }
    case Technique::NakedPair: return Format(kit::T("Hint naked pair"), {digitList, InUnits(s.units)});
    case Technique::NakedTriple: return Format(kit::T("Hint naked triple"), {digitList, InUnits(s.units)});
    case Technique::HiddenPair: return Format(kit::T("Hint hidden pair"), {digitList, InUnits(s.units)});
    case Technique::HiddenTriple: return Format(kit::T("Hint hidden triple"), {digitList, InUnits(s.units)});
    case Technique::XWing: return Format(kit::T("Hint X-Wing"), {digitList, InUnits(s.units)});
    case Technique::Swordfish: return Format(kit::T("Hint Swordfish"), {digitList, InUnits(s.units)});
    // Wings are told by their cells instead of a digit and units; MarksOf makes the same
    // distinction for the frames.
    case Technique::XYWing: return Format(kit::T("Hint XY-Wing"), {CellsOf(s.pattern)});
    case Technique::XYZWing: return Format(kit::T("Hint XYZ-Wing"), {CellsOf(s.pattern)});
    case Technique::Skyscraper: return Format(kit::T("Hint Skyscraper"), {digitList, InUnits(s.units)});
    case Technique::TwoStringKite: return Format(kit::T("Hint Two-String Kite"), {digitList, InUnits(s.units)});
    // A single places the digit itself and is worded by HintSentence, so as a helper it yields an
    // empty text.
    case Technique::NakedSingle:
    case Technique::HiddenSingle: break;
    }
    return {};
}

}  // namespace

std::string HintSentence(const Explanation& why, int digit) {
    const std::string d = std::to_string(digit);
    switch (why.kind) {
    // The hint has already filled the cell: say why it was not to be found, not that it cannot be.
    case Explanation::Kind::Later: return Format(kit::T("Hint later"), {d});
    case Explanation::Kind::Beyond: return Format(kit::T("Hint beyond"), {d});
    case Explanation::Kind::Found: break;
    }
    // The single is read only for Found; the other kinds have returned above.
    const Step& single = why.single;
    bool hidden = single.technique == Technique::HiddenSingle;
    // A cell can be the only place for a digit in several units at once; the sentence names the
    // lowest-numbered one.
    std::string unit = hidden && single.units ? InUnit(UnitsOf(single.units).front()) : std::string{};
    std::string helper = why.helper ? HelperSentence(*why.helper) : std::string{};
    // An empty helper text, whether from no helper or from one without a sentence, falls back to
    // the wording for a lone single.
    if (helper.empty())
        return hidden ? Format(kit::T("Hint hidden single"), {d, unit}) : Format(kit::T("Hint naked single"), {d});
    return helper + " " + (hidden ? Format(kit::T("Hint then hidden"), {d, unit}) : Format(kit::T("Hint then naked"), {d}));
}

HintMarks MarksOf(const Explanation& why) {
    HintMarks marks;
    if (why.kind != Explanation::Kind::Found) return marks;
    if (why.single.technique == Technique::HiddenSingle) marks.units |= why.single.units;
    if (why.helper) {
        const Step& h = *why.helper;
        if (h.technique == Technique::XYWing || h.technique == Technique::XYZWing) marks.cells = h.pattern;
        else marks.units |= h.units;
    }
    return marks;
}

HintBanner::~HintBanner() {
    if (instance == this) instance = nullptr;
}

void HintBanner::Awake() { instance = this; }

void HintBanner::Show(const std::string& sentence, const HintMarks& marks) {
    if (!banner || !text) return;
    // The start hint occupies the same place, so it goes before the banner appears.
    if (startHint) startHint->SetActive(false);
    text->GetText()->SetText(sentence);
    marks_ = marks;
    banner->SetActive(true);
    // Places the frames at once instead of waiting for the next frame. The marks must be set and
    // the banner active by now, because MarkedRects reads both.
    LateUpdate();
}

void HintBanner::Close() {
    if (banner) banner->SetActive(false);
    marks_ = {};
    LateUpdate();
}

std::vector<engine::Rect> HintBanner::MarkedRects() const {
    std::vector<engine::Rect> out;
    const SudokuManager* sm = SudokuManager::intance;
    // No frames until all 81 cells exist, since the units index straight into blocks.
    if (!IsShowing() || !sm || sm->blocks.size() < 81) return out;
    auto around = [&](auto&& each) {
        // The extremes start inverted so that the first cell replaces them all. Cells spanning 0
        // to 110 and 113 to 223 join into one rectangle from 0, 223 wide, with the line between
        // them included.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        each([&](int c) {
            engine::Rect r = sm->blocks[c]->node()->WorldRect();
            x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
        });
        out.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    for (int u = 0; u < 27; ++u)
        if (marks_.units & (1u << u))
            around([u](auto&& add) { for (uint8_t c : logic::kTables.units[u]) add(c); });
    // Wing cells need not touch, so each gets a rectangle of its own instead of one around the
    // group.
    marks_.cells.ForEach([&](int c) { around([c](auto&& add) { add(c); }); });
    return out;
}

void HintBanner::LateUpdate() {
    // Placed every frame from the cells themselves, so a board that moves or grows keeps them.
    std::vector<engine::Rect> rects = MarkedRects();
    // Frames pair with rectangles by index: spare frames are hidden, and rectangles past the last
    // frame are not drawn.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        engine::Node* f = frames[i];
        bool shown = i < rects.size();
        f->SetActive(shown);
        if (!shown) continue;
        // The rectangles are in world coordinates but SetRect works from the parent, so its origin
        // is subtracted. With the origin at 0, a rectangle at 200 and 336 wide becomes 196 and
        // 344.
        engine::Vec2 origin = f->Parent() ? f->Parent()->WorldPosition() : engine::Vec2{};
        // Over the grid lines around the unit, not over its cells' contents.
        constexpr float kOver = 4;
        f->SetRect(rects[i].x - origin.x - kOver, rects[i].y - origin.y - kOver, rects[i].w + 2 * kOver,
                   rects[i].h + 2 * kOver);
        f->GetImage()->SetColor(ThemeManager::CurrentTheme().accentColor);
    }
}

void HintBanner::CloseAll() {
    Close();
    if (startHint) startHint->SetActive(false);
}

// Asks the whole hierarchy, so a banner under a hidden parent counts as closed and its frames,
// which need not share that parent, go at the next LateUpdate.
bool HintBanner::IsShowing() const { return banner && banner->ActiveInHierarchy(); }
