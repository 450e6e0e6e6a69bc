#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "platform/Types.h"

namespace engine {

// One step of an input script replayed against the off-screen window.
struct ScriptStep {
    enum class Kind { Wait, Tap, Down, Move, Up, Drag, Key, Text, Clipboard, Shot, Background, Foreground, Quit };
    Kind kind = Kind::Wait;
    Vec2 from{};          // tap, down, move, up, drag start
    Vec2 to{};            // drag end
    float seconds = 0;    // wait, drag
    KeyPress key{};       // key
    std::string text;     // text (UTF-8), the clipboard's text or shot file
    int line = 0;         // 1-based line in the script file

    friend bool operator==(const ScriptStep& a, const ScriptStep& b) {
        return a.kind == b.kind && a.from == b.from && a.to == b.to && a.seconds == b.seconds && a.key.key == b.key.key &&
               a.key.ctrl == b.key.ctrl && a.key.shift == b.key.shift && a.text == b.text && a.line == b.line;
    }
};

struct ScriptParse {
    std::vector<ScriptStep> steps;
    // Empty when every line parsed; otherwise "line N: what is wrong".
    std::string error;
};

// A key by name: "5", "a", "Escape", "Back", "Left", "ctrl+z", "shift+Tab". Case-insensitive.
std::optional<KeyPress> ParseKeyName(std::string_view name);

// The canvas a portrait output shows; a wider one shows more of it on both sides.
inline constexpr Rect kPortraitCanvas{0, 0, kCanvasWidth, kCanvasHeight};

// One line; blank lines and "#" comments give no step. Returns false with a message (without the
// line number) when the line is not a valid step. Points must lie on the canvas the output shows.
bool ParseScriptLine(std::string_view line, std::optional<ScriptStep>& step, std::string& error,
                     const Rect& canvas = kPortraitCanvas);

// A whole script; stops at the first bad line.
ScriptParse ParseScript(std::string_view text, const Rect& canvas = kPortraitCanvas);

}  // namespace engine
