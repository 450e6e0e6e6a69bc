#include "logic/Solver.h"

#include <bit>

namespace logic {
namespace {

// Candidates are kept per cell and narrowed as digits are placed; naked and hidden singles are
// propagated before every branch, and the branch is on the cell with the fewest candidates.
struct State {
  uint16_t cand[81];  // 0 once the cell holds a digit
  uint16_t placed[27];
  uint8_t value[81];
  int open;
};

struct Queue {
  uint8_t cells[81];
  int size = 0;
};

bool Assign(State& s, Queue& q, int cell, uint16_t bit) {
  s.value[cell] = static_cast<uint8_t>(std::countr_zero(bit) + 1);
  s.cand[cell] = 0;
  --s.open;
  for (uint8_t u : kTables.cellUnits[cell]) s.placed[u] |= bit;
  for (uint8_t p : kTables.peers[cell]) {
    uint16_t m = s.cand[p];
    if (m & bit) {
      m ^= bit;
      s.cand[p] = m;
      if (m == 0) return false;
      if ((m & (m - 1)) == 0) q.cells[q.size++] = p;
    }
  }
  return true;
}

bool Propagate(State& s, Queue& q) {
  for (;;) {
    while (q.size > 0) {
      int c = q.cells[--q.size];
      if (s.cand[c] == 0) continue;  // placed meanwhile by a hidden single
      if (!Assign(s, q, c, s.cand[c])) return false;
    }
    if (s.open == 0) return true;
    bool placedAny = false;
    for (int u = 0; u < 27; ++u) {
      const uint8_t* cells = kTables.units[u];
      uint16_t once = 0, twice = 0;
      for (int k = 0; k < 9; ++k) {
        uint16_t m = s.cand[cells[k]];
        twice |= once & m;
        once |= m;
      }
      if ((once | s.placed[u]) != kAllDigits) return false;
      uint16_t singles = once & ~twice & ~s.placed[u];
      while (singles) {
        uint16_t bit = singles & -singles;
        singles ^= bit;
        int k = 0;
        while (k < 9 && !(s.cand[cells[k]] & bit)) ++k;
        if (k == 9) {
          if (s.placed[u] & bit) continue;  // an earlier single of this pass put it here
          return false;
        }
        if (!Assign(s, q, cells[k], bit)) return false;
        placedAny = true;
      }
    }
    if (!placedAny) return true;
  }
}

struct Search {
  int limit;
  int found = 0;
  Grid first{};
  Rng* rng = nullptr;

  void Run(const State& s) {
    int best = -1, bestCount = 10;
    for (int c = 0; c < 81; ++c) {
      uint16_t m = s.cand[c];
      if (m == 0) continue;
      int n = std::popcount(m);
      if (n < bestCount) {
        best = c;
        bestCount = n;
        if (n == 2) break;
      }
    }
    if (best < 0) {
      if (found++ == 0) std::copy(s.value, s.value + 81, first.begin());
      return;
    }
    // Where every cell has three candidates or more, a digit with two places left in a unit
    // splits the search in two as well: on nearly empty grids without a solution, or with
    // several, this is what keeps the search small. A random fill branches on cells alone, so
    // that a seed keeps giving the same grids.
    if (bestCount > 2 && !rng && SplitOnTwoPlaces(s)) return;
    uint16_t digits[9];
    int n = 0;
    for (uint16_t m = s.cand[best]; m; m &= m - 1) digits[n++] = m & -m;
    if (rng) rng->Shuffle(digits, n);
    for (int i = 0; i < n && found < limit; ++i) Try(s, best, digits[i]);
  }

  void Try(const State& s, int cell, uint16_t bit) {
    State next = s;
    Queue q;
    if (Assign(next, q, cell, bit) && Propagate(next, q)) Run(next);
  }

  bool SplitOnTwoPlaces(const State& s) {
    for (int u = 0; u < 27; ++u) {
      const uint8_t* cells = kTables.units[u];
      uint16_t once = 0, twice = 0, thrice = 0;
      for (int k = 0; k < 9; ++k) {
        uint16_t m = s.cand[cells[k]];
        thrice |= twice & m;
        twice |= once & m;
        once |= m;
      }
      uint16_t two = twice & ~thrice;
      if (!two) continue;
      uint16_t bit = two & -two;
      for (int k = 0; k < 9 && found < limit; ++k) {
        if (s.cand[cells[k]] & bit) Try(s, cells[k], bit);
      }
      return true;
    }
    return false;
  }
};

// The givens' digits per unit give every open cell's candidates at once, cheaper than placing
// the givens one by one.
bool Start(State& s, const Grid& puzzle) {
  for (auto& m : s.placed) m = 0;
  for (int c = 0; c < 81; ++c) {
    int d = puzzle[c];
    s.value[c] = static_cast<uint8_t>(d);
    if (d == 0) continue;
    if (d > 9) return false;
    for (uint8_t u : kTables.cellUnits[c]) {
      if (s.placed[u] & BitOf(d)) return false;
      s.placed[u] |= BitOf(d);
    }
  }
  Queue q;
  s.open = 0;
  for (int c = 0; c < 81; ++c) {
    if (s.value[c]) {
      s.cand[c] = 0;
      continue;
    }
    const uint8_t* u = kTables.cellUnits[c];
    uint16_t m = kAllDigits & ~(s.placed[u[0]] | s.placed[u[1]] | s.placed[u[2]]);
    if (m == 0) return false;
    s.cand[c] = m;
    ++s.open;
    if ((m & (m - 1)) == 0) q.cells[q.size++] = static_cast<uint8_t>(c);
  }
  return Propagate(s, q);
}

}  // namespace

int CountSolutions(const Grid& puzzle, int limit, Grid* solution) {
  State s;
  if (!Start(s, puzzle)) return 0;
  Search search{limit};
  search.Run(s);
  if (search.found > 0 && solution) *solution = search.first;
  return search.found;
}

bool HasSolutionOtherThan(const Grid& puzzle, const Grid& solution, std::initializer_list<int> cells) {
  State start;
  if (!Start(start, puzzle)) return false;
  for (int cell : cells) {
    if (start.cand[cell] == 0) continue;  // given, or fixed by the singles alone
    State s = start;
    s.cand[cell] &= static_cast<uint16_t>(~BitOf(solution[cell]));
    if (s.cand[cell] == 0) continue;
    Queue q;
    if (std::popcount(s.cand[cell]) == 1) q.cells[q.size++] = static_cast<uint8_t>(cell);
    if (!Propagate(s, q)) continue;
    Search search{1};
    search.Run(s);
    if (search.found > 0) return true;
  }
  return false;
}

Grid RandomSolutionGrid(Rng& rng) {
  // The three boxes on the diagonal share no unit, so each can take any order of the digits.
  Grid seed{};
  for (int box = 0; box < 3; ++box) {
    uint8_t digits[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    rng.Shuffle(digits, 9);
    for (int k = 0; k < 9; ++k) seed[box * 30 + (k / 3) * 9 + k % 3] = digits[k];
  }
  State s;
  Start(s, seed);
  Search search{1};
  search.rng = &rng;
  search.Run(s);
  return search.first;
}

}  // namespace logic
