/*
 * Turns the text of an input script into a list of steps without running them. ParseScript cuts
 * the text into lines and counts them; ParseScriptLine reads the verb, checks its values with the
 * small helpers and fills one step. No state is kept between calls: a failure travels back as
 * false with a message, and ParseScript puts the line number in front of it.
 */
#include "platform/sdl/Script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Longer waits are almost certainly typos, and would keep an off-screen run busy for minutes.
constexpr float kMaxSeconds = 3600;

// Only ASCII letters change, so the bytes of other UTF-8 characters pass through whatever the
// locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A carriage return is dropped at the end only, which lets scripts with CRLF line ends parse like
// any other.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits on blanks; a word starting with "#" ends the line.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        // Tested only where a word begins, so "a#1.png" stays one word while "5 6 # note" gives
        // two.
        if (i >= s.size() || s[i] == '#') break;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        words.push_back(s.substr(i, j - i));
        i = j;
    }
    return words;
}

// The whole word must be a number: "1.5s" stops at the "s" and fails. from_chars ignores the
// locale but accepts "inf" and "nan", hence the finite check. A failed call may still have written
// out, as "5x" leaves 5 there.
bool Number(std::string_view word, float& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc{} && ptr == end && std::isfinite(out);
}

std::string Units(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

bool Point(std::string_view xs, std::string_view ys, const Rect& canvas, Vec2& out, std::string& error) {
    if (!Number(xs, out.x) || !Number(ys, out.y)) {
        error = "expected two numbers for a point, got '" + std::string(xs) + " " + std::string(ys) + "'";
        return false;
    }
    // The edges count as inside, so a canvas from 0 to 100 accepts both 0 and 100.
    if (out.x < canvas.x || out.x > canvas.x + canvas.w || out.y < canvas.y || out.y > canvas.y + canvas.h) {
        error = "point " + std::string(xs) + " " + std::string(ys) + " is outside the canvas (x " + Units(canvas.x) +
                " to " + Units(canvas.x + canvas.w) + ", y " + Units(canvas.y) + " to " + Units(canvas.y + canvas.h) + ")";
        return false;
    }
    return true;
}

bool Seconds(std::string_view word, float& out, std::string& error) {
    if (!Number(word, out) || out < 0) {
        error = "expected seconds (a number, 0 or more), got '" + std::string(word) + "'";
        return false;
    }
    if (out > kMaxSeconds) {
        error = "at most 3600 seconds, got " + std::string(word);
        return false;
    }
    return true;
}

// Names must be lower case here, as they are compared with a name already lowered. Several names
// may share one key.
const std::array<std::pair<const char*, Key>, 13> kNamedKeys{{
    {"escape", Key::Escape}, {"back", Key::Escape}, {"backspace", Key::Backspace},
    {"delete", Key::Delete}, {"return", Key::Return}, {"enter", Key::Return},
    {"left", Key::Left}, {"right", Key::Right}, {"up", Key::Up}, {"down", Key::Down},
    {"tab", Key::Tab}, {"space", Key::Space}, {"esc", Key::Escape},
}};

}  // namespace

std::optional<KeyPress> ParseKeyName(std::string_view name) {
    KeyPress press;
    std::string rest = Lower(name);
    // Prefixes come off in any order: "Shift+Ctrl+Z" sets both flags and leaves "z". A bare
    // "ctrl+" leaves an empty name, which matches no key.
    for (;;) {
        if (rest.starts_with("ctrl+")) {
            press.ctrl = true;
            rest.erase(0, 5);
        } else if (rest.starts_with("shift+")) {
            press.shift = true;
            rest.erase(0, 6);
        } else {
            break;
        }
    }
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') {
        // Relies on the digit keys being consecutive in Key, so "7" is Digit0 plus 7; the letters
        // below need the same from A.
        press.key = static_cast<Key>(static_cast<int>(Key::Digit0) + (rest[0] - '0'));
        return press;
    }
    if (rest.size() == 1 && rest[0] >= 'a' && rest[0] <= 'z') {
        press.key = static_cast<Key>(static_cast<int>(Key::A) + (rest[0] - 'a'));
        return press;
    }
    for (auto& [n, k] : kNamedKeys)
        if (rest == n) {
            press.key = k;
            return press;
        }
    return std::nullopt;
}

bool ParseScriptLine(std::string_view line, std::optional<ScriptStep>& step, std::string& error, const Rect& canvas) {
    // Cleared first and set only once everything has passed, so a comment or a bad line never
    // leaves the caller an earlier step.
    step.reset();
    line = Trim(line);
    if (line.empty() || line.front() == '#') return true;

    std::size_t cut = line.find_first_of(" \t");
    std::string verb = Lower(line.substr(0, cut));
    // Without a blank, cut is npos: the substr for the verb then takes the whole line, but one
    // starting at npos would throw, so the rest is made empty here.
    std::string_view rest = cut == std::string_view::npos ? std::string_view{} : Trim(line.substr(cut));
    ScriptStep s;

    if (verb == "text" || verb == "clipboard") {
        // Everything after the verb is typed (or put on the clipboard) as it stands, "#" and
        // blanks included.
        if (rest.empty()) {
            error = verb == "text" ? "'text' needs the text to type" : "'clipboard' needs the text to put there";
            return false;
        }
        s.kind = verb == "text" ? ScriptStep::Kind::Text : ScriptStep::Kind::Clipboard;
        s.text = std::string(rest);
        step = std::move(s);
        return true;
    }

    // The words are views into the caller's line; whatever the step keeps must be copied.
    auto words = Words(rest);
    // Has to come first in each condition below: the short circuit keeps words[0] and its
    // neighbours from being read when they are not there. "tap 5" stops here with "'tap' takes X
    // Y, got 1 value".
    auto wantArgs = [&](std::size_t n, const char* usage) {
        if (words.size() == n) return true;
        error = "'" + verb + "' takes " + usage + ", got " + std::to_string(words.size()) + " value" +
                (words.size() == 1 ? "" : "s");
        return false;
    };

    if (verb == "wait") {
        if (!wantArgs(1, "SECONDS") || !Seconds(words[0], s.seconds, error)) return false;
        s.kind = ScriptStep::Kind::Wait;
    } else if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
        if (!wantArgs(2, "X Y") || !Point(words[0], words[1], canvas, s.from, error)) return false;
        s.kind = verb == "tap"    ? ScriptStep::Kind::Tap
                 : verb == "down" ? ScriptStep::Kind::Down
                 : verb == "move" ? ScriptStep::Kind::Move
                                  : ScriptStep::Kind::Up;
    } else if (verb == "drag") {
        if (!wantArgs(5, "X1 Y1 X2 Y2 SECONDS") || !Point(words[0], words[1], canvas, s.from, error) ||
            !Point(words[2], words[3], canvas, s.to, error) || !Seconds(words[4], s.seconds, error))
            return false;
        s.kind = ScriptStep::Kind::Drag;
    } else if (verb == "key") {
        if (!wantArgs(1, "a key NAME")) return false;
        auto key = ParseKeyName(words[0]);
        if (!key) {
            error = "unknown key '" + std::string(words[0]) + "'";
            return false;
        }
        s.kind = ScriptStep::Kind::Key;
        s.key = *key;
    } else if (verb == "shot") {
        if (!wantArgs(1, "a FILE")) return false;
        s.kind = ScriptStep::Kind::Shot;
        // Words are split at blanks, so a file name cannot contain one: "shot my pic.png" is
        // refused as two values.
        s.text = std::string(words[0]);
    } else if (verb == "background" || verb == "foreground" || verb == "quit") {
        if (!wantArgs(0, "no values")) return false;
        s.kind = verb == "background"   ? ScriptStep::Kind::Background
                 : verb == "foreground" ? ScriptStep::Kind::Foreground
                                        : ScriptStep::Kind::Quit;
    } else {
        error = "unknown step '" + std::string(line.substr(0, cut)) + "'";
        return false;
    }
    step = std::move(s);
    return true;
}

ScriptParse ParseScript(std::string_view text, const Rect& canvas) {
    ScriptParse result;
    int number = 0;
    while (!text.empty() || number == 0) {
        ++number;
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        std::optional<ScriptStep> step;
        std::string error;
        if (!ParseScriptLine(line, step, error, canvas)) {
            // A script with a bad line yields no steps at all, so the good ones before it cannot
            // be played by mistake.
            result.steps.clear();
            result.error = "line " + std::to_string(number) + ": " + error;
            return result;
        }
        if (step) {
            // Counted over all lines, blank ones and comments included, to match what an editor
            // shows.
            step->line = number;
            result.steps.push_back(std::move(*step));
        }
    }
    return result;
}

}  // namespace engine
