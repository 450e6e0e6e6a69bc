/*
 * Casts a Sudoku board as an exact-cover problem and counts its solutions by depth-first search
 * over circular linked lists kept in index arrays. Each call makes a fresh ExactCover, whose Build
 * links the constraints and candidates the givens leave open and whose Count then searches from
 * that state. The search unlinks columns as it takes a candidate and relinks them in reverse
 * order, so the lists are whole again after each branch.
 */
#include "DancingLinks.h"

#include <vector>

namespace {

// Columns: 81 cells, then 81 row-digit, 81 column-digit and 81 box-digit constraints. Node 0 is
// the root, nodes 1..324 the column headers, then four nodes for each candidate that no given
// rules out. Constraints a given already meets are left out of the root's list.
class ExactCover {
 public:
  static constexpr int kColumns = 324;

  // False when the givens clash.
  bool Build(const Board& puzzle) {
    std::vector<bool> met(kColumns + 1, false);
    for (int cell = 0; cell < 81; ++cell) {
      int d = puzzle[cell];
      if (d == 0) continue;
      if (d < 1 || d > 9) return false;
      for (int c : Columns(cell, d - 1)) {
        // Two equal givens in one unit share a column: 5s in cells 0 and 3 both map to 82 + 0 * 9
        // + 4 = 86.
        if (met[c]) return false;
        met[c] = true;
      }
      chosen_.push_back(cell * 9 + d - 1);
    }
    int nodes = 1 + kColumns + 729 * 4;
    left_.resize(nodes);
    right_.resize(nodes);
    up_.resize(nodes);
    down_.resize(nodes);
    column_.resize(nodes);
    candidate_.resize(nodes);
    size_.assign(kColumns + 1, 0);
    left_[0] = right_[0] = 0;
    for (int c = 1; c <= kColumns; ++c) {
      up_[c] = down_[c] = column_[c] = c;
      left_[c] = right_[c] = c;
      // A met column stays linked to itself alone, so the walk from the root never reaches it and
      // Search need not cover it.
      if (met[c]) continue;
      left_[c] = left_[0];
      right_[c] = 0;
      right_[left_[0]] = c;
      left_[0] = c;
    }
    int next = kColumns + 1;
    for (int cand = 0; cand < 729; ++cand) {
      auto cols = Columns(cand / 9, cand % 9);
      bool open = true;
      for (int c : cols) open = open && !met[c];
      if (!open) continue;
      for (int k = 0; k < 4; ++k) {
        int n = next + k, c = cols[k];
        column_[n] = c;
        candidate_[n] = cand;
        up_[n] = up_[c];
        down_[n] = c;
        down_[up_[c]] = n;
        up_[c] = n;
        ++size_[c];
        left_[n] = next + (k + 3) % 4;
        right_[n] = next + (k + 1) % 4;
      }
      next += 4;
    }
    return true;
  }

  int Count(int limit, Board* solution) {
    limit_ = limit;
    found_ = 0;
    solution_ = solution;
    Search();
    return found_;
  }

 private:
  static std::array<int, 4> Columns(int cell, int digit) {
    int row = cell / 9, col = cell % 9, box = (row / 3) * 3 + col / 3;
    return {1 + cell, 1 + 81 + row * 9 + digit, 1 + 162 + col * 9 + digit, 1 + 243 + box * 9 + digit};
  }

  void Cover(int c) {
    // Column c keeps its own left and right links, which Uncover later uses to put it back in
    // place.
    right_[left_[c]] = right_[c];
    left_[right_[c]] = left_[c];
    for (int i = down_[c]; i != c; i = down_[i]) {
      for (int j = right_[i]; j != i; j = right_[j]) {
        up_[down_[j]] = up_[j];
        down_[up_[j]] = down_[j];
        --size_[column_[j]];
      }
    }
  }

  void Uncover(int c) {
    for (int i = up_[c]; i != c; i = up_[i]) {
      for (int j = left_[i]; j != i; j = left_[j]) {
        ++size_[column_[j]];
        up_[down_[j]] = j;
        down_[up_[j]] = j;
      }
    }
    right_[left_[c]] = c;
    left_[right_[c]] = c;
  }

  void Search() {
    if (right_[0] == 0) {
      if (found_++ == 0 && solution_) {
        for (int cand : chosen_) (*solution_)[cand / 9] = cand % 9 + 1;
      }
      return;
    }
    int best = right_[0];
    // Branching on the column with the fewest candidates keeps the tree small, and a column with
    // none ends the branch before anything is covered.
    for (int c = right_[best]; c != 0; c = right_[c]) {
      if (size_[c] < size_[best]) best = c;
    }
    if (size_[best] == 0) return;
    Cover(best);
    for (int r = down_[best]; r != best && found_ < limit_; r = down_[r]) {
      chosen_.push_back(candidate_[r]);
      for (int j = right_[r]; j != r; j = right_[j]) Cover(column_[j]);
      Search();
      // Runs leftwards because the loop above ran rightwards: the links only come back right if
      // the last column covered is the first uncovered.
      for (int j = left_[r]; j != r; j = left_[j]) Uncover(column_[j]);
      chosen_.pop_back();
    }
    Uncover(best);
  }

  std::vector<int> left_, right_, up_, down_, column_, candidate_, size_;
  std::vector<int> chosen_;  // givens first, then the candidates taken by the search
  int limit_ = 0;
  int found_ = 0;
  Board* solution_ = nullptr;
};

}  // namespace

int CountSolutionsByDancingLinks(const Board& puzzle, int limit, Board* solution) {
  ExactCover cover;
  if (!cover.Build(puzzle)) return 0;
  return cover.Count(limit, solution);
}
