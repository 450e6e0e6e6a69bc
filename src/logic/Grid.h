#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace logic {

// 81 cells row-major; 0 is an empty cell, 1..9 a digit.
using Grid = std::array<uint8_t, 81>;

constexpr uint16_t kAllDigits = 0x1FF;

constexpr int RowOf(int cell) { return cell / 9; }
constexpr int ColOf(int cell) { return cell % 9; }
constexpr int BoxOf(int cell) { return (cell / 27) * 3 + (cell % 9) / 3; }
constexpr int MirrorOf(int cell) { return 80 - cell; }

// Units 0..8 are rows, 9..17 columns, 18..26 boxes; each lists its cells in row-major order.
struct Tables {
  uint8_t units[27][9]{};
  uint8_t peers[81][20]{};
  uint8_t cellUnits[81][3]{};
  bool sees[81][81]{};
};

constexpr Tables MakeTables() {
  Tables t{};
  for (int i = 0; i < 9; ++i) {
    for (int k = 0; k < 9; ++k) {
      t.units[i][k] = static_cast<uint8_t>(i * 9 + k);
      t.units[9 + i][k] = static_cast<uint8_t>(k * 9 + i);
      t.units[18 + i][k] = static_cast<uint8_t>((i / 3) * 27 + (i % 3) * 3 + (k / 3) * 9 + k % 3);
    }
  }
  for (int c = 0; c < 81; ++c) {
    t.cellUnits[c][0] = static_cast<uint8_t>(RowOf(c));
    t.cellUnits[c][1] = static_cast<uint8_t>(9 + ColOf(c));
    t.cellUnits[c][2] = static_cast<uint8_t>(18 + BoxOf(c));
    int n = 0;
    for (int p = 0; p < 81; ++p) {
      bool peer = p != c && (RowOf(p) == RowOf(c) || ColOf(p) == ColOf(c) || BoxOf(p) == BoxOf(c));
      t.sees[c][p] = peer;
      if (peer) t.peers[c][n++] = static_cast<uint8_t>(p);
    }
  }
  return t;
}

inline constexpr Tables kTables = MakeTables();

constexpr uint16_t BitOf(int digit) { return static_cast<uint16_t>(1u << (digit - 1)); }

// Reads 81 characters; '.' and '0' are empty cells. Other characters (spaces, newlines) are skipped.
Grid ParseGrid(std::string_view text);
std::string FormatGrid(const Grid& grid);

// Calls f(unit, earlier, later) for every two cells of a unit that hold the same digit, unit by
// unit (rows, then columns, then boxes) and in reading order within a unit.
template <class F>
void ForEachClash(const Grid& grid, F&& f) {
  for (int u = 0; u < 27; ++u) {
    const uint8_t* cells = kTables.units[u];
    for (int i = 1; i < 9; ++i) {
      if (!grid[cells[i]]) continue;
      for (int k = 0; k < i; ++k) {
        if (grid[cells[k]] == grid[cells[i]]) f(u, cells[k], cells[i]);
      }
    }
  }
}

int CountGivens(const Grid& grid);
// Givens placed with 180-degree rotational symmetry.
bool IsSymmetric(const Grid& grid);
// A complete grid obeying the row, column and box rules.
bool IsValidSolution(const Grid& grid);

}  // namespace logic
