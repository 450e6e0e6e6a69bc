/*
 * Solves a Sudoku the way a person would, one named technique at a time, and counts the steps of
 * each technique. GradePuzzle builds a Position from the givens and repeats ApplyEasiestStep,
 * which starts again from the first technique after each success, until the grid is full, an open
 * cell has no candidate left or nothing applies. A technique function stops at its first find that
 * changes the position and returns true, or leaves the position alone and returns false.
 * Candidates are bit masks with digit d at bit d - 1, and units are numbered rows 0-8, columns
 * 9-17, boxes 18-26.
 */
#include "Grader.h"

#include <algorithm>
#include <bit>

namespace levelgen {
namespace {

// Where each digit can still go in each unit: bit k stands for the unit's k-th cell.
using PlaceTable = std::array<std::array<uint16_t, 9>, 27>;

// Turns the cell-to-digits masks around by peeling off each cell's lowest set bit in turn. If
// digit 5 fits only cells 0 and 3 of unit u, table[u][4] is 0b1001. The table is a snapshot that
// goes stale with the first removal, which is harmless only because its users return as soon as
// they have changed something.
PlaceTable PlacesOf(const Position& p) {
  PlaceTable table{};
  for (int u = 0; u < 27; ++u) {
    for (int k = 0; k < 9; ++k) {
      for (uint16_t m = p.cand[kTables.units[u][k]]; m; m &= m - 1) {
        table[u][std::countr_zero(m)] |= static_cast<uint16_t>(1u << k);
      }
    }
  }
  return table;
}

// The result says whether a candidate really went. Callers depend on it to pass over patterns that
// remove nothing; otherwise the same pattern would be reported again and again and grading would
// not end.
bool Remove(Position& p, int cell, uint16_t digits) {
  if (!(p.cand[cell] & digits)) return false;
  p.cand[cell] &= static_cast<uint16_t>(~digits);
  return true;
}

// Removes `digits` from the unit's cells whose index bit is not in `keep`.
bool RemoveFromUnit(Position& p, int unit, uint16_t digits, uint16_t keep) {
  bool changed = false;
  for (int k = 0; k < 9; ++k) {
    // The call stands on the right of |= so that it runs for each cell outside `keep`, even after
    // an earlier one has changed.
    if (!(keep & (1u << k))) changed |= Remove(p, kTables.units[unit][k], digits);
  }
  return changed;
}

// Removes `digits` from every cell that sees all of `cells` (and is none of them).
template <size_t N>
bool RemoveFromCommonPeers(Position& p, const std::array<int, N>& cells, uint16_t digits) {
  bool changed = false;
  for (uint8_t c : kTables.peers[cells[0]]) {
    bool seesAll = true;
    for (size_t i = 1; i < N; ++i) seesAll = seesAll && kTables.sees[cells[i]][c];
    if (seesAll) changed |= Remove(p, c, digits);
  }
  return changed;
}

// Clearing the lowest set bit leaves nothing when there was just one. Zero is ruled out first,
// since filled cells have an empty mask.
bool IsSingle(uint16_t m) { return m && !(m & (m - 1)); }

bool NakedSingle(Position& p) {
  for (int c = 0; c < 81; ++c) {
    if (IsSingle(p.cand[c])) {
      // The bit index is one less than the digit: mask 0b10000 has four trailing zeros and places
      // a 5.
      p.Place(c, std::countr_zero(p.cand[c]) + 1);
      return true;
    }
  }
  return false;
}

bool HiddenSingle(Position& p) {
  for (const auto& cells : kTables.units) {
    uint16_t once = 0, twice = 0;
    for (uint8_t c : cells) {
      // `twice` has to be updated before `once`; in the other order each digit would meet itself
      // and count as seen twice.
      twice |= once & p.cand[c];
      once |= p.cand[c];
    }
    // Cells {1,2}, {2,3} and {2} give once = 0b111 and twice = 0b010, so singles = 0b101: digits 1
    // and 3 have one place each. Only the lowest is placed now, keeping one placement per step.
    uint16_t singles = once & ~twice;
    if (!singles) continue;
    uint16_t bit = singles & -singles;
    for (uint8_t c : cells) {
      if (p.cand[c] & bit) {
        p.Place(c, std::countr_zero(bit) + 1);
        return true;
      }
    }
  }
  return false;
}

// A digit confined to one line within a box leaves the rest of that line.
bool Pointing(Position& p) {
  PlaceTable places = PlacesOf(p);
  for (int b = 0; b < 9; ++b) {
    for (int d = 0; d < 9; ++d) {
      uint16_t m = places[18 + b][d];
      if (!m) continue;
      for (int i = 0; i < 3; ++i) {
        // Box cells are numbered row by row, so 0x7 shifted by 3 * i is the box's row i, and 0x49
        // (bits 0, 3 and 6) shifted by i is its column i. For box 5 and i = 2 the row is 1 * 3 + 2
        // = 5, and the kept cells are 6 to 8, the part of that row inside the box.
        if (!(m & ~(0x7u << (3 * i)))) {
          int row = (b / 3) * 3 + i;
          if (RemoveFromUnit(p, row, 1u << d, 0x7u << (3 * (b % 3)))) return true;
        }
        if (!(m & ~(0x49u << i))) {
          int col = (b % 3) * 3 + i;
          if (RemoveFromUnit(p, 9 + col, 1u << d, 0x7u << (3 * (b / 3)))) return true;
        }
      }
    }
  }
  return false;
}

// A digit confined to one box within a line leaves the rest of that box.
bool Claiming(Position& p) {
  PlaceTable places = PlacesOf(p);
  for (int u = 0; u < 18; ++u) {
    int line = u % 9;
    for (int d = 0; d < 9; ++d) {
      uint16_t m = places[u][d];
      if (!m) continue;
      for (int s = 0; s < 3; ++s) {
        if (m & ~(0x7u << (3 * s))) continue;
        // The line crosses the box in its (line % 3)-th row (for a row) or column (for a column).
        int box = u < 9 ? (line / 3) * 3 + s : s * 3 + line / 3;
        // Column 4 (u = 13) with its places in segment s = 2 crosses box 2 * 3 + 1 = 7, and keeps
        // 0x49 << 1, the box's middle column.
        uint16_t keep = u < 9 ? 0x7u << (3 * (line % 3)) : 0x49u << (line % 3);
        if (RemoveFromUnit(p, 18 + box, 1u << d, keep)) return true;
      }
    }
  }
  return false;
}

// `size` open cells of a unit holding only `size` digits between them.
bool NakedSubset(Position& p, int size) {
  for (int u = 0; u < 27; ++u) {
    int idx[9], n = 0;
    for (int k = 0; k < 9; ++k) {
      int count = std::popcount(p.cand[kTables.units[u][k]]);
      // Cells with one candidate are left to the singles, which come earlier in the order; filled
      // cells count zero and drop out here too.
      if (count >= 2 && count <= size) idx[n++] = k;
    }
    auto cand = [&](int i) { return p.cand[kTables.units[u][idx[i]]]; };
    for (int a = 0; a < n; ++a) {
      for (int b = a + 1; b < n; ++b) {
        if (size == 2) {
          // For size 2 the filter above admits only two-digit cells, so equal masks are enough to
          // make a pair.
          if (cand(a) == cand(b) && RemoveFromUnit(p, u, cand(a), (1u << idx[a]) | (1u << idx[b]))) {
            return true;
          }
          continue;
        }
        for (int c = b + 1; c < n; ++c) {
          // No cell needs all three digits: {1,2}, {2,3} and {1,3} together hold just 1, 2 and 3,
          // so those digits leave the unit's other cells.
          uint16_t digits = cand(a) | cand(b) | cand(c);
          if (std::popcount(digits) == 3 &&
              RemoveFromUnit(p, u, digits, (1u << idx[a]) | (1u << idx[b]) | (1u << idx[c]))) {
            return true;
          }
        }
      }
    }
  }
  return false;
}

// `size` digits of a unit confined to the same `size` cells: those cells hold nothing else.
bool HiddenSubset(Position& p, int size) {
  // The same search as NakedSubset with cells and digits exchanged: it combines the place masks of
  // digits and clears the cells they share of everything else.
  PlaceTable places = PlacesOf(p);
  for (int u = 0; u < 27; ++u) {
    int digit[9], n = 0;
    for (int d = 0; d < 9; ++d) {
      int count = std::popcount(places[u][d]);
      if (count >= 2 && count <= size) digit[n++] = d;
    }
    auto keepOnly = [&](uint16_t cells, uint16_t digits) {
      bool changed = false;
      for (int k = 0; k < 9; ++k) {
        if (cells & (1u << k)) changed |= Remove(p, kTables.units[u][k], static_cast<uint16_t>(kAllDigits & ~digits));
      }
      return changed;
    };
    for (int a = 0; a < n; ++a) {
      for (int b = a + 1; b < n; ++b) {
        // If digits 2 and 7 both fit only cells 0 and 4, the union is 0b10001 with two bits, and
        // those two cells lose all candidates but 2 and 7.
        uint16_t ab = places[u][digit[a]] | places[u][digit[b]];
        if (size == 2) {
          if (std::popcount(ab) == 2 && keepOnly(ab, (1u << digit[a]) | (1u << digit[b]))) return true;
          continue;
        }
        for (int c = b + 1; c < n; ++c) {
          uint16_t abc = ab | places[u][digit[c]];
          if (std::popcount(abc) == 3 &&
              keepOnly(abc, (1u << digit[a]) | (1u << digit[b]) | (1u << digit[c]))) {
            return true;
          }
        }
      }
    }
  }
  return false;
}

// Cell at position k of line i; lines are rows when `columns` is false.
int CellOnLine(bool columns, int line, int k) { return columns ? k * 9 + line : line * 9 + k; }

// X-Wing (size 2) and Swordfish (size 3): a digit's places in `size` parallel lines cover only
// `size` crossing lines, so it leaves the crossing lines elsewhere.
bool Fish(Position& p, int size) {
  PlaceTable places = PlacesOf(p);
  for (int d = 0; d < 9; ++d) {
    for (bool columns : {false, true}) {
      int line[9], n = 0;
      for (int i = 0; i < 9; ++i) {
        int count = std::popcount(places[(columns ? 9 : 0) + i][d]);
        if (count >= 2 && count <= size) line[n++] = i;
      }
      // The crossing lines, as a mask, where the digit can go in a base line. Rows 1 and 5 with
      // the digit only in columns 2 and 6 both give 0b1000100, so it leaves those columns in the
      // other seven rows.
      auto cover = [&](int i) { return places[(columns ? 9 : 0) + line[i]][d]; };
      auto sweep = [&](uint16_t crossing, uint16_t baseLines) {
        bool changed = false;
        for (int other = 0; other < 9; ++other) {
          // The base lines hold the pattern itself; sweeping them would remove the very places the
          // digit must take.
          if (baseLines & (1u << other)) continue;
          for (int k = 0; k < 9; ++k) {
            if (crossing & (1u << k)) changed |= Remove(p, CellOnLine(columns, other, k), 1u << d);
          }
        }
        return changed;
      };
      for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b) {
          if (size == 2) {
            if (cover(a) == cover(b) && sweep(cover(a), (1u << line[a]) | (1u << line[b]))) return true;
            continue;
          }
          for (int c = b + 1; c < n; ++c) {
            uint16_t crossing = cover(a) | cover(b) | cover(c);
            if (std::popcount(crossing) == 3 &&
                sweep(crossing, (1u << line[a]) | (1u << line[b]) | (1u << line[c]))) {
              return true;
            }
          }
        }
      }
    }
  }
  return false;
}

// Pivot {x,y} sees pincers {x,z} and {y,z}: one pincer is z.
bool XYWing(Position& p) {
  for (int pivot = 0; pivot < 81; ++pivot) {
    uint16_t xy = p.cand[pivot];
    if (std::popcount(xy) != 2) continue;
    for (uint8_t a : kTables.peers[pivot]) {
      uint16_t xz = p.cand[a];
      // Sharing exactly one digit with the pivot leaves the other one as z. With pivot {1,2} and
      // pincer {1,3}, z is {3} and the second pincer must be {2,3}: a pivot of 1 makes the first
      // pincer 3, a pivot of 2 makes the second one 3.
      if (std::popcount(xz) != 2 || std::popcount(static_cast<uint16_t>(xz & xy)) != 1) continue;
      uint16_t z = xz & ~xy;
      uint16_t yz = (xy & ~xz) | z;
      for (uint8_t b : kTables.peers[pivot]) {
        if (p.cand[b] == yz && RemoveFromCommonPeers(p, std::array<int, 2>{a, b}, z)) return true;
      }
    }
  }
  return false;
}

// Pivot {x,y,z} sees pincers {x,z} and {y,z}: one of the three is z.
bool XYZWing(Position& p) {
  for (int pivot = 0; pivot < 81; ++pivot) {
    uint16_t xyz = p.cand[pivot];
    if (std::popcount(xyz) != 3) continue;
    for (uint8_t a : kTables.peers[pivot]) {
      uint16_t ma = p.cand[a];
      if (std::popcount(ma) != 2 || (ma & ~xyz)) continue;
      for (uint8_t b : kTables.peers[pivot]) {
        uint16_t mb = p.cand[b];
        // `b <= a` skips the cell itself and the same two pincers in reverse. Two different pairs
        // out of the pivot's three digits share exactly one digit, so `ma & mb` below is z.
        if (b <= a || std::popcount(mb) != 2 || (mb & ~xyz) || mb == ma) continue;
        // Unlike in an XY-Wing the pivot may be z itself, so a cell must see all three to lose it.
        if (RemoveFromCommonPeers(p, std::array<int, 3>{pivot, a, b}, ma & mb)) return true;
      }
    }
  }
  return false;
}

// Two cells of a line, as indices into the grid, one of which must hold the digit because the line
// has no other place for it.
struct StrongLink {
  int ends[2];
};

// Lines in which the digit has exactly two places.
int StrongLinks(const PlaceTable& places, int d, bool columns, StrongLink* links) {
  int n = 0;
  for (int line = 0; line < 9; ++line) {
    uint16_t m = places[(columns ? 9 : 0) + line][d];
    if (std::popcount(m) != 2) continue;
    // The ends are the lowest and highest set bits: for 0b10000010 these are 1 and 15 - 8 = 7.
    links[n++] = {{CellOnLine(columns, line, std::countr_zero(m)),
                   CellOnLine(columns, line, 15 - std::countl_zero(m))}};
  }
  return n;
}

// Two parallel strong links joined at one end by a crossing line: one free end holds the digit.
bool Skyscraper(Position& p) {
  PlaceTable places = PlacesOf(p);
  for (int d = 0; d < 9; ++d) {
    for (bool columns : {false, true}) {
      StrongLink links[9];
      int n = StrongLinks(places, d, columns, links);
      auto crossing = [&](int cell) { return columns ? RowOf(cell) : ColOf(cell); };
      for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
          for (int ei = 0; ei < 2; ++ei) {
            for (int ej = 0; ej < 2; ++ej) {
              int baseI = links[i].ends[ei], baseJ = links[j].ends[ej];
              int topI = links[i].ends[1 - ei], topJ = links[j].ends[1 - ej];
              // The base ends see each other along a crossing line, so at most one holds the digit
              // and at least one top must. Tops that also share a crossing line form an X-Wing,
              // which is left to Fish.
              if (crossing(baseI) != crossing(baseJ) || crossing(topI) == crossing(topJ)) continue;
              if (RemoveFromCommonPeers(p, std::array<int, 2>{topI, topJ}, 1u << d)) return true;
            }
          }
        }
      }
    }
  }
  return false;
}

// A row link and a column link with one end each in the same box: one free end holds the digit.
bool TwoStringKite(Position& p) {
  PlaceTable places = PlacesOf(p);
  for (int d = 0; d < 9; ++d) {
    StrongLink rows[9], cols[9];
    int nr = StrongLinks(places, d, false, rows);
    int nc = StrongLinks(places, d, true, cols);
    for (int i = 0; i < nr; ++i) {
      for (int j = 0; j < nc; ++j) {
        for (int ei = 0; ei < 2; ++ei) {
          for (int ej = 0; ej < 2; ++ej) {
            int inBoxRow = rows[i].ends[ei], inBoxCol = cols[j].ends[ej];
            int freeRow = rows[i].ends[1 - ei], freeCol = cols[j].ends[1 - ej];
            std::array<int, 4> cells = {inBoxRow, inBoxCol, freeRow, freeCol};
            std::sort(cells.begin(), cells.end());
            // The two links may meet in one cell. That cell could then satisfy both at once, and
            // neither free end would be forced, so all four ends must differ.
            if (std::adjacent_find(cells.begin(), cells.end()) != cells.end()) continue;
            if (BoxOf(inBoxRow) != BoxOf(inBoxCol)) continue;
            if (RemoveFromCommonPeers(p, std::array<int, 2>{freeRow, freeCol}, 1u << d)) return true;
          }
        }
      }
    }
  }
  return false;
}

}  // namespace

// Levels must not fall along the enum's order, because ApplyEasiestStep stops at the first
// technique above its limit. The default takes in Swordfish, the two wings, Skyscraper and
// Two-String Kite.
int LevelOf(Technique technique) {
  switch (technique) {
    case Technique::NakedSingle:
    case Technique::HiddenSingle:
      return 0;
    case Technique::Pointing:
    case Technique::Claiming:
      return 1;
    case Technique::NakedPair:
    case Technique::HiddenPair:
      return 2;
    case Technique::NakedTriple:
    case Technique::HiddenTriple:
    case Technique::XWing:
      return 3;
    default:
      return 4;
  }
}

// Names are looked up by enum value, so their order has to follow the enum.
const char* TechniqueName(Technique technique) {
  static constexpr const char* kNames[kTechniqueCount] = {
      "naked single", "hidden single", "pointing",  "claiming",   "naked pair",
      "hidden pair",  "naked triple",  "hidden triple", "X-Wing", "Swordfish",
      "XY-Wing",      "XYZ-Wing",      "Skyscraper", "Two-String Kite"};
  return kNames[static_cast<int>(technique)];
}

Position Position::Empty() {
  Position p;
  p.cand.fill(kAllDigits);
  return p;
}

// Placing a given strikes it from its peers, so a later given that repeats a digit in a unit finds
// its bit gone and the result is nullopt, as for a value above 9. A puzzle that merely has no
// solution can still pass.
std::optional<Position> Position::FromPuzzle(const Grid& puzzle) {
  Position p = Empty();
  for (int c = 0; c < 81; ++c) {
    int d = puzzle[c];
    if (d == 0) continue;
    if (d > 9 || !(p.cand[c] & BitOf(d))) return std::nullopt;
    p.Place(c, d);
  }
  return p;
}

// Does not check that the digit is a candidate; callers do that first. Emptying the cell's own
// mask hides it from the techniques, and a peer may be left with no candidate, which GradePuzzle
// looks for.
void Position::Place(int cell, int digit) {
  value[cell] = static_cast<uint8_t>(digit);
  cand[cell] = 0;
  for (uint8_t peer : kTables.peers[cell]) cand[peer] &= static_cast<uint16_t>(~BitOf(digit));
}

// Tests only that the grid is full, not that the digits obey the rules.
bool Position::Solved() const {
  return std::all_of(value.begin(), value.end(), [](uint8_t v) { return v != 0; });
}

bool ApplyTechnique(Technique technique, Position& position) {
  switch (technique) {
    case Technique::NakedSingle: return NakedSingle(position);
    case Technique::HiddenSingle: return HiddenSingle(position);
    case Technique::Pointing: return Pointing(position);
    case Technique::Claiming: return Claiming(position);
    case Technique::NakedPair: return NakedSubset(position, 2);
    case Technique::HiddenPair: return HiddenSubset(position, 2);
    case Technique::NakedTriple: return NakedSubset(position, 3);
    case Technique::HiddenTriple: return HiddenSubset(position, 3);
    case Technique::XWing: return Fish(position, 2);
    case Technique::Swordfish: return Fish(position, 3);
    case Technique::XYWing: return XYWing(position);
    case Technique::XYZWing: return XYZWing(position);
    case Technique::Skyscraper: return Skyscraper(position);
    case Technique::TwoStringKite: return TwoStringKite(position);
  }
  return false;
}

std::optional<Technique> ApplyEasiestStep(Position& position, int maxLevel) {
  for (int t = 0; t < kTechniqueCount; ++t) {
    auto technique = static_cast<Technique>(t);
    // With maxLevel 2 the first six techniques are tried and the loop ends at the naked triple.
    if (LevelOf(technique) > maxLevel) break;
    if (ApplyTechnique(technique, position)) return technique;
  }
  return std::nullopt;
}

Grade GradePuzzle(const Grid& puzzle, int maxLevel) {
  Grade grade;
  std::optional<Position> position = Position::FromPuzzle(puzzle);
  if (!position) return grade;
  for (;;) {
    bool stuck = false;
    bool solved = true;
    for (int c = 0; c < 81; ++c) {
      if (position->value[c] == 0) {
        solved = false;
        stuck = stuck || position->cand[c] == 0;
      }
    }
    if (solved) {
      grade.solved = true;
      break;
    }
    // An open cell without candidates is a contradiction, so further steps would only add
    // meaningless counts to the grade.
    if (stuck) break;
    std::optional<Technique> step = ApplyEasiestStep(*position, maxLevel);
    if (!step) break;
    // One success counts as one step however many candidates it removed. The counts and hardest
    // level stay in the grade even when the solve stops short, so callers must look at `solved`
    // first.
    ++grade.steps[static_cast<int>(*step)];
    grade.hardestLevel = std::max(grade.hardestLevel, LevelOf(*step));
  }
  return grade;
}

}  // namespace levelgen
