/*
 * Turns text into 81-cell grids and back, and checks full or partly filled grids against the
 * constant unit tables and the mirror mapping.
 */
#include "logic/Grid.h"

namespace logic {

Grid ParseGrid(std::string_view text) {
  Grid grid{};
  int cell = 0;
  for (char ch : text) {
    // Text past the 81st cell is ignored; text that ends early leaves the remaining cells 0.
    if (cell == 81) break;
    if (ch >= '1' && ch <= '9') {
      grid[cell++] = static_cast<uint8_t>(ch - '0');
    } else if (ch == '.' || ch == '0') {
      grid[cell++] = 0;
    }
  }
  return grid;
}

std::string FormatGrid(const Grid& grid) {
  std::string text(81, '.');
  for (int c = 0; c < 81; ++c) {
    if (grid[c]) text[c] = static_cast<char>('0' + grid[c]);
  }
  return text;
}

int CountGivens(const Grid& grid) {
  int n = 0;
  for (uint8_t v : grid) n += v != 0;
  return n;
}

bool IsSymmetric(const Grid& grid) {
  for (int c = 0; c < 81; ++c) {
    if ((grid[c] != 0) != (grid[MirrorOf(c)] != 0)) return false;
  }
  return true;
}

bool IsValidSolution(const Grid& grid) {
  for (const auto& unit : kTables.units) {
    uint16_t seen = 0;
    for (uint8_t c : unit) {
      // The range check comes first because BitOf shifts by digit - 1, which would be negative for
      // an empty cell.
      if (grid[c] < 1 || grid[c] > 9) return false;
      seen |= BitOf(grid[c]);
    }
    if (seen != kAllDigits) return false;
  }
  return true;
}

}  // namespace logic
