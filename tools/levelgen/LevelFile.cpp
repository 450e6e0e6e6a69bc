#include "LevelFile.h"

#include <fstream>

namespace levelgen {

std::string LevelJson(const Grid& puzzle, const Grid& solution) {
  std::string json = "{\"blocks\":[";
  for (int c = 0; c < 81; ++c) {
    if (c > 0) json += ',';
    bool given = puzzle[c] != 0;
    json += "{\"num\":";
    json += static_cast<char>('0' + (given ? solution[c] : 0));
    json += given ? ",\"canEdit\":false" : ",\"canEdit\":true";
    json += ",\"andNum\":";
    json += static_cast<char>('0' + solution[c]);
    json += ",\"hintNum\":[false,false,false,false,false,false,false,false,false]}";
  }
  json += "]}";
  return json;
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
      if (!out.flush()) {
        error = path.string() + ": cannot write";
        return false;
      }
    }
  }
  return true;
}

}  // namespace levelgen
