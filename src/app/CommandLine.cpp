/*
 * Turns argv into AppOptions in one pass from left to right, then checks the rules that join two
 * options. The small parsers accept a value only if the whole string fits, and the pass stops at
 * the first problem with a message in error. Options read before that point stay set, so the
 * result is usable only after a true return. A repeated option overwrites its earlier value.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// The --size error message spells this limit out, so the two must change together; the same goes
// for the seconds limit below and the --after message.
constexpr int kMaxOutputSide = 8192;
constexpr double kMaxAfterSeconds = 3600;

// The position of a name is the mode number stored in launch.mode, so the order matters, and the
// lookup loop's bound of 4 must match the length.
const char* const kModes[] = {"easy", "medium", "hard", "expert"};

// from_chars stops quietly at the first character it cannot use, so the end pointer is compared
// too: "12px" is refused, as are an empty string and a number too large for int.
bool ParseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size();
}

// from_chars also reads "inf" and "nan", which isfinite turns away. Exponents pass: "1e3" gives
// 1000.
bool ParseSeconds(std::string_view s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size() && std::isfinite(out) && out >= 0 && out <= kMaxAfterSeconds;
}

// Splits at the first lowercase x, so "540x960" gives 540 and 960, while "540x960x2" fails because
// "960x2" is not a whole number. The outputs may already be written when it returns false.
bool ParseSize(std::string_view s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string_view::npos) return false;
    return ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && w > 0 && h > 0 && w <= kMaxOutputSide &&
           h <= kMaxOutputSide;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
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
           "  --mode MODE            start a game at once: easy, medium, hard or expert\n"
           "  --level N              with --mode: the level to start (from 0)\n"
           "  --print-startup        print the time from start to the first frame in the window\n"
           "  --clock YYYY-MM-DDTHH:MM:SS  start the game's clock at this local time\n"
           "\n"
           "Without a window (no display needed), in simulated time:\n"
           "  --screenshot FILE      save a PNG of the screen after --after seconds, then exit\n"
           "  --after SECONDS        simulated time before the screenshot (default 0)\n"
           "  --size WxH             picture size (default 540x960; also the window's first size)\n"
           "  --script FILE          replay an input script, then exit (see README)\n";
}

bool ParseCommandLine(int argc, const char* const* argv, AppOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Advances the loop's own index, so the value is not read again as an option. The next
        // argument is taken even if it starts with a dash. An empty value is refused because an
        // empty string in AppOptions means the option was not given.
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
            // Parsing goes on after this, so a later mistake still makes the whole command line
            // fail.
            o.help = true;
        } else if (arg == "--print-startup") {
            o.printStartup = true;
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
            // Width and height are set together; the start-up code tests only width before reading
            // both.
            o.width = w;
            o.height = h;
        } else if (arg == "--mode") {
            if (!value(v)) return false;
            std::string m = Lower(v);
            int found = -1;
            // "Hard" is lowered to "hard", matches index 2 and is stored as mode 2.
            for (int k = 0; k < 4; ++k)
                if (m == kModes[k]) found = k;
            if (found < 0) {
                error = "--mode takes easy, medium, hard or expert, got '" + v + "'";
                return false;
            }
            o.launch.mode = found;
        } else if (arg == "--clock") {
            if (!value(v)) return false;
            std::string text = v;
            // Index 10 is the character just after YYYY-MM-DD. Only the copy is changed, so the
            // error message can quote what was typed.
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
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    // Checked after the loop so that the two options may come in either order. The test is for
    // presence, not value, so even --after 0 needs --screenshot.
    if (o.after && o.screenshot.empty()) {
        error = "--after applies to --screenshot";
        return false;
    }
    // The home scene reads the level only when a mode is set, so a level alone would be silently
    // ignored.
    if (o.launch.level && !o.launch.mode) {
        error = "--level needs --mode";
        return false;
    }
    return true;
}

