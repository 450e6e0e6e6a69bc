/*
 * Turns levels into one-line JSON files and back, with one folder per tier. LevelJson is the
 * single definition of the format: WriteLevelSet stores its string as is, and ReadLevel accepts a
 * file only if rebuilding that string gives the same bytes. Any change to LevelJson therefore
 * makes files written before it unreadable. LevelPath gives both directions the same names,
 * numbered from 0.
 */
#include "LevelFile.h"

#include <fstream>

namespace levelgen {

std::string LevelJson(const Grid& puzzle, const Grid& solution) {
  std::string json = "{\"blocks\":[";
  for (int c = 0; c < 81; ++c) {
    if (c > 0) json += ',';
    bool given = puzzle[c] != 0;
    json += "{\"num\":";
    // A given's digit comes from the solution, the puzzle only says whether the cell is open. A
    // puzzle that disagrees with its solution would thus be written with the solution's digit.
    json += static_cast<char>('0' + (given ? solution[c] : 0));
    json += given ? ",\"canEdit\":false" : ",\"canEdit\":true";
    json += ",\"andNum\":";
    json += static_cast<char>('0' + solution[c]);
    json += ",\"hintNum\":[false,false,false,false,false,false,false,false,false]}";
  }
  json += "]}";
  return json;
}

std::optional<Level> ReadLevel(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Level level{};
  size_t at = 0;
  for (int c = 0; c < 81; ++c) {
    at = text.find("{\"num\":", at);
    size_t answer = at == std::string::npos ? at : text.find("\"andNum\":", at);
    // The 9 characters of the andNum key end just before its digit, as the 7 of the num key do.
    // The num key starts earlier, so this one bound covers both reads below.
    if (answer == std::string::npos || answer + 9 >= text.size()) return std::nullopt;
    char given = text[at + 7], digit = text[answer + 9];
    if (given < '0' || given > '9' || digit < '1' || digit > '9') return std::nullopt;
    level.puzzle[c] = static_cast<uint8_t>(given - '0');
    level.solution[c] = static_cast<uint8_t>(digit - '0');
    at = answer;
  }
  // Whatever the scan read, only a file that is exactly what the generator writes counts.
  if (text != LevelJson(level.puzzle, level.solution)) return std::nullopt;
  level.grade = GradePuzzle(level.puzzle);
  return level;
}

bool ReadLevelSet(const std::filesystem::path& root, std::array<std::vector<Level>, kDifficultyCount>& set,
                  std::string& error) {
  for (int d = 0; d < kDifficultyCount; ++d) {
    // Old contents go first; after a failure the set still holds the levels read so far.
    set[d].clear();
    for (int i = 0;; ++i) {
      std::filesystem::path path = LevelPath(root, d, i);
      if (!std::filesystem::exists(path)) break;
      std::optional<Level> level = ReadLevel(path);
      if (!level) {
        error = path.string() + ": not a level file";
        return false;
      }
      set[d].push_back(*level);
    }
  }
  return true;
}

std::filesystem::path LevelPath(const std::filesystem::path& root, int difficulty, int index) {
  return root / kTiers[difficulty].name / ("Level_" + std::to_string(index) + ".json");
}

bool WriteLevelSet(const std::filesystem::path& root,
                   const std::array<std::vector<Level>, kDifficultyCount>& set, std::string& error) {
  for (int d = 0; d < kDifficultyCount; ++d) {
    std::error_code ec;
    std::filesystem::create_directories(root / kTiers[d].name, ec);
    if (ec) {
      error = (root / kTiers[d].name).string() + ": " + ec.message();
      return false;
    }
    for (size_t i = 0; i < set[d].size(); ++i) {
      std::filesystem::path path = LevelPath(root, d, static_cast<int>(i));
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << LevelJson(set[d][i].puzzle, set[d][i].solution);
      // Flushing here brings out a failed open or a full disk while it can still be reported; the
      // destructor would drop the error.
      if (!out.flush()) {
        error = path.string() + ": cannot write";
        return false;
      }
    }
  }
  return true;
}

}  // namespace levelgen
