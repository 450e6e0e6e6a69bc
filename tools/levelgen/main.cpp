// levelgen: generates the graded level set of the game.
//
//   levelgen [--seed N] [--count N] [--threads N] [--out DIR] [--report]
//   levelgen --grade DIR

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Generator.h"
#include "LevelFile.h"
#include "TierStats.h"

namespace {

using namespace levelgen;

// Rounds to the nearest second, so 59.6 gives 1:00. Minutes are not split into hours: 3700 seconds
// print as 61:40.
std::string Clock(double seconds) {
  int s = static_cast<int>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
  return text;
}

// Draws progress on stderr, which keeps stdout for the report alone. On a terminal each call
// redraws the same line; otherwise each printed call ends its own line.
class ProgressBar {
 public:
  ProgressBar() : tty_(isatty(STDERR_FILENO)) {}

  void Show(const Progress& p) {
    bool done = p.accepted >= p.wanted;
    // Without a terminal, one line every few seconds keeps a log readable.
    if (!tty_ && !done && p.seconds - lastLine_ < 5) return;
    // Back to 0 once a tier is done, so that the five-second wait does not carry its last time
    // over into a tier whose clock starts again.
    lastLine_ = done ? 0 : p.seconds;
    constexpr int kWidth = 30;
    // Integer division rounds down: 399 of 800 fills 14 of the 30 cells, 400 fills 15. The resize
    // below pads the rest with dots and would also cut a bar that ran past the full width.
    int filled = p.wanted > 0 ? p.accepted * kWidth / p.wanted : kWidth;
    std::string bar(filled, '#');
    bar.resize(kWidth, '.');
    double rate = p.seconds > 0 ? p.accepted / p.seconds : 0;
    double tries = p.seconds > 0 ? p.attempts / p.seconds : 0;
    // Extrapolates from the average rate so far: 200 of 800 levels in 10 seconds is 20 per second,
    // so the other 600 show as 0:30 left. Before the first accepted level there is no rate to
    // divide by.
    std::string left = rate > 0 ? Clock((p.wanted - p.accepted) / rate) + " left" : "--:-- left";
    if (done) left = Clock(p.seconds) + " total";
    // The carriage return goes back over the previous text and the escape sequence erases what a
    // longer line left behind. A finished bar ends in a newline instead, so the next one starts
    // below it.
    std::fprintf(stderr, "%s%-6s [%s] %4d/%d  %7.1f levels/s  %8.0f tries/s  %s%s", tty_ ? "\r" : "",
                 kTiers[p.difficulty].name, bar.c_str(), p.accepted, p.wanted, rate, tries, left.c_str(),
                 tty_ && !done ? "\x1b[K" : "\n");
    std::fflush(stderr);
  }

 private:
  bool tty_;
  double lastLine_ = 0;
};

// Prints one row per technique used: the levels that needed it, its steps over all of them, and
// the levels where it was the last of the ladder. A level with any steps counts once in the
// hardest column, so that column adds up to the number of such levels.
void PrintTechniques(const std::vector<Level>& levels) {
  std::printf("  %-16s %6s %8s %8s\n", "technique", "levels", "steps", "hardest");
  for (int t = 0; t < kTechniqueCount; ++t) {
    int used = 0, steps = 0, hardest = 0;
    for (const Level& level : levels) {
      int n = level.grade.steps[t];
      used += n > 0;
      steps += n;
      // The technique is the level's hardest when no later one of the ladder was needed.
      bool later = false;
      for (int u = t + 1; u < kTechniqueCount; ++u) later = later || level.grade.steps[u] > 0;
      hardest += n > 0 && !later;
    }
    if (used) std::printf("  %-16s %6d %8d %8d\n", TechniqueName(static_cast<Technique>(t)), used, steps, hardest);
  }
}

std::string Percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", 100 * share);
  return text;
}

// An empty tier gives 0.0% instead of dividing by zero.
std::string Share(int n, size_t of) { return Percent(of ? n / static_cast<double>(of) : 0.0); }

// The tiers side by side: score percentiles, how often the hardest level is needed, and how far
// each tier's scores reach into its neighbours'.
void PrintTierTable(const std::array<std::vector<Level>, kDifficultyCount>& set) {
  std::vector<std::vector<double>> scores(kDifficultyCount);
  for (int d = 0; d < kDifficultyCount; ++d) {
    for (const Level& level : set[d]) scores[d].push_back(Score(level.grade));
  }
  std::vector<TierOverlap> overlaps = TierOverlaps(scores);
  std::printf("difficulty score: the sum of the step weights along the solve path\n");
  std::printf("  %-8s %6s %6s %6s %6s %6s\n", "", "min", "p10", "median", "p90", "max");
  for (int d = 0; d < kDifficultyCount; ++d) {
    const auto& s = scores[d];
    std::printf("  %-8s %6.1f %6.1f %6.1f %6.1f %6.1f\n", kTiers[d].name, Percentile(s, 0), Percentile(s, 0.1),
                Percentile(s, 0.5), Percentile(s, 0.9), Percentile(s, 1));
  }
  std::printf("steps on the level of the hardest step (Easy: singles only)\n");
  std::printf("  %-8s %8s %8s %8s %14s %14s\n", "", "once", "twice", "3+", "twice or more", "needed twice");
  // Starts at 1 because the easiest tier has no row in this table, as its heading says.
  for (int d = 1; d < kDifficultyCount; ++d) {
    int counts[3] = {}, needed = 0;
    for (const Level& level : set[d]) {
      // The count is capped at 3 and shifted to an index: 1 step goes to slot 0, 2 steps to slot
      // 1, 5 steps to slot 2.
      ++counts[std::min(StepsAtLevel(level.grade, level.grade.hardestLevel), 3) - 1];
      // Judged from the puzzle and not from the recorded steps, so this column can differ from
      // "twice or more", which follows the one solve path that was graded.
      needed += NeedsLevelTwice(level.puzzle, level.grade.hardestLevel);
    }
    size_t n = set[d].size();
    std::printf("  %-8s %8d %8d %8d %14s %14s\n", kTiers[d].name, counts[0], counts[1], counts[2],
                Share(counts[1] + counts[2], n).c_str(), Share(needed, n).c_str());
  }
  std::printf("overlap with the neighbouring tiers\n");
  std::printf("  %-8s %28s %24s\n", "", "at or below median below", "above p10 above");
  for (int d = 0; d < kDifficultyCount; ++d) {
    // The end tiers lack a neighbour on one side and their field there keeps its default 0; a dash
    // keeps that from reading as a measured overlap.
    std::string below = d > 0 ? Percent(overlaps[d].atOrBelowMedianBelow) : "-";
    std::string above = d + 1 < kDifficultyCount ? Percent(overlaps[d].aboveP10Above) : "-";
    std::printf("  %-8s %28s %24s\n", kTiers[d].name, below.c_str(), above.c_str());
  }
  std::printf("\n");
}

void PrintReport(const std::array<std::vector<Level>, kDifficultyCount>& set) {
  for (int d = 0; d < kDifficultyCount; ++d) {
    const auto& levels = set[d];
    std::printf("%s: %zu levels\n  givens\n", kTiers[d].name, levels.size());
    // One slot for each possible number of givens, 0 to 81.
    int histogram[82] = {};
    for (const Level& level : levels) ++histogram[CountGivens(level.puzzle)];
    // Starting at 1 keeps the bar scaling below from dividing by zero when the tier has no levels.
    int most = 1;
    for (int n : histogram) most = std::max(most, n);
    for (int g = kTiers[d].minGivens; g <= kTiers[d].maxGivens; ++g) {
      // Bars are scaled to the fullest slot, which gets 40 marks: with 200 there, a row of 50
      // levels gets 10.
      std::printf("    %2d %5d %s\n", g, histogram[g], std::string(histogram[g] * 40 / most, '#').c_str());
    }
    PrintTechniques(levels);
    std::printf("\n");
  }
  PrintTierTable(set);
}

// Exits with 2, which tells a bad command line from the 1 that main returns when reading or
// writing levels fails.
[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: levelgen [--seed N] [--count N] [--threads N] [--out DIR] [--report]\n"
               "       levelgen --grade DIR\n"
               "  --seed N     master seed (default 1); the same seed gives the same levels\n"
               "  --count N    levels per difficulty (default 800)\n"
               "  --threads N  worker threads (default: one per core)\n"
               "  --out DIR    levels folder (default %s)\n"
               "  --report     print the givens histogram and technique mix per difficulty, then the\n"
               "               score percentiles, hardest-step counts and overlaps of the tiers\n"
               "  --grade DIR  generate nothing: print that report for the level files in DIR\n",
               LEVELGEN_DEFAULT_OUT);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  LevelSetOptions options;
  std::string out = LEVELGEN_DEFAULT_OUT;
  bool report = false;
  std::string grade;
  for (int i = 1; i < argc; ++i) {
    // Takes the option's operand and moves i onto it, so the loop's own increment then lands on
    // the next option. It must be called exactly once per option that has an operand.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (!std::strcmp(argv[i], "--seed")) {
      options.seed = std::strtoull(value(), nullptr, 10);
    } else if (!std::strcmp(argv[i], "--count")) {
      options.perDifficulty = std::atoi(value());
    } else if (!std::strcmp(argv[i], "--threads")) {
      options.threads = std::atoi(value());
    } else if (!std::strcmp(argv[i], "--out")) {
      out = value();
    } else if (!std::strcmp(argv[i], "--report")) {
      report = true;
    } else if (!std::strcmp(argv[i], "--grade")) {
      grade = value();
    } else {
      Usage();
    }
  }
  // Text that is not a number reads as 0 through atoi, so a mistyped count is turned down here.
  if (options.perDifficulty < 1 || options.threads < 0) Usage();

  // Grading wins over generating: the other options are parsed and checked, but have no effect on
  // this path.
  if (!grade.empty()) {
    std::array<std::vector<Level>, kDifficultyCount> set;
    std::string error;
    if (!ReadLevelSet(grade, set, error)) {
      std::fprintf(stderr, "levelgen: %s\n", error.c_str());
      return 1;
    }
    PrintReport(set);
    return 0;
  }

  auto start = std::chrono::steady_clock::now();
  ProgressBar bar;
  auto set = GenerateLevelSet(options, [&](const Progress& p) { bar.Show(p); });
  std::string error;
  if (!WriteLevelSet(out, set, error)) {
    std::fprintf(stderr, "levelgen: %s\n", error.c_str());
    return 1;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "wrote %d levels to %s in %.1f s (seed %llu)\n", options.perDifficulty * kDifficultyCount,
               out.c_str(), seconds, static_cast<unsigned long long>(options.seed));
  // Reports from the levels in memory, and only after all files are written, so a failed write
  // prints no report.
  if (report) PrintReport(set);
  return 0;
}
