// Checks every committed level file: format, solution, uniqueness, grade, givens and duplicates,
// and the set as a whole: how often Hard and Expert need their hardest level twice, and how far
// each tier's difficulty scores reach into its neighbours'.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CanonicalForm.h"
#include "DancingLinks.h"
#include "logic/Grader.h"
#include "LevelFile.h"
#include "logic/Solver.h"
#include "TierStats.h"

namespace {

namespace fs = std::filesystem;
using levelgen::Grid;

// Whether a tier's levels need their hardest level twice, whichever of its steps comes first.
enum class Twice { Any, Most, Every };

// Both ends of each range are allowed, so neighbouring tiers may share a number of givens: 26 to
// 28 fits Hard as well as Expert.
struct Folder {
  const char* name;
  int minLevel, maxLevel;  // of the hardest step the grader needs
  int minGivens, maxGivens;
  Twice twice;
};

// The order matters: SetProblems pairs row i with entry i of its input and takes rows i - 1 and i
// + 1 as the easier and harder neighbours.
constexpr Folder kFolders[] = {
    {"Easy", 0, 0, 36, 45, Twice::Any},
    {"Medium", 1, 2, 30, 35, Twice::Any},
    {"Hard", 3, 3, 26, 31, Twice::Most},
    {"Expert", 4, 4, 22, 28, Twice::Every},
};
constexpr int kLevelsPerFolder = 800;
// At most this share of a tier scores at or below the median of the tier below ...
constexpr double kMaxAtOrBelowMedianBelow = 0.05;
// ... and at most this share above the 10th percentile of the tier above.
constexpr double kMaxAboveP10Above = 0.10;

// One of these is kept per file. Score and twice are set only once all the checks in CheckLevel
// have passed, and canonical only after that, so a failed file keeps the defaults.
struct Checked {
  std::string problem;  // empty when the file passed
  Grid canonical{};     // of the solution grid
  double score = 0;
  bool twice = false;   // needs its hardest level twice
};

// What the set-wide conditions look at, per tier in kFolders order.
struct TierFacts {
  std::vector<double> scores;
  int twice = 0;
};

std::string Percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", 100 * share);
  return text;
}

// Judges the tiers as groups and returns one message for each broken condition, or an empty list.
// It takes plain numbers rather than files, so the limits can be tested with made-up scores.
std::vector<std::string> SetProblems(const std::vector<TierFacts>& tiers) {
  std::vector<std::string> problems;
  std::vector<std::vector<double>> scores;
  for (const TierFacts& t : tiers) scores.push_back(t.scores);
  std::vector<levelgen::TierOverlap> overlaps = levelgen::TierOverlaps(scores);
  for (size_t i = 0; i < tiers.size(); ++i) {
    const Folder& folder = kFolders[i];
    size_t n = tiers[i].scores.size();
    int twice = tiers[i].twice;
    if (folder.twice == Twice::Every && twice != static_cast<int>(n)) {
      problems.push_back(std::string(folder.name) + ": " + std::to_string(n - twice) +
                         " levels need their hardest level only once");
    }
    // Most means more than half, compared in whole numbers: of 100 levels, 50 give 100 <= 100 and
    // fail, while 51 pass.
    if (folder.twice == Twice::Most && 2 * twice <= static_cast<int>(n)) {
      problems.push_back(std::string(folder.name) + ": only " + std::to_string(twice) + " of " + std::to_string(n) +
                         " levels need their hardest level twice");
    }
    // The message reads the row below, so the first tier, which has none, must come back from
    // TierOverlaps with a share within the limit. The same goes for the last tier and the row
    // above in the next test.
    if (overlaps[i].atOrBelowMedianBelow > kMaxAtOrBelowMedianBelow) {
      problems.push_back(std::string(folder.name) + ": " + Percent(overlaps[i].atOrBelowMedianBelow) +
                         " score at or below the median of " + kFolders[i - 1].name);
    }
    if (overlaps[i].aboveP10Above > kMaxAboveP10Above) {
      problems.push_back(std::string(folder.name) + ": " + Percent(overlaps[i].aboveP10Above) +
                         " score above the 10th percentile of " + kFolders[i + 1].name);
    }
  }
  return problems;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// text, which the parser then rejects.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads a level through the JSON parser's event interface, holding it to the board record's exact
// shape as it streams: {"blocks":[81 x {"num":int,"canEdit":bool,"andNum":int,"hintNum":[9 x false]}]}
// with the keys in that order. No document tree is built, which keeps 3200 files quick to check.
class LevelReader {
 public:
  // Filled block by block as the text streams in, so they hold a whole board only once Complete
  // returns true.
  Board puzzle{}, answer{};
  std::string error;

  // The parser stops as soon as one of these callbacks returns false, so reading ends at the first
  // departure from the record.
  bool null() { return Fail("unexpected null"); }
  bool boolean(bool value) {
    if (depth_ == 3 && field_ == 1) {
      canEdit_ = value;
      return true;
    }
    if (depth_ == 4) {
      // Values are counted here and compared with nine when the array closes, so too few and too
      // many are caught by the same test.
      ++notes_;
      return !value || Fail("a note is set");
    }
    return Fail("unexpected true/false");
  }
  // The parser sends integers without a minus sign to number_unsigned, so only signed ones arrive
  // here.
  bool number_integer(nlohmann::json::number_integer_t) { return Fail("negative number"); }
  bool number_unsigned(nlohmann::json::number_unsigned_t value) {
    if (depth_ != 3 || (field_ != 0 && field_ != 2)) return Fail("unexpected number");
    // Tested before the cast to int, so a huge number cannot wrap into range. Zero has to pass
    // because an open cell's num is 0; end_object refuses it for andNum.
    if (value > 9) return Fail("digit out of 0..9");
    (field_ == 0 ? num_ : andNum_) = static_cast<int>(value);
    return true;
  }
  bool number_float(nlohmann::json::number_float_t, const std::string&) { return Fail("unexpected float"); }
  bool string(std::string&) { return Fail("unexpected string"); }
  bool binary(nlohmann::json::binary_t&) { return Fail("unexpected binary"); }
  bool start_object(std::size_t) {
    if (depth_ == 0 && !started_) {
      started_ = true;
      depth_ = 1;
      return true;
    }
    if (depth_ == 2) {
      // block_ starts at -1, so the first block gets index 0 and the 81st index 80. One more is
      // refused here, before end_object could write past the boards.
      if (++block_ >= 81) return Fail("more than 81 blocks");
      depth_ = 3;
      field_ = -1;
      return true;
    }
    return Fail("unexpected object");
  }
  bool key(std::string& name) {
    static const char* const kKeys[] = {"num", "canEdit", "andNum", "hintNum"};
    // sawBlocks_ is set when the array opens, so a second key at the top fails whatever its name,
    // even another "blocks".
    if (depth_ == 1) return (name == "blocks" && !sawBlocks_) || Fail("key \"" + name + "\" at the top");
    // Only the key right after the last one is accepted, so a skipped, repeated or misplaced key
    // fails, and field_ < 3 keeps the index inside kKeys.
    if (depth_ == 3 && field_ < 3 && name == kKeys[field_ + 1]) {
      ++field_;
      return true;
    }
    return Fail("keys are not num, canEdit, andNum, hintNum in that order");
  }
  bool end_object() {
    if (depth_ == 3) {
      // Field 3 means all four keys came in turn, so the values tested below belong to this block
      // and are not left from the one before.
      if (field_ != 3) return Fail("block lacks keys");
      bool given = !canEdit_;
      if (andNum_ < 1) return Fail("andNum out of 1..9");
      if (given && num_ != andNum_) return Fail("given differs from its solution digit");
      if (!given && num_ != 0) return Fail("open cell holds a digit");
      puzzle[block_] = given ? num_ : 0;
      answer[block_] = andNum_;
      depth_ = 2;
      return true;
    }
    if (depth_ == 1 && sawBlocks_) {
      depth_ = 0;
      return true;
    }
    return Fail("object ends early");
  }
  bool start_array(std::size_t) {
    if (depth_ == 1 && !sawBlocks_) {
      sawBlocks_ = true;
      depth_ = 2;
      return true;
    }
    if (depth_ == 3 && field_ == 3) {
      notes_ = 0;
      depth_ = 4;
      return true;
    }
    return Fail("unexpected array");
  }
  // The depth drops before the count is tested, which shapes the message: a wrong number of notes
  // still names its block, a wrong number of blocks does not.
  bool end_array() {
    if (depth_ == 4) {
      depth_ = 3;
      return notes_ == 9 || Fail("hintNum does not hold nine values");
    }
    if (depth_ == 2) {
      depth_ = 1;
      return block_ == 80 || Fail(std::to_string(block_ + 1) + " blocks");
    }
    return Fail("unexpected array end");
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    return Fail("does not parse at byte " + std::to_string(position));
  }

  // The error has to be tested too: with text after the closing brace the object has ended and the
  // depth is back at 0, yet parse_error has left a complaint.
  bool Complete() const { return error.empty() && started_ && depth_ == 0; }

 private:
  // Keeps only the first complaint, and returns false so that callers can write it after || as
  // their result.
  bool Fail(const std::string& why) {
    if (error.empty()) error = block_ >= 0 && depth_ >= 3 ? "block " + std::to_string(block_) + ": " + why : why;
    return false;
  }

  int depth_ = 0;  // 1 top object, 2 blocks array, 3 a block, 4 its notes
  bool started_ = false, sawBlocks_ = false;
  int block_ = -1, field_ = -1, notes_ = 0;
  int num_ = 0, andNum_ = 0;
  bool canEdit_ = true;
};

// Returns the first thing wrong with one level file, or "".
std::string CheckLevel(const Folder& folder, const fs::path& path, Grid& solution, Checked& facts) {
  if (!fs::is_regular_file(path)) return "missing";
  LevelReader reader;
  // The returned flag is not needed, since Complete covers both a syntax error and a wrong shape.
  nlohmann::json::sax_parse(ReadFile(path), &reader);
  if (!reader.Complete()) return reader.error.empty() ? "incomplete" : reader.error;
  const Board& puzzle = reader.puzzle;
  const Board& answer = reader.answer;

  for (int u = 0; u < 27; ++u) {
    std::vector<bool> seen(10, false);
    for (int k = 0; k < 9; ++k) {
      // Units 0 to 8 are rows, 9 to 17 columns and 18 to 26 boxes. For u = 22 and k = 5 the box
      // formula gives 27 + 3 + 9 + 2 = 41, which is row 4, column 5.
      int cell = u < 9 ? u * 9 + k : u < 18 ? k * 9 + (u - 9) : ((u - 18) / 3) * 27 + ((u - 18) % 3) * 3 + (k / 3) * 9 + k % 3;
      if (seen[answer[cell]]) return "solution grid repeats a digit in unit " + std::to_string(u);
      seen[answer[cell]] = true;
    }
  }

  int givens = 0;
  for (int i = 0; i < 81; ++i) {
    givens += puzzle[i] != 0;
    // Cell 80 - i is cell i after a half turn: cell 10 in row 1, column 1 pairs with cell 70 in
    // row 7, column 7.
    if ((puzzle[i] != 0) != (puzzle[80 - i] != 0)) return "givens not symmetric at cell " + std::to_string(i);
  }
  if (givens < folder.minGivens || givens > folder.maxGivens) return std::to_string(givens) + " givens";

  Board found{};
  // The count stops at 2, so "2 solutions" in a report means at least two.
  int solutions = CountSolutionsByDancingLinks(puzzle, 2, &found);
  if (solutions != 1) return std::to_string(solutions) + " solutions";
  if (found != answer) return "andNum is not the puzzle's solution";

  Grid grid{};
  for (int i = 0; i < 81; ++i) {
    grid[i] = static_cast<uint8_t>(puzzle[i]);
    solution[i] = static_cast<uint8_t>(answer[i]);
  }
  levelgen::Grade grade = levelgen::GradePuzzle(grid);
  if (!grade.solved) return "the grader cannot solve it";
  if (grade.hardestLevel < folder.minLevel || grade.hardestLevel > folder.maxLevel) {
    return "hardest step is level " + std::to_string(grade.hardestLevel);
  }
  facts.score = levelgen::Score(grade);
  // The second question to the grader is skipped for tiers that set no such condition, so twice
  // stays false for them.
  facts.twice = folder.twice != Twice::Any && levelgen::NeedsLevelTwice(grid, grade.hardestLevel);
  return "";
}

struct Malformed {
  const char* what;
  std::function<void(std::string&)> edit;
  const char* error;  // part of the reader's complaint
};

// The text must contain `from`: otherwise find returns npos and replace throws.
void ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
}

TEST(LevelSet, ReaderRejectsWhatIsNotTheBoardRecord) {
  Grid solution = levelgen::ParseGrid(
      "534678912672195348198342567859761423426853791713924856961537284287419635345286179");
  Grid puzzle = solution;
  puzzle[1] = 0;
  const std::string valid = levelgen::LevelJson(puzzle, solution);
  // Each edit breaks one rule of a valid record. The 80-block case cuts from the last ",{" but
  // spares the final two characters, "]}", so the text stays well-formed JSON and only the count
  // is wrong.
  const Malformed cases[] = {
      {"keys out of order", [](std::string& t) { ReplaceFirst(t, "\"num\":5,\"canEdit\":false", "\"canEdit\":false,\"num\":5"); },
       "in that order"},
      {"a key missing", [](std::string& t) { ReplaceFirst(t, "\"andNum\":5,", ""); }, "in that order"},
      {"80 blocks", [](std::string& t) { t.erase(t.rfind(",{"), t.size() - t.rfind(",{") - 2); }, "80 blocks"},
      {"a note set", [](std::string& t) { ReplaceFirst(t, "[false,", "[true,"); }, "note"},
      {"eight notes", [](std::string& t) { ReplaceFirst(t, "[false,", "["); }, "nine"},
      {"given not its solution", [](std::string& t) { ReplaceFirst(t, "\"num\":5", "\"num\":6"); }, "differs"},
      {"open cell with a digit", [](std::string& t) { ReplaceFirst(t, "\"num\":0", "\"num\":3"); }, "holds a digit"},
      {"digit as text", [](std::string& t) { ReplaceFirst(t, "\"andNum\":5", "\"andNum\":\"5\""); }, "string"},
      {"trailing text", [](std::string& t) { t += "x"; }, "does not parse"},
      {"extra top key", [](std::string& t) { t.insert(t.size() - 1, ",\"more\":1"); }, "at the top"},
  };
  // The unedited text has to pass first, or the rejections below would prove nothing about the
  // edits.
  LevelReader ok;
  nlohmann::json::sax_parse(valid, &ok);
  ASSERT_TRUE(ok.Complete()) << ok.error;
  EXPECT_EQ(ok.puzzle[1], 0);
  EXPECT_EQ(ok.answer[1], 3);
  EXPECT_EQ(ok.puzzle[80], 9);
  for (const Malformed& c : cases) {
    std::string text = valid;
    c.edit(text);
    LevelReader reader;
    nlohmann::json::sax_parse(text, &reader);
    EXPECT_FALSE(reader.Complete()) << c.what;
    EXPECT_NE(reader.error.find(c.error), std::string::npos) << c.what << ": " << reader.error;
  }
}

TEST(LevelSet, EveryLevelIsWellFormedUniqueGradedAndDistinct) {
  const fs::path root = fs::path(SUDOKU_ASSETS) / "levels";
  struct Job {
    const Folder* folder;
    fs::path path;
  };
  std::vector<Job> jobs;
  for (const Folder& folder : kFolders) {
    for (int i = 0; i < kLevelsPerFolder; ++i) {
      jobs.push_back({&folder, root / folder.name / ("Level_" + std::to_string(i) + ".json")});
    }
    int files = 0;
    // Files missing from the numbered run are reported by CheckLevel, so this count is what
    // reveals extra ones.
    for (const auto& entry : fs::directory_iterator(root / folder.name)) files += entry.is_regular_file();
    EXPECT_EQ(files, kLevelsPerFolder) << folder.name << " holds files beyond Level_0..Level_799";
  }

  // Sized before the threads start, so each worker writes to its own elements without a lock and
  // nothing moves.
  std::vector<Checked> results(jobs.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      // fetch_add hands out each index once, and a worker stops when it draws one past the end.
      for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
        Grid solution{};
        results[i].problem = CheckLevel(*jobs[i].folder, jobs[i].path, solution, results[i]);
        if (results[i].problem.empty()) results[i].canonical = levelgen::CanonicalForm(solution);
      }
    });
  }
  for (auto& w : workers) w.join();

  int failures = 0;
  // Filled after the join and in job order, so which of two duplicates is blamed does not depend
  // on thread timing.
  std::map<Grid, size_t> firstWith;
  for (size_t i = 0; i < jobs.size(); ++i) {
    std::string problem = results[i].problem;
    if (problem.empty()) {
      auto [it, fresh] = firstWith.emplace(results[i].canonical, i);
      if (!fresh) problem = "same solution grid, up to symmetry, as " + jobs[it->second].path.string();
    }
    // Only the first 20 failures are printed, but the count runs on for the total check below.
    if (!problem.empty() && ++failures <= 20) ADD_FAILURE() << jobs[i].path.string() << ": " << problem;
  }
  EXPECT_EQ(failures, 0);

  std::vector<TierFacts> tiers(std::size(kFolders));
  for (size_t i = 0; i < jobs.size(); ++i) {
    // Each job points into kFolders, so the pointer difference is the tier's index. Failed files
    // add their default score of 0, so they can cause set-wide complaints as well.
    TierFacts& tier = tiers[jobs[i].folder - kFolders];
    tier.scores.push_back(results[i].score);
    tier.twice += results[i].twice;
  }
  for (const std::string& problem : SetProblems(tiers)) ADD_FAILURE() << problem;
}

// Scores from..from+99, one apart, `twice` of them needing their hardest level twice.
TierFacts Spread(double from, int twice = 0) {
  TierFacts t;
  for (int i = 0; i < 100; ++i) t.scores.push_back(from + i);
  t.twice = twice;
  return t;
}

TEST(LevelSet, SetConditionsFailOnTiersThatOverlapOrRepeatTooLittle) {
  // Hard's median is 449.5 and Expert's 10th percentile 609.9.
  const std::vector<TierFacts> sound = {Spread(0), Spread(200), Spread(400, 51), Spread(600, 100)};
  EXPECT_EQ(SetProblems(sound), std::vector<std::string>{});

  struct Broken {
    const char* what;
    std::function<void(std::vector<TierFacts>&)> edit;
    std::string problem;
  };
  // Each edit must trip one condition and leave the rest alone. Setting Expert's six lowest scores
  // to 449 puts 6% under Hard's median of 449.5, yet Expert's 10th percentile, which lies between
  // its tenth and eleventh scores, stays at 609.9.
  const Broken cases[] = {
      {"an Expert level that needs its technique once", [](auto& t) { t[3].twice = 99; },
       "Expert: 1 levels need their hardest level only once"},
      {"half of Hard needs it twice", [](auto& t) { t[2].twice = 50; },
       "Hard: only 50 of 100 levels need their hardest level twice"},
      {"Expert reaching down to Hard's median",
       [](auto& t) { std::fill(t[3].scores.begin(), t[3].scores.begin() + 6, 449.0); },
       "Expert: 6.0% score at or below the median of Hard"},
      {"Hard reaching up past Expert's 10th percentile",
       [](auto& t) { std::fill(t[2].scores.end() - 11, t[2].scores.end(), 650.0); },
       "Hard: 11.0% score above the 10th percentile of Expert"},
      {"Easy reaching into Medium", [](auto& t) { std::fill(t[0].scores.end() - 20, t[0].scores.end(), 250.0); },
       "Easy: 20.0% score above the 10th percentile of Medium"},
  };
  for (const Broken& c : cases) {
    std::vector<TierFacts> tiers = sound;
    c.edit(tiers);
    EXPECT_EQ(SetProblems(tiers), std::vector<std::string>{c.problem}) << c.what;
  }
  // The limits themselves pass: 5% at or below the median below, 10% above the percentile above.
  std::vector<TierFacts> edge = sound;
  // Five scores equal to the median count as "at or below", giving exactly 5%, and the limits are
  // broken only by a larger share.
  std::fill(edge[3].scores.begin(), edge[3].scores.begin() + 5, 449.5);
  std::fill(edge[2].scores.end() - 10, edge[2].scores.end(), 650.0);
  EXPECT_EQ(SetProblems(edge), std::vector<std::string>{});
}

}  // namespace
