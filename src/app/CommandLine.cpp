/*
 * Turns the argument array into an AppOptions in two stages. One left-to-right loop matches each
 * option and checks its own value; the checks on combinations wait until the loop is over, so the
 * order of options on the line does not matter to them. The small parsers report success as a bool
 * and hand the value back through a reference. The first problem ends the parse with false and one
 * message in `error`, leaving the options partly filled, so they are meaningful only after true.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "logic/PuzzleLine.h"
#include "platform/PuzzlePrinter.h"

namespace {

// Limits each side on its own, so 8192x8192 still passes. The error texts and the usage text spell
// out the limits as plain words, so a changed constant needs those changed too.
constexpr int kMaxOutputSide = 8192;
constexpr double kMaxAfterSeconds = 3600;
// A print run takes at most two pages of six.
constexpr int kMaxPrinted = 12;

// The position is the difficulty number that ModeOf returns and that launch.mode and
// print.difficulty store, so the order matters: "hard" is 2.
const char* const kModes[] = {"easy", "medium", "hard", "expert"};

// Only ASCII letters change; other bytes, such as those of UTF-8 text, pass through whatever the
// locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// "easy".."expert" in any case; -1 for anything else.
int ModeOf(std::string_view s) {
    std::string m = Lower(s);
    for (int k = 0; k < 4; ++k)
        if (m == kModes[k]) return k;
    return -1;
}

// The whole text must be a number: "12x" stops at the x, short of the end, and fails. Empty text,
// a leading space or plus sign and an overflowing number fail as well. A minus sign is accepted,
// so callers check the range themselves, and `out` may already be written when the result is
// false.
bool ParseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size();
}

// from_chars also reads "inf" and "nan", which the tests after it turn away. Both ends of the
// range are allowed, and "1e3" counts as 1000.
bool ParseSeconds(std::string_view s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size() && std::isfinite(out) && out >= 0 && out <= kMaxAfterSeconds;
}

// Splits at the first lower-case x: "540x960" gives 540 and 960. "1x2x3" leaves "2x3" for the
// height, which ParseInt refuses, as it does the empty width of "x960".
bool ParseSize(std::string_view s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string_view::npos) return false;
    return ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && w > 0 && h > 0 && w <= kMaxOutputSide &&
           h <= kMaxOutputSide;
}

}  // namespace

const char* UsageText() {
    return "Usage: sudoku [OPTIONS]\n"
           "\n"
           "  --help                 show this text and exit\n"
           "  --data-dir DIR         keep saved data and the log in DIR\n"
           "  --assets DIR           read the game's files from DIR\n"
           "  --server URL           game server base address\n"
           "  --remote-config URL    remote configuration address\n"
           "  --store-url URL        the game's store page\n"
           "  --analytics-url URL    also post analytics events to this address\n"
           "  --release-feed URL     the release feed the update check reads\n"
           "  --lang en|ru           play in this language (this run only)\n"
           "  --mode MODE            start a game at once: easy, medium, hard or expert\n"
           "  --level N              with --mode: the level to start (from 0); with --print: the first\n"
           "  --puzzle LINE          a puzzle of your own: 81 cells, digits and 0 or . for empty, maybe\n"
           "                         followed by its solution or a game's progress (see README)\n"
           "  --print-startup        print the times from start to the first frame and to the home screen\n"
           "  --clock YYYY-MM-DDTHH:MM:SS  start the game's clock at this local time\n"
           "  --verbose              every log line on the terminal too, not only warnings and errors\n"
           "\n"
           "Without a window (no display needed), in simulated time:\n"
           "  --screenshot FILE      save a PNG of the screen after --after seconds, then exit\n"
           "  --after SECONDS        simulated time before the screenshot (default 0)\n"
           "  --size WxH             picture size (default 540x960; also the window's first size)\n"
           "  --script FILE          replay an input script, then exit (see README)\n"
           "  --loading-screen       start on the loading screen, as the window does (online\n"
           "                         check, services, language); otherwise on the home screen, offline\n"
           "\n"
           "Printing, without a window:\n"
           "  --print MODE N FILE    write N (1 to 12) levels of MODE (easy, medium, hard, expert) as a\n"
           "                         PDF to FILE: levels 0 to N-1, or from --level on\n"
           "  --per-page K           with --print: 1, 2, 4 or 6 boards a page (default: N on one page,\n"
           "                         six a page beyond six)\n";
}

bool ParseCommandLine(int argc, const char* const* argv, AppOptions& o, std::string& error) {
    using OptionPrint = AppOptions::Print;
    // Zero means the option was not given. The number waits here because --per-page may come
    // before --print, when there is no Print to put it in.
    int perPage = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Captures `i` by reference, so taking a value also moves the loop past it. The next
        // argument is taken whatever it looks like, even when it starts with dashes; an empty one
        // gets the same message as a missing one.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            if (out.empty()) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a mistake elsewhere on the line still makes the
            // result false.
            o.help = true;
        } else if (arg == "--print-startup") {
            o.printStartup = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--loading-screen") {
            o.loadingScreen = true;
        } else if (arg == "--analytics-url") {
            if (!value(o.analyticsUrl)) return false;
        } else if (arg == "--release-feed") {
            if (!value(o.releaseFeed)) return false;
        } else if (arg == "--lang") {
            if (!value(v)) return false;
            std::string code = Lower(v);
            if (code != "en" && code != "ru") {
                error = "--lang takes en or ru, got '" + v + "'";
                return false;
            }
            o.launch.lang = code;
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (arg == "--assets") {
            if (!value(o.assetsDir)) return false;
        } else if (arg == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (arg == "--script") {
            if (!value(o.script)) return false;
        } else if (arg == "--server") {
            if (!value(o.server)) return false;
        } else if (arg == "--remote-config") {
            if (!value(o.remoteConfig)) return false;
        } else if (arg == "--store-url") {
            if (!value(o.storeUrl)) return false;
        } else if (arg == "--after") {
            double s = 0;
            if (!value(v)) return false;
            if (!ParseSeconds(v, s)) {
                error = "--after takes seconds from 0 to 3600, got '" + v + "'";
                return false;
            }
            o.after = s;
        } else if (arg == "--size") {
            int w = 0, h = 0;
            if (!value(v)) return false;
            if (!ParseSize(v, w, h)) {
                error = "--size takes WIDTHxHEIGHT in pixels (1 to 8192 each), got '" + v + "'";
                return false;
            }
            o.width = w;
            o.height = h;
        } else if (arg == "--mode") {
            if (!value(v)) return false;
            int found = ModeOf(v);
            if (found < 0) {
                error = "--mode takes easy, medium, hard or expert, got '" + v + "'";
                return false;
            }
            o.launch.mode = found;
        } else if (arg == "--clock") {
            if (!value(v)) return false;
            std::string text = v;
            // The date fills positions 0 to 9, so the T sits at 10; the size test keeps that index
            // in range. Only the copy is changed, and the error quotes what was typed.
            if (text.size() > 10 && text[10] == 'T') text[10] = ' ';
            o.clock = engine::DateTime::ParseText(text);
            if (!o.clock) {
                error = "--clock takes a local time as YYYY-MM-DDTHH:MM:SS, got '" + v + "'";
                return false;
            }
        } else if (arg == "--level") {
            int n = 0;
            if (!value(v)) return false;
            if (!ParseInt(v, n) || n < 0) {
                error = "--level takes a level number from 0, got '" + v + "'";
                return false;
            }
            o.launch.level = n;
        } else if (arg == "--puzzle") {
            // Does not go through `value`, so an empty argument reaches ReadPuzzleLine and gets
            // its explanation from there.
            if (i + 1 >= argc) {
                error = "--puzzle needs a value";
                return false;
            }
            logic::LineError why;
            o.launch.puzzle = logic::ReadPuzzleLine(argv[++i], &why);
            if (!o.launch.puzzle) {
                error = "--puzzle: " + logic::DescribeLineError(why);
                return false;
            }
        } else if (arg == "--print") {
            // Three arguments must follow: with --print at 1, the file is at 4 and argc must be at
            // least 5.
            if (i + 3 >= argc) {
                error = "--print takes MODE N FILE";
                return false;
            }
            OptionPrint print;
            // The declarations run left to right, so the mode takes the first argument and the
            // count the second.
            std::string_view mode = argv[++i], count = argv[++i];
            print.file = argv[++i];
            print.difficulty = ModeOf(mode);
            if (print.difficulty < 0) {
                error = "--print takes easy, medium, hard or expert, got '" + std::string(mode) + "'";
                return false;
            }
            if (!ParseInt(count, print.count) || print.count < 1 || print.count > kMaxPrinted) {
                error = "--print prints 1 to 12 puzzles, got '" + std::string(count) + "'";
                return false;
            }
            if (print.file.empty()) {
                error = "--print needs a file to write";
                return false;
            }
            // Stored only once all three parts have passed; a repeated --print replaces the
            // earlier one whole.
            o.print = print;
        } else if (arg == "--per-page") {
            if (!value(v)) return false;
            if (!ParseInt(v, perPage) || !engine::IsBoardsPerPage(perPage)) {
                error = "--per-page takes 1, 2, 4 or 6, got '" + v + "'";
                return false;
            }
        } else {
            // Options match as whole arguments, so "--level=5" ends here, as does a bare word.
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    if (perPage && !o.print) {
        error = "--per-page applies to --print";
        return false;
    }
    if (o.print) {
        if (o.Offscreen() || o.launch.mode || o.launch.puzzle) {
            error = "--print writes the PDF and ends: it takes no --screenshot, --script, --mode or --puzzle";
            return false;
        }
        // With --print, --level means the first level to print: level 5 and count 3 start at 5. It
        // is then cleared from the launch options, or the last check below would refuse it for
        // lacking --mode.
        o.print->first = o.launch.level.value_or(0);
        o.print->perPage = perPage ? perPage : engine::BoardsPerPageFor(o.print->count);
        o.launch.level.reset();
    }
    // BuildHomeScene looks at the puzzle first, so a mode beside it would be silently ignored.
    if (o.launch.puzzle && o.launch.mode) {
        error = "--puzzle and --mode each start a game: give one of them";
        return false;
    }
    // Tests whether the option was given, not its value, so "--after 0" without a screenshot is
    // refused too.
    if (o.after && o.screenshot.empty()) {
        error = "--after applies to --screenshot";
        return false;
    }
    if (o.loadingScreen && !o.Offscreen()) {
        error = "--loading-screen applies to --screenshot and --script";
        return false;
    }
    // Must come after the print block, which has cleared its level by now. A level beside --puzzle
    // is refused here as well.
    if (o.launch.level && !o.launch.mode) {
        error = "--level needs --mode or --print";
        return false;
    }
    return true;
}

