// Each grading technique on a small position built from pencil marks, and the grader's ladder.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Generator.h"
#include "logic/Explain.h"
#include "logic/Grader.h"
#include "logic/Solver.h"

namespace {

using namespace levelgen;

// Rows and columns count from 1, as in the expected strings, while cells count from 0: RC(5, 5) is
// 4 * 9 + 4 = 40.
constexpr int RC(int row, int col) { return (row - 1) * 9 + col - 1; }
// Row, Col and Box turn a number from 1 to 9 into an index of kTables.units: rows take 0 to 8,
// columns 9 to 17 and boxes 18 to 26, so Box(5) is 22. Basis() relies on the same layout.
constexpr int Row(int r) { return r - 1; }
constexpr int Col(int c) { return 9 + c - 1; }
constexpr int Box(int b) { return 18 + b - 1; }

uint16_t Digits(std::initializer_list<int> digits) {
  uint16_t m = 0;
  for (int d : digits) m |= BitOf(d);
  return m;
}

// Leaves `digit` in the unit only at `cells`.
void OnlyIn(Position& p, int unit, int digit, std::initializer_list<int> cells) {
  // This only takes candidates away. A listed cell keeps what it already has, and cells outside
  // the unit are untouched, so several calls can be stacked on one position.
  for (uint8_t c : kTables.units[unit]) {
    if (std::find(cells.begin(), cells.end(), c) == cells.end()) p.cand[c] &= static_cast<uint16_t>(~BitOf(digit));
  }
}

// Overwrites the two zeros of the template with the row and column counted from 1, so cell 40
// becomes "r5c5".
std::string Name(int cell) {
  std::string name = "r0c0";
  name[1] = static_cast<char>('1' + RowOf(cell));
  name[3] = static_cast<char>('1' + ColOf(cell));
  return name;
}

// What a step changed: "r5c5=7" for a placed digit, "r1c4-3" for a removed candidate. Removals
// that merely follow a placement (the digit leaving the placed cell's peers) are left out.
std::string Changes(const Position& before, const Position& after) {
  std::vector<std::string> changes;
  for (int c = 0; c < 81; ++c) {
    if (!before.value[c] && after.value[c]) changes.push_back(Name(c) + "=" + std::to_string(after.value[c]));
  }
  for (int c = 0; c < 81; ++c) {
    // A cell that now has a value is reported as placed above, and the candidates it lost by that
    // are no removals of their own.
    if (after.value[c]) continue;
    for (int d = 1; d <= 9; ++d) {
      if (!(before.cand[c] & BitOf(d)) || (after.cand[c] & BitOf(d))) continue;
      bool followsPlacement = false;
      // Looks for a peer that this step filled with the same digit. After r5c5=7 the 7 leaves r5c1
      // as well, and reporting that would bury the one change the technique made.
      for (uint8_t peer : kTables.peers[c]) {
        followsPlacement = followsPlacement || (!before.value[peer] && after.value[peer] == d);
      }
      if (!followsPlacement) changes.push_back(Name(c) + "-" + std::to_string(d));
    }
  }
  // Sorting as text gives the same order as Sorted(), so a case may list its changes in any order.
  std::sort(changes.begin(), changes.end());
  std::ostringstream text;
  for (size_t i = 0; i < changes.size(); ++i) text << (i ? " " : "") << changes[i];
  return text.str();
}

// Splits on white space and joins with single spaces, which brings a handwritten list into exactly
// the form Changes() returns.
std::string Sorted(std::string list) {
  std::istringstream in(list);
  std::vector<std::string> items;
  for (std::string item; in >> item;) items.push_back(item);
  std::sort(items.begin(), items.end());
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? " " : "") + items[i];
  return out;
}

struct TechniqueCase {
  const char* name;
  Technique technique;
  std::function<void(Position&)> setup;  // applied to a board with every candidate open
  const char* expected;                  // "" when the technique must find nothing
};

// Most setups come with a near miss, where one detail breaks the pattern and the technique must
// leave the board alone. Only the named technique is run on a case, so a setup may also contain
// patterns of others.
const TechniqueCase kCases[] = {
    {"naked single", Technique::NakedSingle, [](Position& p) { p.cand[RC(5, 5)] = Digits({7}); }, "r5c5=7"},
    {"hidden single in a box", Technique::HiddenSingle, [](Position& p) { OnlyIn(p, Box(5), 4, {RC(5, 6)}); },
     "r5c6=4"},
    {"hidden single in a column", Technique::HiddenSingle, [](Position& p) { OnlyIn(p, Col(2), 9, {RC(8, 2)}); },
     "r8c2=9"},
    {"no single on an open board", Technique::HiddenSingle, [](Position&) {}, ""},
    {"pointing along a row", Technique::Pointing,
     [](Position& p) { OnlyIn(p, Box(1), 3, {RC(1, 1), RC(1, 3)}); },
     "r1c4-3 r1c5-3 r1c6-3 r1c7-3 r1c8-3 r1c9-3"},
    {"pointing along a column", Technique::Pointing,
     [](Position& p) { OnlyIn(p, Box(9), 8, {RC(7, 9), RC(9, 9)}); },
     "r1c9-8 r2c9-8 r3c9-8 r4c9-8 r5c9-8 r6c9-8"},
    {"pointing needs one line", Technique::Pointing,
     [](Position& p) { OnlyIn(p, Box(1), 3, {RC(1, 1), RC(2, 3)}); }, ""},
    {"claiming from a row", Technique::Claiming,
     [](Position& p) { OnlyIn(p, Row(2), 6, {RC(2, 4), RC(2, 6)}); },
     "r1c4-6 r1c5-6 r1c6-6 r3c4-6 r3c5-6 r3c6-6"},
    {"claiming from a column", Technique::Claiming,
     [](Position& p) { OnlyIn(p, Col(7), 2, {RC(4, 7), RC(6, 7)}); },
     "r4c8-2 r4c9-2 r5c8-2 r5c9-2 r6c8-2 r6c9-2"},
    {"claiming needs one box", Technique::Claiming,
     [](Position& p) { OnlyIn(p, Row(2), 6, {RC(2, 3), RC(2, 4)}); }, ""},
    {"naked pair", Technique::NakedPair,
     [](Position& p) { p.cand[RC(9, 1)] = p.cand[RC(9, 5)] = Digits({2, 8}); },
     "r9c2-2 r9c2-8 r9c3-2 r9c3-8 r9c4-2 r9c4-8 r9c6-2 r9c6-8 r9c7-2 r9c7-8 r9c8-2 r9c8-8 r9c9-2 r9c9-8"},
    {"naked pair needs equal cells", Technique::NakedPair,
     [](Position& p) {
       // The two cells share only the 2 and hold three digits between them, so neither 2 nor 7 nor
       // 8 is tied to this pair.
       p.cand[RC(9, 1)] = Digits({2, 8});
       p.cand[RC(9, 5)] = Digits({2, 7});
     },
     ""},
    {"hidden pair", Technique::HiddenPair,
     [](Position& p) {
       // Digits 1 and 9 have only r2c3 and r7c3 left in the column, so they fill both cells and
       // the seven digits 2 to 8 go from each.
       OnlyIn(p, Col(3), 1, {RC(2, 3), RC(7, 3)});
       OnlyIn(p, Col(3), 9, {RC(2, 3), RC(7, 3)});
     },
     "r2c3-2 r2c3-3 r2c3-4 r2c3-5 r2c3-6 r2c3-7 r2c3-8 r7c3-2 r7c3-3 r7c3-4 r7c3-5 r7c3-6 r7c3-7 r7c3-8"},
    {"naked triple", Technique::NakedTriple,
     [](Position& p) {
       // No cell holds all three digits, but together they hold just 1, 2 and 3. The triple must
       // be found from the union, and it clears the other six cells of box 5.
       p.cand[RC(4, 4)] = Digits({1, 2});
       p.cand[RC(5, 5)] = Digits({2, 3});
       p.cand[RC(6, 6)] = Digits({1, 3});
     },
     "r4c5-1 r4c5-2 r4c5-3 r4c6-1 r4c6-2 r4c6-3 r5c4-1 r5c4-2 r5c4-3 "
     "r5c6-1 r5c6-2 r5c6-3 r6c4-1 r6c4-2 r6c4-3 r6c5-1 r6c5-2 r6c5-3"},
    {"naked triple needs three digits", Technique::NakedTriple,
     [](Position& p) {
       // Here the union is 1, 2, 3 and 4, four digits for three cells, so nothing is locked.
       p.cand[RC(4, 4)] = Digits({1, 2});
       p.cand[RC(5, 5)] = Digits({2, 3});
       p.cand[RC(6, 6)] = Digits({1, 4});
     },
     ""},
    {"hidden triple", Technique::HiddenTriple,
     [](Position& p) {
       // Each digit has just two of the three cells, yet the three digits share only r4c1, r4c5
       // and r4c9. This checks that a hidden triple does not need every digit in every cell.
       OnlyIn(p, Row(4), 4, {RC(4, 1), RC(4, 5)});
       OnlyIn(p, Row(4), 5, {RC(4, 5), RC(4, 9)});
       OnlyIn(p, Row(4), 6, {RC(4, 1), RC(4, 9)});
     },
     "r4c1-1 r4c1-2 r4c1-3 r4c1-7 r4c1-8 r4c1-9 r4c5-1 r4c5-2 r4c5-3 "
     "r4c5-7 r4c5-8 r4c5-9 r4c9-1 r4c9-2 r4c9-3 r4c9-7 r4c9-8 r4c9-9"},
    {"X-Wing on rows", Technique::XWing,
     [](Position& p) {
       // In rows 1 and 4 the 5 sits in columns 2 and 7 only, so those rows use up both columns and
       // the other seven rows lose the digit there.
       OnlyIn(p, Row(1), 5, {RC(1, 2), RC(1, 7)});
       OnlyIn(p, Row(4), 5, {RC(4, 2), RC(4, 7)});
     },
     "r2c2-5 r2c7-5 r3c2-5 r3c7-5 r5c2-5 r5c7-5 r6c2-5 r6c7-5 r7c2-5 r7c7-5 r8c2-5 r8c7-5 r9c2-5 r9c7-5"},
    {"X-Wing on columns", Technique::XWing,
     [](Position& p) {
       OnlyIn(p, Col(3), 1, {RC(2, 3), RC(8, 3)});
       OnlyIn(p, Col(6), 1, {RC(2, 6), RC(8, 6)});
     },
     "r2c1-1 r2c2-1 r2c4-1 r2c5-1 r2c7-1 r2c8-1 r2c9-1 r8c1-1 r8c2-1 r8c4-1 r8c5-1 r8c7-1 r8c8-1 r8c9-1"},
    {"X-Wing broken by a third place", Technique::XWing,
     [](Position& p) {
       // The extra place r4c9 could take the 5 of row 4, which leaves columns 2 and 7 open for
       // other rows.
       OnlyIn(p, Row(1), 5, {RC(1, 2), RC(1, 7)});
       OnlyIn(p, Row(4), 5, {RC(4, 2), RC(4, 7), RC(4, 9)});
     },
     ""},
    {"Swordfish", Technique::Swordfish,
     [](Position& p) {
       // Each row has only two places, but together they cover just columns 2, 5 and 8. Three rows
       // fill three columns, so the other six rows lose the 7 there.
       OnlyIn(p, Row(1), 7, {RC(1, 2), RC(1, 5)});
       OnlyIn(p, Row(5), 7, {RC(5, 5), RC(5, 8)});
       OnlyIn(p, Row(9), 7, {RC(9, 2), RC(9, 8)});
     },
     "r2c2-7 r2c5-7 r2c8-7 r3c2-7 r3c5-7 r3c8-7 r4c2-7 r4c5-7 r4c8-7 "
     "r6c2-7 r6c5-7 r6c8-7 r7c2-7 r7c5-7 r7c8-7 r8c2-7 r8c5-7 r8c8-7"},
    {"Swordfish needs three crossing lines", Technique::Swordfish,
     [](Position& p) {
       // Moving one place to column 9 makes it four columns, 2, 5, 8 and 9, for three rows.
       OnlyIn(p, Row(1), 7, {RC(1, 2), RC(1, 5)});
       OnlyIn(p, Row(5), 7, {RC(5, 5), RC(5, 8)});
       OnlyIn(p, Row(9), 7, {RC(9, 2), RC(9, 9)});
     },
     ""},
    {"XY-Wing", Technique::XYWing,
     [](Position& p) {
       // If the pivot r5c5 is 1, r5c1 becomes 3, and if it is 2, r2c5 becomes 3. One of the two is
       // 3 either way, so r2c1, which sees both, cannot be.
       p.cand[RC(5, 5)] = Digits({1, 2});
       p.cand[RC(5, 1)] = Digits({1, 3});
       p.cand[RC(2, 5)] = Digits({2, 3});
     },
     "r2c1-3"},
    {"XY-Wing needs pincers that see the pivot", Technique::XYWing,
     [](Position& p) {
       // r2c4 shares no row, column or box with r5c5, so a 2 in the pivot no longer forces it to
       // 3.
       p.cand[RC(5, 5)] = Digits({1, 2});
       p.cand[RC(5, 1)] = Digits({1, 3});
       p.cand[RC(2, 4)] = Digits({2, 3});
     },
     ""},
    {"XYZ-Wing", Technique::XYZWing,
     [](Position& p) {
       // The pivot may itself be 3 here, so the 3 goes only from cells that see all three cells:
       // r4c5 and r6c5, in column 5 and box 5.
       p.cand[RC(5, 5)] = Digits({1, 2, 3});
       p.cand[RC(5, 4)] = Digits({1, 3});
       p.cand[RC(2, 5)] = Digits({2, 3});
     },
     "r4c5-3 r6c5-3"},
    {"XYZ-Wing needs pincers inside the pivot", Technique::XYZWing,
     [](Position& p) {
       // The pincers share 4, which the pivot lacks. If the pivot is 3, neither pincer is forced
       // to 4.
       p.cand[RC(5, 5)] = Digits({1, 2, 3});
       p.cand[RC(5, 4)] = Digits({1, 4});
       p.cand[RC(2, 5)] = Digits({2, 4});
     },
     ""},
    {"Skyscraper", Technique::Skyscraper,
     [](Position& p) {
       // r1c1 and r5c1 share a column, so at most one of them is 4 and therefore r1c4 or r5c6 is.
       // The four cells that see both of those ends lose the digit.
       OnlyIn(p, Row(1), 4, {RC(1, 1), RC(1, 4)});
       OnlyIn(p, Row(5), 4, {RC(5, 1), RC(5, 6)});
     },
     "r2c6-4 r3c6-4 r4c4-4 r6c4-4"},
    {"Skyscraper on columns", Technique::Skyscraper,
     [](Position& p) {
       // The same pattern turned: row 7 is the shared base, the loose ends are r1c2 and r3c8, and
       // one of those two must be 9.
       OnlyIn(p, Col(2), 9, {RC(1, 2), RC(7, 2)});
       OnlyIn(p, Col(8), 9, {RC(3, 8), RC(7, 8)});
     },
     "r1c7-9 r1c9-9 r3c1-9 r3c3-9"},
    {"Skyscraper is no X-Wing", Technique::Skyscraper,
     [](Position& p) {
       // Both ends now line up in column 4 too. That is an X-Wing, which the Skyscraper must leave
       // to its own technique.
       OnlyIn(p, Row(1), 4, {RC(1, 1), RC(1, 4)});
       OnlyIn(p, Row(5), 4, {RC(5, 1), RC(5, 4)});
     },
     ""},
    {"Two-String Kite", Technique::TwoStringKite,
     [](Position& p) {
       // r2c2 and r1c3 share box 1, so at most one is 6. Then r2c8 or r7c3 is 6, and r7c8 sees
       // both.
       OnlyIn(p, Row(2), 6, {RC(2, 2), RC(2, 8)});
       OnlyIn(p, Col(3), 6, {RC(1, 3), RC(7, 3)});
     },
     "r7c8-6"},
    {"Two-String Kite needs the box", Technique::TwoStringKite,
     [](Position& p) {
       // None of the row's two places shares a box with one of the column's, so nothing links the
       // two strings.
       OnlyIn(p, Row(2), 6, {RC(2, 2), RC(2, 8)});
       OnlyIn(p, Col(5), 6, {RC(1, 5), RC(7, 5)});
     },
     ""},
};

// GoogleTest finds this overload when it prints a parameter, so a failure shows the case's name.
void PrintTo(const TechniqueCase& c, std::ostream* os) { *os << c.name; }

// The name must be one in kCases, spelled exactly, because the search result is dereferenced at
// once. Tests below reuse the boards this way, so renaming a case means changing them too.
const TechniqueCase& CaseNamed(std::string_view name) {
  return *std::find_if(std::begin(kCases), std::end(kCases), [&](const auto& c) { return c.name == name; });
}

class TechniqueTest : public ::testing::TestWithParam<TechniqueCase> {};

TEST_P(TechniqueTest, MakesExactlyTheExpectedChanges) {
  const TechniqueCase& c = GetParam();
  Position before = Position::Empty();
  c.setup(before);
  Position after = before;
  bool progress = ApplyTechnique(c.technique, after);
  // The return value has to agree with the board: true exactly when the case expects a change.
  EXPECT_EQ(progress, *c.expected != '\0');
  EXPECT_EQ(Changes(before, after), Sorted(c.expected));
}

TEST_P(TechniqueTest, ListsTheAppliedStepFirst) {
  const TechniqueCase& c = GetParam();
  Position position = Position::Empty();
  c.setup(position);
  Position applied = position;
  ApplyTechnique(c.technique, applied);
  std::vector<Step> steps = FindSteps(c.technique, position);
  // The assertion also guards steps.front() below, which needs a non-empty list.
  ASSERT_EQ(steps.empty(), *c.expected == '\0');
  for (const Step& step : steps) {
    EXPECT_EQ(step.technique, c.technique);
    // Each step is applied to its own copy of the starting position, so no step can hide behind
    // the work of an earlier one.
    Position after = position;
    ApplyStep(step, after);
    EXPECT_NE(Changes(position, after), "") << "a listed step makes no progress";
  }
  if (steps.empty()) return;
  Position first = position;
  ApplyStep(steps.front(), first);
  // Compares effects and not Step fields: applying the first listed step must change the board
  // just as ApplyTechnique did.
  EXPECT_EQ(Changes(position, first), Changes(position, applied));
}

// Test names may hold only letters, digits and underscores, so "X-Wing on rows" becomes
// "X_Wing_on_rows". Case names must still differ after this replacement.
INSTANTIATE_TEST_SUITE_P(Grader, TechniqueTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

TEST(Ladder, PutsEveryTechniqueOnItsLevel) {
  const std::pair<Technique, int> kLevels[] = {
      {Technique::NakedSingle, 0}, {Technique::HiddenSingle, 0}, {Technique::Pointing, 1},
      {Technique::Claiming, 1},    {Technique::NakedPair, 2},    {Technique::HiddenPair, 2},
      {Technique::NakedTriple, 3}, {Technique::HiddenTriple, 3}, {Technique::XWing, 3},
      {Technique::Swordfish, 4},   {Technique::XYWing, 4},       {Technique::XYZWing, 4},
      {Technique::Skyscraper, 4},  {Technique::TwoStringKite, 4},
  };
  // A technique added to the ladder without a row here stops the build.
  static_assert(std::size(kLevels) == kTechniqueCount);
  for (auto [technique, level] : kLevels) EXPECT_EQ(LevelOf(technique), level) << TechniqueName(technique);
}

TEST(Ladder, TakesTheEasiestTechniqueThatMakesProgress) {
  Position p = Position::Empty();
  CaseNamed("X-Wing on rows").setup(p);
  Position xwing = p;
  EXPECT_EQ(ApplyEasiestStep(xwing), Technique::XWing);
  Position capped = p;
  // The X-Wing is on level 3, so with a cap of 2 nothing applies, and the position must come back
  // unchanged.
  EXPECT_EQ(ApplyEasiestStep(capped, 2), std::nullopt);
  EXPECT_EQ(Changes(p, capped), "");

  // The setup is laid over the same position, so the X-Wing stays available and the pair must win
  // because it is easier, not because it is alone.
  CaseNamed("naked pair").setup(p);  // elsewhere on the board
  Position pair = p;
  EXPECT_EQ(ApplyEasiestStep(pair), Technique::NakedPair);

  p.cand[RC(3, 3)] = Digits({6});  // plus a naked single
  EXPECT_EQ(ApplyEasiestStep(p), Technique::NakedSingle);
}

TEST(Ladder, FindsEveryStepOfATechniqueOnItsOwn) {
  // Two X-Wings on digit 5, in rows 1 and 4 and in rows 7 and 9.
  Position p = Position::Empty();
  // The two patterns use different columns, 2 and 7 against 3 and 8, so no other pair of rows
  // forms an X-Wing. The four rows have already lost the 5 elsewhere, which leaves rows 2, 3, 5, 6
  // and 8 to clear: ten removals for each step.
  CaseNamed("X-Wing on rows").setup(p);
  OnlyIn(p, Row(7), 5, {RC(7, 3), RC(7, 8)});
  OnlyIn(p, Row(9), 5, {RC(9, 3), RC(9, 8)});
  std::vector<std::string> found;
  for (const Step& step : FindSteps(Technique::XWing, p)) {
    Position after = p;
    ApplyStep(step, after);
    found.push_back(Changes(p, after));
  }
  std::sort(found.begin(), found.end());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], Sorted("r2c2-5 r2c7-5 r3c2-5 r3c7-5 r5c2-5 r5c7-5 r6c2-5 r6c7-5 r8c2-5 r8c7-5"));
  EXPECT_EQ(found[1], Sorted("r2c3-5 r2c8-5 r3c3-5 r3c8-5 r5c3-5 r5c8-5 r6c3-5 r6c8-5 r8c3-5 r8c8-5"));
}

TEST(Ladder, EveryStepOnRealPuzzlesKeepsTheSolution) {
  // Minimal puzzles from many seeds exercise every technique on positions no test author drew.
  std::array<int, kTechniqueCount> used{};
  // The loop runs until the least used technique has been applied three times, with 5000 puzzles
  // as the upper limit.
  auto rarest = [&] { return *std::min_element(used.begin(), used.end()); };
  Rng rng(7);
  for (int i = 0; i < 5000 && rarest() < 3; ++i) {
    Grid solution;
    Grid puzzle = MakeMinimalPuzzle(rng, i % 2 == 0, &solution);
    Position p = *Position::FromPuzzle(puzzle);
    // Each pass changes p by one step and names its technique, and the loop ends when the ladder
    // has nothing more, solved or not.
    while (std::optional<Technique> step = ApplyEasiestStep(p)) {
      ++used[static_cast<int>(*step)];
      for (int c = 0; c < 81; ++c) {
        // A filled cell must hold the solution digit, and an open one must still have it as a
        // candidate. Checking after every step pins a loss on the technique that caused it.
        bool keeps = p.value[c] ? p.value[c] == solution[c] : (p.cand[c] & BitOf(solution[c])) != 0;
        ASSERT_TRUE(keeps) << TechniqueName(*step) << " lost the solution at " << Name(c) << " in "
                           << FormatGrid(puzzle);
      }
    }
  }
  // Reaching the puzzle limit with a rare technique unused would otherwise pass without having
  // tested it.
  for (int t = 0; t < kTechniqueCount; ++t) {
    EXPECT_GE(used[t], 3) << TechniqueName(static_cast<Technique>(t)) << " never applied, so it went unchecked";
  }
}

TEST(Ladder, GradeReportsTheHardestStepAndRefusesBeyondTheCap) {
  // A puzzle the full ladder solves only with a level-4 step.
  Grid puzzle{};
  Grade full{};
  for (uint64_t seed = 1; !full.solved || full.hardestLevel != 4; ++seed) {
    Rng rng(seed);
    puzzle = MakeMinimalPuzzle(rng, true);
    full = GradePuzzle(puzzle);
  }
  int fourth = 0;
  for (int t = 0; t < kTechniqueCount; ++t) {
    // Adds up the steps of all level-4 techniques, since any one of them may be what gave the
    // puzzle its hardest level.
    if (LevelOf(static_cast<Technique>(t)) == 4) fourth += full.steps[t];
  }
  EXPECT_GT(fourth, 0);
  EXPECT_FALSE(GradePuzzle(puzzle, 3).solved);
}

TEST(Ladder, NeedsLevelTwiceOnlyWhenNoFirstStepFinishes) {
  // On real puzzles: a path with one top-level step shows one suffices; a path with two or more
  // may still have had a single step that would have done, so both answers must turn up there.
  int needed = 0, avoidable = 0;
  Rng rng(11);
  for (int i = 0; i < 3000 && (needed < 3 || avoidable < 3); ++i) {
    Grid puzzle = MakeMinimalPuzzle(rng, true);
    Grade grade = GradePuzzle(puzzle);
    // Level 0 is left out because the code below runs the ladder capped at level - 1, which needs
    // an easier level to exist.
    if (!grade.solved || grade.hardestLevel < 1) continue;
    int level = grade.hardestLevel;
    bool twice = NeedsLevelTwice(puzzle, level);
    SCOPED_TRACE(FormatGrid(puzzle));
    // The graded path is itself the proof: it finished with a single step of this level, so a
    // second one cannot be needed.
    if (StepsAtLevel(grade, level) == 1) {
      EXPECT_FALSE(twice);
      continue;
    }
    (twice ? needed : avoidable)++;
    if (twice) continue;
    // Some first step of the level lets the easier techniques finish.
    Position start = *Position::FromPuzzle(puzzle);
    // Brings the puzzle to the point where the easier techniques are stuck, which is where the
    // first step of the top level has to come. For level 3 the cap is 2.
    while (ApplyEasiestStep(start, level - 1)) {
    }
    bool finishes = false;
    for (int t = 0; t < kTechniqueCount && !finishes; ++t) {
      if (LevelOf(static_cast<Technique>(t)) != level) continue;
      for (const Step& step : FindSteps(static_cast<Technique>(t), start)) {
        Position next = start;
        ApplyStep(step, next);
        // After that one step only easier techniques may follow, so a solved board shows that a
        // single step of the level was enough.
        while (ApplyEasiestStep(next, level - 1)) {
        }
        finishes = finishes || next.Solved();
      }
    }
    EXPECT_TRUE(finishes);
  }
  // If the puzzle limit ended the loop early, these two checks show that one of the answers was
  // hardly tested.
  EXPECT_GE(needed, 3);
  EXPECT_GE(avoidable, 3);
  EXPECT_FALSE(NeedsLevelTwice(ParseGrid(""), 4)) << "an empty board needs more than the ladder";
}


// What a step rests on, written "r1 b1 | r1c1 r1c3": its units (rows, columns, boxes counted from
// 1), then its pattern's cells.
std::string Basis(const Step& step) {
  std::string out;
  for (int u = 0; u < 27; ++u) {
    // The bits of step.units follow the unit indices: bit 22 gives 'b' from 22 / 9 = 2 and 5 from
    // 22 % 9 + 1, so "b5".
    if (!(step.units & (1u << u))) continue;
    out += (out.empty() ? "" : " ") + std::string(1, "rcb"[u / 9]) + std::to_string(u % 9 + 1);
  }
  // The bar is written even when there are no units, so a naked single at r5c5 reads " | r5c5"
  // with a leading space.
  out += " |";
  step.pattern.ForEach([&](int c) { out += " " + Name(c); });
  return out;
}

// Explaining a hint: for every technique of the ladder, a board on which it is what finds the
// digit, with the unit and the cells a player is told about.
struct ExplainCase {
  const char* board;     // a TechniqueCase's name
  int cell;              // the hinted cell, left with `digit` and `extra` as its candidates
  int extra;             // 0: the cell keeps what the board gives it
  int digit;
  Technique helper;      // the single's own technique when no step comes first
  const char* basis;     // Basis() of the helper
  const char* single;    // Basis() of the single that places the digit
};

// In the pointing case r1c5 is left with 3 and 7. The 3s of box 1 lie in row 1, which takes the 3
// from r1c5, and the 7 then stands alone as a naked single. The other rows with an extra digit
// work the same way: the helper removes `extra` and leaves `digit`.
const ExplainCase kExplainCases[] = {
    {"naked single", RC(5, 5), 0, 7, Technique::NakedSingle, "", " | r5c5"},
    {"hidden single in a box", RC(5, 6), 0, 4, Technique::HiddenSingle, "", "b5 | r5c6"},
    {"pointing along a row", RC(1, 5), 3, 7, Technique::Pointing, "r1 b1 | r1c1 r1c3", " | r1c5"},
    {"claiming from a row", RC(1, 5), 6, 7, Technique::Claiming, "r2 b2 | r2c4 r2c6", " | r1c5"},
    {"naked pair", RC(9, 2), 2, 5, Technique::NakedPair, "r9 | r9c1 r9c5", " | r9c2"},
    {"naked triple", RC(4, 5), 1, 7, Technique::NakedTriple, "b5 | r4c4 r5c5 r6c6", " | r4c5"},
    {"X-Wing on rows", RC(2, 2), 5, 8, Technique::XWing, "r1 r4 | r1c2 r1c7 r4c2 r4c7", " | r2c2"},
    {"Swordfish", RC(2, 2), 7, 8, Technique::Swordfish, "r1 r5 r9 | r1c2 r1c5 r5c5 r5c8 r9c2 r9c8", " | r2c2"},
    {"XY-Wing", RC(2, 1), 3, 4, Technique::XYWing, " | r2c5 r5c1 r5c5", " | r2c1"},
    {"XYZ-Wing", RC(4, 5), 3, 6, Technique::XYZWing, " | r2c5 r5c4 r5c5", " | r4c5"},
    {"Skyscraper", RC(2, 6), 4, 9, Technique::Skyscraper, "r1 r5 | r1c1 r1c4 r5c1 r5c6", " | r2c6"},
    {"Two-String Kite", RC(7, 8), 6, 1, Technique::TwoStringKite, "r2 c3 | r1c3 r2c2 r2c8 r7c3", " | r7c8"},
};

// Hidden subsets leave their own cells with two or three candidates, so what they open is a
// hidden single elsewhere: the digit loses its place in the subset's cell.
struct HiddenSubsetCase {
  const char* board;
  // Applied after the board's own setup, to leave the digit one other place besides the subset's
  // cell.
  std::function<void(Position&)> around;
  int cell, digit;
  Technique helper;
  const char* basis;
  const char* single;
};

// For the pair, row 2 has its 4 only in r2c3 and r2c5. Digits 1 and 9 claim r2c3, so the 4 must go
// to r2c5. For the triple, r4c1 loses its 7 in the same way, which leaves r1c1 in column 1.
const HiddenSubsetCase kHiddenSubsetCases[] = {
    {"hidden pair", [](Position& p) { OnlyIn(p, Row(2), 4, {RC(2, 3), RC(2, 5)}); }, RC(2, 5), 4,
     Technique::HiddenPair, "c3 | r2c3 r7c3", "r2 | r2c5"},
    {"hidden triple", [](Position& p) { OnlyIn(p, Col(1), 7, {RC(1, 1), RC(4, 1)}); }, RC(1, 1), 7,
     Technique::HiddenTriple, "r4 | r4c1 r4c5 r4c9", "c1 | r1c1"},
};

void ExpectFound(const Explanation& why, Technique helper, const char* basis, const char* single, int digit) {
  // A fatal assertion leaves only this function, so the calling loop still goes on to its next
  // case.
  ASSERT_EQ(why.kind, Explanation::Kind::Found);
  EXPECT_EQ(why.single.digit, digit);
  EXPECT_EQ(Basis(why.single), single);
  // A digit that a single finds by itself must come without a helper, and `basis` is not looked at
  // then.
  bool isSingle = helper == Technique::NakedSingle || helper == Technique::HiddenSingle;
  if (isSingle) {
    EXPECT_EQ(why.single.technique, helper);
    EXPECT_FALSE(why.helper.has_value()) << TechniqueName(why.helper->technique);
    return;
  }
  ASSERT_TRUE(why.helper.has_value());
  EXPECT_EQ(why.helper->technique, helper) << TechniqueName(why.helper->technique);
  EXPECT_EQ(Basis(*why.helper), basis);
}

TEST(Explain, NamesEveryTechniqueOfTheLadderWithWhatItRestsOn) {
  // Records which techniques the two tables cover, so that one added to the ladder without an
  // explanation case fails at the end.
  std::array<bool, kTechniqueCount> named{};
  for (const ExplainCase& c : kExplainCases) {
    SCOPED_TRACE(c.board);
    Position p = Position::Empty();
    CaseNamed(c.board).setup(p);
    // With `extra` at 0 the cell keeps the board's own candidates, as the two cases of plain
    // singles need.
    if (c.extra) p.cand[c.cell] = Digits({c.extra, c.digit});
    ExpectFound(Explain(p, c.cell, c.digit), c.helper, c.basis, c.single, c.digit);
    named[static_cast<int>(c.helper)] = true;
  }
  for (const HiddenSubsetCase& c : kHiddenSubsetCases) {
    SCOPED_TRACE(c.board);
    Position p = Position::Empty();
    CaseNamed(c.board).setup(p);
    c.around(p);
    ExpectFound(Explain(p, c.cell, c.digit), c.helper, c.basis, c.single, c.digit);
    named[static_cast<int>(c.helper)] = true;
  }
  for (int t = 0; t < kTechniqueCount; ++t) EXPECT_TRUE(named[t]) << TechniqueName(static_cast<Technique>(t));
}

TEST(Explain, AnEasyLevelIsFoundNowOrAfterOtherCellsAndAnEmptyBoardIsBeyondTheLadder) {
  // Easy level 0 of the game, by its givens: every open cell is found by singles, at once or
  // once other cells are filled, and always with its solution digit.
  const Grid puzzle = ParseGrid(
      "7..3.1498.9....56...346.1.22..54...1.1.627.8.6...93..59.6.158...27....1.4817.6..9");
  Grid solution;
  // Besides proving the puzzle unique, this call fills `solution`, which supplies the digit to ask
  // about for each open cell.
  ASSERT_EQ(CountSolutions(puzzle, 2, &solution), 1);
  Position p = *Position::FromPuzzle(puzzle);
  int found = 0, later = 0;
  for (int c = 0; c < 81; ++c) {
    if (puzzle[c]) continue;
    // p is never advanced, so every cell is explained from the same starting position.
    Explanation why = Explain(p, c, solution[c]);
    ASSERT_NE(why.kind, Explanation::Kind::Beyond) << Name(c);
    if (why.kind == Explanation::Kind::Found) {
      ++found;
      EXPECT_EQ(why.single.cell, c);
    } else {
      // The remaining kind means that other cells have to be filled first, and it must not name a
      // helper.
      ++later;
      EXPECT_FALSE(why.helper.has_value());
    }
  }
  // Both kinds have to occur, or one branch of the loop would have checked nothing.
  EXPECT_GT(found, 0);
  EXPECT_GT(later, 0);
  // Nothing placed: no technique can say anything about a cell.
  EXPECT_EQ(Explain(Position::Empty(), RC(5, 5), 3).kind, Explanation::Kind::Beyond);
  // A filled cell or a digit out of range has nothing to explain.
  EXPECT_EQ(Explain(p, 0, 7).kind, Explanation::Kind::Beyond);
  // r1c2 is open, so only the digit 10 can be the reason for this answer. The check above asks
  // about r1c1, which is already filled with that very 7.
  EXPECT_EQ(Explain(p, RC(1, 2), 10).kind, Explanation::Kind::Beyond);
}
}  // namespace
