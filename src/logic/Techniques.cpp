/*
 * Finds the deductions that each solving technique allows on a position of values and candidate
 * masks, and applies them. ForEachStep picks a finder, which scans cells or units, builds steps
 * through Placement or Offer and hands them to a visitor. ApplyTechnique's visitor changes the
 * position and stops at the first step; FindSteps' visitor collects and lets the scan run on.
 * Finders keep tables and masks read before the visit, so a visitor that changes the position must
 * return true. Digits are bits, with digit 1 at bit 0, and loops over d count from 0.
 */
#include "logic/Techniques.h"

#include <algorithm>

namespace logic {
namespace {

// Where each digit can still go in each unit: bit k stands for the unit's k-th cell.
using PlaceTable = std::array<std::array<uint16_t, 9>, 27>;

// Peels candidates off one by one, m &= m - 1 clearing the lowest bit. A filled cell has an empty
// mask and adds nothing, so a digit already placed in the unit has an entry of 0, as does a digit
// with no place left. Finders have to filter those zeros out.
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

// Every finder below hands each step that makes progress to `visit` and stops as soon as `visit`
// returns true; it returns whether it stopped. Steps are built only from cells that actually lose
// a candidate, so a step with no cells is no progress and is never handed on.
Step Placement(Technique technique, int cell, int digit, uint32_t units) {
  Step step;
  step.technique = technique;
  step.cell = cell;
  step.digit = digit;
  // A naked single passes 0 here, since it rests on the cell's own candidates and not on a unit.
  step.units = units;
  step.pattern.Add(cell);
  step.patternDigits = BitOf(digit);
  return step;
}

// What a pattern rests on (see Step); built only for steps that make progress.
struct Basis {
  uint32_t units = 0;
  CellSet pattern;
  uint16_t digits = 0;
};

// Leaves step.cell at its default, which is how ApplyStep tells an elimination from a placement.
// The result is the visitor's answer, so on true the finder has to return at once.
template <class Visit, class MakeBasis>
bool Offer(Visit& visit, Technique technique, const CellSet& cells, uint16_t digits, MakeBasis&& basis) {
  if (cells.Empty()) return false;
  Step step;
  step.technique = technique;
  step.cells = cells;
  step.digits = digits;
  // Run only once some cell is known to lose a candidate, and before visit, because the callable
  // may read candidates that visit changes.
  Basis b = basis();
  step.units = b.units;
  step.pattern = b.pattern;
  step.patternDigits = b.digits;
  return visit(step);
}

// The unit's cells whose index bit is in `where`.
CellSet UnitCells(int unit, uint16_t where) {
  CellSet cells;
  for (int k = 0; k < 9; ++k) {
    if (where & (1u << k)) cells.Add(kTables.units[unit][k]);
  }
  return cells;
}

template <size_t N>
CellSet CellsOf(const std::array<int, N>& of) {
  CellSet cells;
  for (int c : of) cells.Add(c);
  return cells;
}

// The unit's cells whose index bit is not in `keep` and that hold one of `digits`.
CellSet InUnit(const Position& p, int unit, uint16_t digits, uint16_t keep) {
  CellSet cells;
  for (int k = 0; k < 9; ++k) {
    int c = kTables.units[unit][k];
    if (!(keep & (1u << k)) && (p.cand[c] & digits)) cells.Add(c);
  }
  return cells;
}

// The cells that see all of `of` (and are none of them) and hold one of `digits`.
template <size_t N>
CellSet CommonPeers(const Position& p, const std::array<int, N>& of, uint16_t digits) {
  CellSet cells;
  // The peers of the first cell include every possible answer, so only the other cells need
  // testing. A cell does not see itself, which keeps the pattern's own cells out.
  for (uint8_t c : kTables.peers[of[0]]) {
    bool seesAll = true;
    for (size_t i = 1; i < N; ++i) seesAll = seesAll && kTables.sees[of[i]][c];
    if (seesAll && (p.cand[c] & digits)) cells.Add(c);
  }
  return cells;
}

// Dropping the lowest set bit leaves 0 when there was one candidate; the first test rejects filled
// cells, whose mask is 0 to begin with.
bool IsSingle(uint16_t m) { return m && !(m & (m - 1)); }

template <class Visit>
bool NakedSingle(const Position& p, Visit& visit) {
  for (int c = 0; c < 81; ++c) {
    if (IsSingle(p.cand[c]) && visit(Placement(Technique::NakedSingle, c, std::countr_zero(p.cand[c]) + 1, 0))) {
      return true;
    }
  }
  return false;
}

template <class Visit>
bool HiddenSingle(const Position& p, Visit& visit) {
  for (int u = 0; u < 27; ++u) {
    const auto& cells = kTables.units[u];
    // Digits met in at least one cell and in at least two. If the open cells are {1,2} and {2,3},
    // once is {1,2,3}, twice is {2}, and 1 and 3 are the singles.
    uint16_t once = 0, twice = 0;
    for (uint8_t c : cells) {
      twice |= once & p.cand[c];
      once |= p.cand[c];
    }
    for (uint16_t singles = once & ~twice; singles; singles &= singles - 1) {
      uint16_t bit = singles & -singles;
      for (uint8_t c : cells) {
        // A cell that is the only place for the digit in both its row and its box is handed on
        // once for each, with a different unit in the step.
        if ((p.cand[c] & bit) && visit(Placement(Technique::HiddenSingle, c, std::countr_zero(bit) + 1, 1u << u))) {
          return true;
        }
      }
    }
  }
  return false;
}

// A digit confined to one line within a box leaves the rest of that line.
template <class Visit>
bool Pointing(const Position& p, Visit& visit) {
  PlaceTable places = PlacesOf(p);
  for (int b = 0; b < 9; ++b) {
    for (int d = 0; d < 9; ++d) {
      uint16_t m = places[18 + b][d];
      // An entry of 0 would pass all the confinement tests below.
      if (!m) continue;
      auto basis = [&](int line) { return Basis{(1u << (18 + b)) | (1u << line), UnitCells(18 + b, m), BitOf(d + 1)}; };
      // Box positions run row by row, so 0x7 << (3 * i) is row i of the box and 0x49 << i, from
      // bits 0, 3 and 6, is column i. A digit with one place left passes both tests and is offered
      // along its row and its column.
      for (int i = 0; i < 3; ++i) {
        if (!(m & ~(0x7u << (3 * i)))) {
          // Box 4 with i = 0 gives row 3, where the mask 0x38 keeps columns 3 to 5, the part of
          // the row inside the box.
          int row = (b / 3) * 3 + i;
          if (Offer(visit, Technique::Pointing, InUnit(p, row, 1u << d, 0x7u << (3 * (b % 3))), 1u << d,
                    [&] { return basis(row); })) {
            return true;
          }
        }
        if (!(m & ~(0x49u << i))) {
          // Box 4 with i = 2 gives column 5. Positions in a column count rows, so the kept part
          // follows from b / 3 instead of b % 3.
          int col = (b % 3) * 3 + i;
          if (Offer(visit, Technique::Pointing, InUnit(p, 9 + col, 1u << d, 0x7u << (3 * (b / 3))), 1u << d,
                    [&] { return basis(9 + col); })) {
            return true;
          }
        }
      }
    }
  }
  return false;
}

// A digit confined to one box within a line leaves the rest of that box.
template <class Visit>
bool Claiming(const Position& p, Visit& visit) {
  PlaceTable places = PlacesOf(p);
  for (int u = 0; u < 18; ++u) {
    int line = u % 9;
    for (int d = 0; d < 9; ++d) {
      uint16_t m = places[u][d];
      if (!m) continue;
      // s is the third of the line that holds all the places. With m not 0, at most one value of s
      // passes.
      for (int s = 0; s < 3; ++s) {
        if (m & ~(0x7u << (3 * s))) continue;
        // The line crosses the box in its (line % 3)-th row (for a row) or column (for a column).
        int box = u < 9 ? (line / 3) * 3 + s : s * 3 + line / 3;
        // Row 4 with s = 1 meets box 4 and keeps 0x38, its middle row; column 4 with s = 2 meets
        // box 7 and keeps 0x92, its middle column.
        uint16_t keep = u < 9 ? 0x7u << (3 * (line % 3)) : 0x49u << (line % 3);
        auto basis = [&] { return Basis{(1u << u) | (1u << (18 + box)), UnitCells(u, m), BitOf(d + 1)}; };
        if (Offer(visit, Technique::Claiming, InUnit(p, 18 + box, 1u << d, keep), 1u << d, basis)) return true;
      }
    }
  }
  return false;
}

// `size` open cells of a unit holding only `size` digits between them.
template <class Visit>
bool NakedSubset(const Position& p, int size, Visit& visit) {
  Technique technique = size == 2 ? Technique::NakedPair : Technique::NakedTriple;
  for (int u = 0; u < 27; ++u) {
    int idx[9], n = 0;
    for (int k = 0; k < 9; ++k) {
      int count = std::popcount(p.cand[kTables.units[u][k]]);
      // Filled cells count 0, and a cell with one candidate is left to the naked single. idx holds
      // positions within the unit, not cell numbers.
      if (count >= 2 && count <= size) idx[n++] = k;
    }
    auto cand = [&](int i) { return p.cand[kTables.units[u][idx[i]]]; };
    for (int a = 0; a < n; ++a) {
      for (int b = a + 1; b < n; ++b) {
        auto basis = [&](uint16_t where, uint16_t digits) {
          // Captures by value, because the callable runs inside Offer, after the lambda that made
          // it has returned and its parameters are gone.
          return [=] { return Basis{1u << u, UnitCells(u, where), digits}; };
        };
        if (size == 2) {
          uint16_t where = static_cast<uint16_t>((1u << idx[a]) | (1u << idx[b]));
          // Both cells have exactly two candidates here, so equal masks are the whole test.
          if (cand(a) == cand(b) && Offer(visit, technique, InUnit(p, u, cand(a), where), cand(a), basis(where, cand(a)))) {
            return true;
          }
          continue;
        }
        for (int c = b + 1; c < n; ++c) {
          uint16_t digits = cand(a) | cand(b) | cand(c);
          uint16_t where = static_cast<uint16_t>((1u << idx[a]) | (1u << idx[b]) | (1u << idx[c]));
          // The cells need not hold all three digits each: {1,2}, {2,3} and {1,3} qualify too.
          // Three cells use up the three digits, so the rest of the unit loses them.
          if (std::popcount(digits) == 3 && Offer(visit, technique, InUnit(p, u, digits, where), digits, basis(where, digits))) {
            return true;
          }
        }
      }
    }
  }
  return false;
}

// `size` digits of a unit confined to the same `size` cells: those cells hold nothing else.
template <class Visit>
bool HiddenSubset(const Position& p, int size, Visit& visit) {
  Technique technique = size == 2 ? Technique::HiddenPair : Technique::HiddenTriple;
  PlaceTable places = PlacesOf(p);
  for (int u = 0; u < 27; ++u) {
    int digit[9], n = 0;
    for (int d = 0; d < 9; ++d) {
      int count = std::popcount(places[u][d]);
      // A digit with one place is left to the hidden single, and one with no entry is already
      // placed or has nowhere to go.
      if (count >= 2 && count <= size) digit[n++] = d;
    }
    auto offer = [&](uint16_t where, uint16_t digits) {
      // The pattern's own cells lose candidates here, so InUnit gets the digits outside the subset
      // and the complement of `where` as the positions to keep. The high bits set by ~where do no
      // harm, since k stops at 8.
      uint16_t others = static_cast<uint16_t>(kAllDigits & ~digits);
      return Offer(visit, technique, InUnit(p, u, others, static_cast<uint16_t>(~where)), others,
                   [&] { return Basis{1u << u, UnitCells(u, where), digits}; });
    };
    for (int a = 0; a < n; ++a) {
      for (int b = a + 1; b < n; ++b) {
        uint16_t ab = places[u][digit[a]] | places[u][digit[b]];
        if (size == 2) {
          // Each digit has exactly two places, so a union of two means that they share the same
          // pair of cells.
          if (std::popcount(ab) == 2 && offer(ab, (1u << digit[a]) | (1u << digit[b]))) return true;
          continue;
        }
        for (int c = b + 1; c < n; ++c) {
          uint16_t abc = ab | places[u][digit[c]];
          // Digits with places {0,3}, {3,7} and {0,7} give 0x89, three positions, and qualify
          // although none of them can go in all three.
          if (std::popcount(abc) == 3 && offer(abc, (1u << digit[a]) | (1u << digit[b]) | (1u << digit[c]))) {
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
template <class Visit>
bool Fish(const Position& p, int size, Visit& visit) {
  Technique technique = size == 2 ? Technique::XWing : Technique::Swordfish;
  PlaceTable places = PlacesOf(p);
  for (int d = 0; d < 9; ++d) {
    for (bool columns : {false, true}) {
      int line[9], n = 0;
      for (int i = 0; i < 9; ++i) {
        int count = std::popcount(places[(columns ? 9 : 0) + i][d]);
        // Only these lines can be base lines: more than `size` places would not fit the cover, and
        // one place is a hidden single.
        if (count >= 2 && count <= size) line[n++] = i;
      }
      // Bit k is the number of the crossing line: a column when the base lines are rows, a row
      // when they are columns.
      auto cover = [&](int i) { return places[(columns ? 9 : 0) + line[i]][d]; };
      auto offer = [&](uint16_t crossing, uint16_t baseLines) {
        CellSet cells;
        for (int other = 0; other < 9; ++other) {
          // The base lines keep the digit, as it has to land there on the crossing lines.
          if (baseLines & (1u << other)) continue;
          for (int k = 0; k < 9; ++k) {
            int c = CellOnLine(columns, other, k);
            if ((crossing & (1u << k)) && (p.cand[c] & (1u << d))) cells.Add(c);
          }
        }
        return Offer(visit, technique, cells, 1u << d, [&] {
          Basis b{0, {}, BitOf(d + 1)};
          for (int base = 0; base < 9; ++base) {
            if (!(baseLines & (1u << base))) continue;
            // Only the base lines are recorded as units; the crossing lines can be read from the
            // pattern's cells.
            b.units |= 1u << ((columns ? 9 : 0) + base);
            for (int k = 0; k < 9; ++k) {
              int c = CellOnLine(columns, base, k);
              if ((crossing & (1u << k)) && (p.cand[c] & (1u << d))) b.pattern.Add(c);
            }
          }
          return b;
        });
      };
      for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b) {
          if (size == 2) {
            // Rows 1 and 5 with the digit in columns 2 and 7 both give 0x84. Each row takes one of
            // the two columns, so both columns are used up and the other rows lose the digit
            // there.
            if (cover(a) == cover(b) && offer(cover(a), (1u << line[a]) | (1u << line[b]))) return true;
            continue;
          }
          for (int c = b + 1; c < n; ++c) {
            uint16_t crossing = cover(a) | cover(b) | cover(c);
            // Three lines put the digit in three different crossing lines, so a union of three is
            // used up completely, even where a base line has only two places.
            if (std::popcount(crossing) == 3 && offer(crossing, (1u << line[a]) | (1u << line[b]) | (1u << line[c]))) {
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
template <class Visit>
bool XYWing(const Position& p, Visit& visit) {
  for (int pivot = 0; pivot < 81; ++pivot) {
    uint16_t xy = p.cand[pivot];
    if (std::popcount(xy) != 2) continue;
    for (uint8_t a : kTables.peers[pivot]) {
      uint16_t xz = p.cand[a];
      // Sharing exactly one digit rules out a cell with the same pair as the pivot and a cell with
      // nothing in common with it.
      if (std::popcount(xz) != 2 || std::popcount(static_cast<uint16_t>(xz & xy)) != 1) continue;
      uint16_t z = xz & ~xy;
      // Pivot {1,2} and first pincer {1,3} give z = 3 and yz = {2,3}. If the pivot is 1 the first
      // pincer is 3; if it is 2 the second one is.
      uint16_t yz = (xy & ~xz) | z;
      for (uint8_t b : kTables.peers[pivot]) {
        auto basis = [&] { return Basis{0, CellsOf(std::array<int, 3>{pivot, a, b}), static_cast<uint16_t>(xy | z)}; };
        // The target need not see the pivot, which cannot be z. b never equals a here, because yz
        // differs from xz.
        if (p.cand[b] == yz && Offer(visit, Technique::XYWing, CommonPeers(p, std::array<int, 2>{a, b}, z), z, basis)) {
          return true;
        }
      }
    }
  }
  return false;
}

// Pivot {x,y,z} sees pincers {x,z} and {y,z}: one of the three is z.
template <class Visit>
bool XYZWing(const Position& p, Visit& visit) {
  for (int pivot = 0; pivot < 81; ++pivot) {
    uint16_t xyz = p.cand[pivot];
    if (std::popcount(xyz) != 3) continue;
    for (uint8_t a : kTables.peers[pivot]) {
      uint16_t ma = p.cand[a];
      if (std::popcount(ma) != 2 || (ma & ~xyz)) continue;
      for (uint8_t b : kTables.peers[pivot]) {
        uint16_t mb = p.cand[b];
        // Requiring b > a takes each pair of pincers once. Two different pairs out of three digits
        // share exactly one digit, so z below is a single bit: {1,3} and {2,3} give 3.
        if (b <= a || std::popcount(mb) != 2 || (mb & ~xyz) || mb == ma) continue;
        uint16_t z = ma & mb;
        auto basis = [&] { return Basis{0, CellsOf(std::array<int, 3>{pivot, a, b}), xyz}; };
        // The pivot can be z itself, so a cell has to see all three to lose it, unlike in XYWing.
        if (Offer(visit, Technique::XYZWing, CommonPeers(p, std::array<int, 3>{pivot, a, b}, z), z, basis)) return true;
      }
    }
  }
  return false;
}

// The ends are cell numbers and the unit is the row or column joining them. If one end is not the
// digit, the other is.
struct StrongLink {
  int ends[2];
  int unit;
};

// Lines in which the digit has exactly two places.
int StrongLinks(const PlaceTable& places, int d, bool columns, StrongLink* links) {
  // A line gives at most one link, so the callers' arrays of nine are large enough.
  int n = 0;
  for (int line = 0; line < 9; ++line) {
    uint16_t m = places[(columns ? 9 : 0) + line][d];
    if (std::popcount(m) != 2) continue;
    // The two set bits are the lowest and the highest of a 16-bit mask. Places 2 and 8 give 0x104,
    // with two zeros below and seven above, so the ends are at 2 and 15 - 7 = 8.
    links[n++] = {{CellOnLine(columns, line, std::countr_zero(m)), CellOnLine(columns, line, 15 - std::countl_zero(m))},
                  (columns ? 9 : 0) + line};
  }
  return n;
}

// Two parallel strong links joined at one end by a crossing line: one free end holds the digit.
template <class Visit>
bool Skyscraper(const Position& p, Visit& visit) {
  PlaceTable places = PlacesOf(p);
  for (int d = 0; d < 9; ++d) {
    for (bool columns : {false, true}) {
      StrongLink links[9];
      int n = StrongLinks(places, d, columns, links);
      auto crossing = [&](int cell) { return columns ? RowOf(cell) : ColOf(cell); };
      for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
          // Either end of each link may be the joined one, so all four pairings are tried.
          for (int ei = 0; ei < 2; ++ei) {
            for (int ej = 0; ej < 2; ++ej) {
              int baseI = links[i].ends[ei], baseJ = links[j].ends[ej];
              int topI = links[i].ends[1 - ei], topJ = links[j].ends[1 - ej];
              // Bases on one crossing line cannot both hold the digit, so at least one link has it
              // at the top. Tops that share a crossing line too would make an X-Wing, which Fish
              // covers.
              if (crossing(baseI) != crossing(baseJ) || crossing(topI) == crossing(topJ)) continue;
              uint16_t bit = static_cast<uint16_t>(1u << d);
              auto basis = [&] {
                return Basis{(1u << links[i].unit) | (1u << links[j].unit),
                             CellsOf(std::array<int, 4>{baseI, baseJ, topI, topJ}), bit};
              };
              if (Offer(visit, Technique::Skyscraper, CommonPeers(p, std::array<int, 2>{topI, topJ}, bit), bit, basis)) {
                return true;
              }
            }
          }
        }
      }
    }
  }
  return false;
}

// A row link and a column link with one end each in the same box: one free end holds the digit.
template <class Visit>
bool TwoStringKite(const Position& p, Visit& visit) {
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
            // Sorting only brings equal cells together for adjacent_find. A row link and a column
            // link can meet in one cell, and then there would not be two box ends that exclude
            // each other.
            std::sort(cells.begin(), cells.end());
            if (std::adjacent_find(cells.begin(), cells.end()) != cells.end()) continue;
            // Two different cells of one box cannot both hold the digit, so at least one link is
            // pushed to its free end, and cells seeing both free ends lose it.
            if (BoxOf(inBoxRow) != BoxOf(inBoxCol)) continue;
            uint16_t bit = static_cast<uint16_t>(1u << d);
            auto basis = [&] { return Basis{(1u << rows[i].unit) | (1u << cols[j].unit), CellsOf(cells), bit}; };
            if (Offer(visit, Technique::TwoStringKite, CommonPeers(p, std::array<int, 2>{freeRow, freeCol}, bit),
                      bit, basis)) {
              return true;
            }
          }
        }
      }
    }
  }
  return false;
}

// Takes the visitor as an lvalue reference, so callers pass a named callable. A technique without
// a case here finds nothing and reports no error.
template <class Visit>
bool ForEachStep(Technique technique, const Position& p, Visit& visit) {
  switch (technique) {
    case Technique::NakedSingle: return NakedSingle(p, visit);
    case Technique::HiddenSingle: return HiddenSingle(p, visit);
    case Technique::Pointing: return Pointing(p, visit);
    case Technique::Claiming: return Claiming(p, visit);
    case Technique::NakedPair: return NakedSubset(p, 2, visit);
    case Technique::HiddenPair: return HiddenSubset(p, 2, visit);
    case Technique::NakedTriple: return NakedSubset(p, 3, visit);
    case Technique::HiddenTriple: return HiddenSubset(p, 3, visit);
    case Technique::XWing: return Fish(p, 2, visit);
    case Technique::Swordfish: return Fish(p, 3, visit);
    case Technique::XYWing: return XYWing(p, visit);
    case Technique::XYZWing: return XYZWing(p, visit);
    case Technique::Skyscraper: return Skyscraper(p, visit);
    case Technique::TwoStringKite: return TwoStringKite(p, visit);
  }
  return false;
}

}  // namespace

const char* TechniqueName(Technique technique) {
  // Indexed by the enumerator's value, so the order has to follow the enum's.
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

std::optional<Position> Position::FromPuzzle(const Grid& puzzle) {
  // The givens' digits per unit give every open cell's candidates at once.
  uint16_t placed[27] = {};
  for (int c = 0; c < 81; ++c) {
    int d = puzzle[c];
    if (d == 0) continue;
    if (d > 9) return std::nullopt;
    for (uint8_t u : kTables.cellUnits[c]) {
      // Tests before setting the bit, since afterwards a repeated digit could not be told from a
      // first one.
      if (placed[u] & BitOf(d)) return std::nullopt;
      placed[u] |= BitOf(d);
    }
  }
  Position p;
  p.value = puzzle;
  for (int c = 0; c < 81; ++c) {
    const uint8_t* u = kTables.cellUnits[c];
    // An open cell may come out with no candidates. The position is still returned, and the
    // grader's Solve reports it as Broken.
    p.cand[c] = puzzle[c] ? 0 : static_cast<uint16_t>(kAllDigits & ~(placed[u[0]] | placed[u[1]] | placed[u[2]]));
  }
  return p;
}

// Expects a digit from 1 to 9 and does not check that it was a candidate. Peers may be left with
// an empty mask without notice, so a caller has to look for that itself, as the grader's Solve
// does.
void Position::Place(int cell, int digit) {
  value[cell] = static_cast<uint8_t>(digit);
  // The empty mask is what makes the finders pass over a filled cell; they do not read value.
  cand[cell] = 0;
  for (uint8_t peer : kTables.peers[cell]) cand[peer] &= static_cast<uint16_t>(~BitOf(digit));
}

// Tells only that no cell is empty, not that the digits obey the rules; IsValidSolution checks
// that on a grid.
bool Position::Solved() const {
  return std::all_of(value.begin(), value.end(), [](uint8_t v) { return v != 0; });
}

void ApplyStep(const Step& step, Position& position) {
  if (step.cell >= 0) {
    position.Place(step.cell, step.digit);
    return;
  }
  // Clearing a bit that is not set changes nothing, so a cell may be listed when it holds just
  // some of step.digits.
  step.cells.ForEach([&](int c) { position.cand[c] &= static_cast<uint16_t>(~step.digits); });
}

bool ApplyTechnique(Technique technique, Position& position) {
  // The finder reads the same position that this changes, so its tables are stale after the call;
  // returning true ends the scan before they are used again.
  auto applyFirst = [&](const Step& step) {
    ApplyStep(step, position);
    return true;
  };
  return ForEachStep(technique, position, applyFirst);
}

// Leaves the position as it is, so each step holds on its own from the same start. One deduction
// can be listed more than once, such as a hidden single found through its row and again through
// its box.
std::vector<Step> FindSteps(Technique technique, const Position& position) {
  std::vector<Step> steps;
  auto collect = [&](const Step& step) {
    steps.push_back(step);
    return false;
  };
  ForEachStep(technique, position, collect);
  return steps;
}

}  // namespace logic
