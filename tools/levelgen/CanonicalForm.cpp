#include "CanonicalForm.h"

#include <algorithm>
#include <vector>

namespace levelgen {
namespace {

constexpr uint8_t kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

using Row = std::array<uint8_t, 9>;

struct TopBand {
  uint8_t grid;     // 0 = as given, 1 = transposed
  uint8_t rows[3];  // source rows of the first band, in order
  uint8_t cols[9];  // source column of each target column
};

}  // namespace

Grid CanonicalForm(const Grid& solution) {
  if (!IsValidSolution(solution)) return solution;
  Grid views[2] = {solution, {}};
  for (int c = 0; c < 81; ++c) views[1][c] = solution[ColOf(c) * 9 + RowOf(c)];

  // The relabelling that makes the first row 1..9 is always the best, so the search is over the
  // first band's rows and the column order. The second row's first three cells hold digits of the
  // first row's other two stacks, so their labels are 4..9: the stack order that puts most of them
  // in the second stack gives the least start, and only column orders that lead with them keep it.
  // The order inside the first stack is then the one sorting those three cells.
  uint8_t best[18];
  bool haveBest = false;
  int bestLead = -1;
  std::vector<TopBand> ties;
  for (uint8_t v = 0; v < 2; ++v) {
    const Grid& g = views[v];
    for (int band = 0; band < 3; ++band) {
      for (const auto& rowOrder : kOrders) {
        int r0 = band * 3 + rowOrder[0], r1 = band * 3 + rowOrder[1], r2 = band * 3 + rowOrder[2];
        const uint8_t* top = &g[r0 * 9];
        const uint8_t* second = &g[r1 * 9];
        for (const auto& stackOrder : kOrders) {
          int s0 = stackOrder[0], s1 = stackOrder[1], s2 = stackOrder[2];
          // Digits of the second row in stack s0, marked; how many the first row has in stack s1.
          bool under[10] = {};
          for (int k = 0; k < 3; ++k) under[second[s0 * 3 + k]] = true;
          int lead = under[top[s1 * 3]] + under[top[s1 * 3 + 1]] + under[top[s1 * 3 + 2]];
          if (lead < bestLead) continue;
          if (lead > bestLead) {
            bestLead = lead;
            haveBest = false;
            ties.clear();
          }
          for (const auto& order1 : kOrders) {
            bool leads1 = true;
            for (int k = 0; k < lead; ++k) leads1 = leads1 && under[top[s1 * 3 + order1[k]]];
            if (!leads1) continue;
            for (const auto& order2 : kOrders) {
              bool leads2 = true;
              for (int k = 0; k < 3 - lead; ++k) leads2 = leads2 && under[top[s2 * 3 + order2[k]]];
              if (!leads2) continue;
              uint8_t cols[9];
              uint8_t label[10] = {};
              for (int k = 0; k < 3; ++k) {
                cols[3 + k] = static_cast<uint8_t>(s1 * 3 + order1[k]);
                cols[6 + k] = static_cast<uint8_t>(s2 * 3 + order2[k]);
                label[top[cols[3 + k]]] = static_cast<uint8_t>(4 + k);
                label[top[cols[6 + k]]] = static_cast<uint8_t>(7 + k);
              }
              uint8_t first[3] = {static_cast<uint8_t>(s0 * 3), static_cast<uint8_t>(s0 * 3 + 1),
                                  static_cast<uint8_t>(s0 * 3 + 2)};
              auto before = [&](uint8_t a, uint8_t b) { return label[second[a]] < label[second[b]]; };
              if (before(first[1], first[0])) std::swap(first[0], first[1]);
              if (before(first[2], first[1])) std::swap(first[1], first[2]);
              if (before(first[1], first[0])) std::swap(first[0], first[1]);
              for (int k = 0; k < 3; ++k) {
                cols[k] = first[k];
                label[top[first[k]]] = static_cast<uint8_t>(1 + k);
              }
              uint8_t rows23[18];
              bool less = !haveBest;
              bool worse = false;
              for (int i = 0; i < 18 && !worse; ++i) {
                uint8_t x = label[g[(i < 9 ? r1 : r2) * 9 + cols[i % 9]]];
                rows23[i] = x;
                if (!less) {
                  if (x > best[i]) worse = true;
                  if (x < best[i]) less = true;
                }
              }
              if (worse) continue;
              if (less) {
                std::copy(rows23, rows23 + 18, best);
                haveBest = true;
                ties.clear();
              }
              TopBand t{v, {static_cast<uint8_t>(r0), static_cast<uint8_t>(r1), static_cast<uint8_t>(r2)}, {}};
              std::copy(cols, cols + 9, t.cols);
              ties.push_back(t);
            }
          }
        }
      }
    }
  }

  // The rest follows from the first band: each band's rows ascending, then bands by first row.
  Grid result{};
  bool haveResult = false;
  for (const TopBand& t : ties) {
    const Grid& g = views[t.grid];
    uint8_t label[10] = {};
    for (int k = 0; k < 9; ++k) label[g[t.rows[0] * 9 + t.cols[k]]] = static_cast<uint8_t>(k + 1);
    auto mapped = [&](int row) {
      Row r;
      for (int k = 0; k < 9; ++k) r[k] = label[g[row * 9 + t.cols[k]]];
      return r;
    };
    std::array<Row, 3> bands[2];
    int n = 0;
    for (int band = 0; band < 3; ++band) {
      if (band == t.rows[0] / 3) continue;
      for (int k = 0; k < 3; ++k) bands[n][k] = mapped(band * 3 + k);
      std::sort(bands[n].begin(), bands[n].end());
      ++n;
    }
    if (bands[1][0] < bands[0][0]) std::swap(bands[0], bands[1]);
    Grid candidate;
    for (int k = 0; k < 3; ++k) {
      Row r = mapped(t.rows[k]);
      std::copy(r.begin(), r.end(), candidate.begin() + k * 9);
    }
    for (int b = 0; b < 2; ++b) {
      for (int k = 0; k < 3; ++k) std::copy(bands[b][k].begin(), bands[b][k].end(), candidate.begin() + 27 + b * 27 + k * 9);
    }
    if (!haveResult || candidate < result) {
      result = candidate;
      haveResult = true;
    }
  }
  return result;
}

}  // namespace levelgen
