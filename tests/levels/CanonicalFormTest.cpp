// The canonical form against transforms written here and against an exhaustive search.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "CanonicalForm.h"
#include "logic/Solver.h"

namespace {

using namespace levelgen;

constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// Row r of the result is row rows[r] of the source; likewise columns; digits go through label.
struct Transform {
  bool transpose = false;
  std::array<int, 9> rows{0, 1, 2, 3, 4, 5, 6, 7, 8};
  std::array<int, 9> cols{0, 1, 2, 3, 4, 5, 6, 7, 8};
  std::array<int, 10> label{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
};

Grid Apply(const Grid& g, const Transform& t) {
  Grid out{};
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) {
      int source = t.transpose ? t.cols[c] * 9 + t.rows[r] : t.rows[r] * 9 + t.cols[c];
      out[r * 9 + c] = static_cast<uint8_t>(t.label[g[source]]);
    }
  }
  return out;
}

std::array<int, 9> RandomLineOrder(Rng& rng) {
  std::array<int, 9> order{};
  const int* groups = kOrders[rng.Below(6)];
  for (int g = 0; g < 3; ++g) {
    const int* inner = kOrders[rng.Below(6)];
    for (int k = 0; k < 3; ++k) order[g * 3 + k] = groups[g] * 3 + inner[k];
  }
  return order;
}

Transform RandomTransform(Rng& rng) {
  Transform t;
  t.transpose = rng.Below(2);
  t.rows = RandomLineOrder(rng);
  t.cols = RandomLineOrder(rng);
  rng.Shuffle(t.label.data() + 1, 9);
  return t;
}

Grid Rotated90(const Grid& g) {
  Grid out{};
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) out[r * 9 + c] = g[(8 - c) * 9 + r];
  }
  return out;
}

Grid Mirrored(const Grid& g) {
  Grid out{};
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) out[r * 9 + c] = g[r * 9 + 8 - c];
  }
  return out;
}

// A grid with many automorphisms, so many transforms tie on the first band.
Grid PatternGrid() {
  Grid g{};
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) g[r * 9 + c] = static_cast<uint8_t>((3 * (r % 3) + r / 3 + c) % 9 + 1);
  }
  return g;
}

// The least relabelled grid over all 2 * 1296 * 1296 line arrangements, searched exhaustively.
Grid ExhaustiveMinimum(const Grid& g) {
  std::vector<std::array<int, 9>> orders;
  for (const auto& groups : kOrders) {
    for (const auto& a : kOrders) {
      for (const auto& b : kOrders) {
        for (const auto& c : kOrders) {
          const int* inner[3] = {a, b, c};
          std::array<int, 9> order{};
          for (int k = 0; k < 9; ++k) order[k] = groups[k / 3] * 3 + inner[k / 3][k % 3];
          orders.push_back(order);
        }
      }
    }
  }
  Grid best;
  best.fill(10);
  for (int transpose = 0; transpose < 2; ++transpose) {
    Grid h = g;
    if (transpose) {
      for (int i = 0; i < 81; ++i) h[i] = g[(i % 9) * 9 + i / 9];
    }
    for (const auto& rows : orders) {
      for (const auto& cols : orders) {
        int label[10];
        for (int k = 0; k < 9; ++k) label[h[rows[0] * 9 + cols[k]]] = k + 1;
        int i = 9;
        for (; i < 81; ++i) {
          int v = label[h[rows[i / 9] * 9 + cols[i % 9]]];
          if (v != best[i]) {
            if (v > best[i]) i = 100;
            break;
          }
        }
        if (i >= 81) continue;
        for (int j = 0; j < 81; ++j) best[j] = static_cast<uint8_t>(label[h[rows[j / 9] * 9 + cols[j % 9]]]);
      }
    }
  }
  return best;
}

std::vector<Grid> SomeGrids(int n) {
  Rng rng(11);
  std::vector<Grid> grids;
  for (int i = 0; i < n; ++i) grids.push_back(RandomSolutionGrid(rng));
  return grids;
}

TEST(CanonicalForm, IsTheLeastOfAllEquivalentGrids) {
  std::vector<Grid> grids = SomeGrids(1);
  grids.push_back(PatternGrid());
  // In no band of this grid, either way round, does a row hold in one box the same three digits
  // as another row of the band holds in another box, so the canonical first band starts with
  // 1..9 / 4 5 7 rather than 4 5 6.
  grids.push_back(ParseGrid("159824376327691458864357291241576983538912647976483512792135864483769125615248739"));
  for (const Grid& g : grids) EXPECT_EQ(CanonicalForm(g), ExhaustiveMinimum(g)) << FormatGrid(g);
}

TEST(CanonicalForm, IgnoresSymmetryTransforms) {
  Rng rng(3);
  std::vector<Grid> grids = SomeGrids(4);
  grids.push_back(PatternGrid());
  for (const Grid& g : grids) {
    Grid form = CanonicalForm(g);
    EXPECT_TRUE(IsValidSolution(form));
    EXPECT_EQ(FormatGrid(form).substr(0, 9), "123456789");
    EXPECT_EQ(CanonicalForm(form), form);
    EXPECT_EQ(CanonicalForm(Rotated90(g)), form) << "rotation";
    EXPECT_EQ(CanonicalForm(Rotated90(Rotated90(g))), form) << "half turn";
    EXPECT_EQ(CanonicalForm(Mirrored(g)), form) << "reflection";
    for (int i = 0; i < 50; ++i) {
      Transform t = RandomTransform(rng);
      EXPECT_EQ(CanonicalForm(Apply(g, t)), form) << "transform " << i << " of " << FormatGrid(g);
    }
  }
}

TEST(CanonicalForm, TellsDifferentGridsApart) {
  std::vector<Grid> grids = SomeGrids(60);
  std::set<Grid> forms;
  for (const Grid& g : grids) forms.insert(CanonicalForm(g));
  EXPECT_EQ(forms.size(), grids.size());

  // Swapping two digits around a rectangle of cells within two boxes gives another valid grid
  // that differs in only four cells, yet is no disguise of the first.
  Grid g = grids[0];
  Grid altered = g;
  bool found = false;
  for (int a = 0; a < 81 && !found; ++a) {
    for (int b = a + 1; b < 81 && !found; ++b) {
      int r1 = RowOf(a), c1 = ColOf(a), r2 = RowOf(b), c2 = ColOf(b);
      if (r1 == r2 || c1 >= c2 || (r1 / 3 != r2 / 3 && c1 / 3 != c2 / 3)) continue;
      int a2 = r1 * 9 + c2, b2 = r2 * 9 + c1;
      if (g[a] == g[b] && g[a2] == g[b2]) {
        std::swap(altered[a], altered[a2]);
        std::swap(altered[b], altered[b2]);
        found = true;
      }
    }
  }
  ASSERT_TRUE(found);
  ASSERT_TRUE(IsValidSolution(altered));
  EXPECT_NE(CanonicalForm(altered), CanonicalForm(g));
}

}  // namespace
