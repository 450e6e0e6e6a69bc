/*
 * Turns pasted text into a puzzle with its solution and, if given, a game's progress, and writes
 * such lines back. ReadPuzzleLine decodes the text character by character into grids, then checks
 * the grid count, the lengths, clashes among the givens, the second grid against the givens, and
 * last that there is exactly one solution. The first failed check fills a LineError with the
 * fields that fit its problem. DescribeLineError reads those same fields, so the two have to
 * change together. PuzzleId stands apart and derives a short name from the givens.
 */
#include "logic/PuzzleLine.h"

#include <algorithm>
#include <cstdio>

#include "logic/Solver.h"

namespace logic {
namespace {

bool IsBlank(uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsSeparator(uint32_t c) { return IsBlank(c) || c == ',' || c == ';' || c == ':' || c == '|'; }

// One character of UTF-8 text at `at`: its code point and length. A byte that starts no valid
// sequence is a character of its own, with `valid` false.
struct Decoded {
  uint32_t code;
  int length;
  bool valid;
};

Decoded Decode(std::string_view text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  // The lead byte gives the length. C0 and C1 could only begin overlong forms and bytes above F4
  // would pass U+10FFFF, so these get 0, as stray continuation bytes do.
  int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  // Checked before the loop reads on, so a sequence cut off by the end of the text is not read
  // past it.
  if (length == 0 || at + length > text.size()) return {lead, 1, false};
  // Keeps the payload bits of the lead byte. For E2 88 9E the mask is 0x0F, leaving 2; the next
  // bytes add six bits each, giving 0x88 and then 0x221E.
  uint32_t code = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return {lead, 1, false};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length, true};
}

std::string Ordinal(int grid) { return grid == 1 ? "the puzzle" : "the second grid"; }

// Cells count from 0 but players from 1: cell 40 is row 5, column 5.
std::string Place(int cell) {
  return "row " + std::to_string(RowOf(cell) + 1) + ", column " + std::to_string(ColOf(cell) + 1);
}

// Takes the unit numbering of kTables: unit 20 is the third box, since 20 % 9 + 1 is 3.
std::string UnitName(int unit) {
  const char* kind = unit < 9 ? "row " : unit < 18 ? "column " : "box ";
  return kind + std::to_string(unit % 9 + 1);
}

std::string CodePoint(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

}  // namespace

// On success the error, if one was passed, is reset, so a caller can reuse the same object. On
// failure it holds the first problem found.
std::optional<PuzzleLine> ReadPuzzleLine(std::string_view text, LineError* error) {
  LineError failure;
  // Copies the failure as it stands, so the details must be set before this is called.
  auto fail = [&](LineProblem problem) -> std::optional<PuzzleLine> {
    failure.problem = problem;
    if (error) *error = failure;
    return std::nullopt;
  };

  // Cells past the 81st and grids past the second are only counted, so that a long paste costs
  // no memory.
  struct Field {
    Grid cells{};
    int count = 0;
  };
  // The third slot takes every grid after the second; a fifth one lands there too and only its
  // cell count grows.
  Field grids[3];
  int gridCount = 0;
  bool inGrid = false;
  // Counts characters from 1, while the loop's index counts bytes, so the reported place is right
  // after multi-byte characters.
  int position = 0;
  for (size_t at = 0; at < text.size();) {
    Decoded ch = Decode(text, at);
    ++position;
    if (ch.valid && IsSeparator(ch.code)) {
      // Any separator ends the grid, and a run of them opens no empty one. The 81 cells must
      // therefore be unbroken: a board split over nine lines counts as nine grids.
      inGrid = false;
    } else if (ch.valid && ((ch.code >= '0' && ch.code <= '9') || ch.code == '.')) {
      if (!inGrid) ++gridCount;
      inGrid = true;
      Field& field = grids[std::min(gridCount, 3) - 1];
      if (field.count < 81) field.cells[field.count] = ch.code == '.' ? 0 : static_cast<uint8_t>(ch.code - '0');
      ++field.count;
    } else {
      failure.position = position;
      failure.code = ch.code;
      // Left empty for an invalid byte, which is how DescribeLineError tells a raw byte from a
      // character.
      if (ch.valid) failure.character = std::string(text.substr(at, ch.length));
      return fail(LineProblem::Character);
    }
    at += ch.length;
  }
  // Text made only of separators ends up here too.
  if (gridCount == 0) return fail(LineProblem::Empty);
  if (gridCount > 2) {
    failure.count = gridCount;
    return fail(LineProblem::TooManyGrids);
  }
  for (int g = 0; g < gridCount; ++g) {
    if (grids[g].count != 81) {
      failure.grid = g + 1;
      failure.count = grids[g].count;
      return fail(LineProblem::Length);
    }
  }

  PuzzleLine line;
  line.givens = grids[0].cells;
  failure.grid = 1;
  ForEachClash(line.givens, [&](int unit, int, int later) {
    // ForEachClash cannot be stopped early, so later clashes are ignored once the unit is set.
    // This needs the unit to start out negative.
    if (failure.unit >= 0) return;
    failure.unit = unit;
    failure.cell = later;
    failure.digit = line.givens[later];
  });
  if (failure.unit >= 0) return fail(LineProblem::Clash);

  std::optional<Grid> second;
  if (gridCount == 2) {
    second = grids[1].cells;
    for (int c = 0; c < 81; ++c) {
      // Only the givens are compared. Elsewhere the second grid may hold any digit, right or
      // wrong, or be empty.
      if (line.givens[c] && (*second)[c] != line.givens[c]) {
        failure.grid = 2;
        failure.cell = c;
        failure.digit = (*second)[c];
        failure.given = line.givens[c];
        return fail(LineProblem::ChangedGiven);
      }
    }
  }

  // Counting to two is enough to tell a single solution from several.
  int solutions = CountSolutions(line.givens, 2, &line.solution);
  if (solutions == 0) return fail(LineProblem::NoSolution);
  if (solutions > 1) return fail(LineProblem::SeveralSolutions);
  // A full grid by the rules that keeps the givens of a puzzle with one solution is that solution.
  if (second && !IsValidSolution(*second)) line.progress = second;
  if (error) *error = LineError{};
  return line;
}

std::string WritePuzzleLine(const Grid& givens) { return FormatGrid(givens); }

// The comma is one of the separators ReadPuzzleLine splits on.
std::string WritePuzzleLine(const Grid& givens, const Grid& second) { return FormatGrid(givens) + "," + FormatGrid(second); }

std::string DescribeLineError(const LineError& e) {
  switch (e.problem) {
  case LineProblem::None:
    return "";
  case LineProblem::Empty:
    return "there is no puzzle: the text is empty";
  case LineProblem::Character: {
    std::string shown;
    if (e.character.empty()) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(e.code));
      shown = std::string("a byte (") + byte + ") that is not UTF-8 text";
    } else if (e.code < 0x20 || (e.code >= 0x7F && e.code <= 0x9F)) {
      // Control characters would be invisible or break the message, so only the code point is
      // shown.
      shown = CodePoint(e.code);
    } else if (e.code < 0x80) {
      shown = "'" + e.character + "'";
    } else {
      // Shows the code point as well, because a character such as the full-width 5 (U+FF15) looks
      // like an accepted digit.
      shown = "'" + e.character + "' (" + CodePoint(e.code) + ")";
    }
    return shown + " at character " + std::to_string(e.position) + " is not a digit, 0 or '.'";
  }
  case LineProblem::Length:
    return Ordinal(e.grid) + " has " + std::to_string(e.count) + (e.count == 1 ? " cell" : " cells") + ", not 81";
  case LineProblem::TooManyGrids:
    return "the text holds " + std::to_string(e.count) +
           " grids: a puzzle takes one, and at most one more for its solution or a game's progress";
  case LineProblem::Clash:
    return "the puzzle has two " + std::to_string(e.digit) + "s in " + UnitName(e.unit);
  case LineProblem::ChangedGiven:
    // A 0 here means the second grid left the cell empty, which needs wording of its own.
    if (e.digit == 0) return "the second grid leaves out the given " + std::to_string(e.given) + " at " + Place(e.cell);
    return "the second grid has " + std::to_string(e.digit) + " at " + Place(e.cell) + ", where the puzzle gives " +
           std::to_string(e.given);
  case LineProblem::NoSolution:
    return "the puzzle has no solution";
  case LineProblem::SeveralSolutions:
    return "the puzzle has more than one solution";
  }
  return "";
}

// Depends on nothing but the givens, so the same puzzle gets the same id every time. Changing a
// constant or the symbol order changes the ids. Two puzzles can share one, as only 40 bits are
// kept.
std::string PuzzleId(const Grid& givens) {
  // FNV-1a; 40 of its bits, in Crockford's base 32, which has no I, L, O or U to misread.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint8_t v : givens) {
    hash ^= v;
    // Empty cells also pass through this multiplication, so the position of a digit affects the
    // hash, not just its value.
    hash *= 0x100000001b3ull;
  }
  static constexpr char kSymbols[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  std::string id;
  for (int i = 0; i < 8; ++i) {
    if (i == 4) id += '-';
    // Takes five bits at a time from the low end: a group worth 10 gives A. Eight groups make two
    // blocks of four around the hyphen.
    id += kSymbols[(hash >> (5 * i)) & 31];
  }
  return id;
}

}  // namespace logic
