/*
 * Checks the ways input gets into the game, from raw window pixels and text to what the scene
 * receives. Letterbox is tested as the map between window pixels and canvas units, and the canvas
 * it shows also sets which points a script may name. Script text is parsed into steps, which a
 * ScriptPlayer then plays on a real Engine in simulated time, so the tests can count frames
 * exactly. The last test parses program arguments into AppOptions. Most parsers are driven by
 * tables, where a row holds the input and either the expected value or a piece of the expected
 * error.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/MainThread.h"
#include "platform/Canvas.h"
#include "platform/Clipboard.h"
#include "platform/sdl/Script.h"
#include "platform/sdl/ScriptPlayer.h"

using namespace engine;
using Kind = ScriptStep::Kind;

TEST(CanvasMapping, WindowPixelsToCanvasUnits) {
    struct Case {
        float w, h;       // window
        Vec2 pixel;
        Vec2 canvas;
    };
    // For 1000x960 the scale is 960 / 1920 = 0.5, so the portrait column is 540 pixels wide and
    // starts at (1000 - 540) / 2 = 230. Pixel x 100 is then (100 - 230) / 0.5 = -260. For 540x1200
    // the same sum is done on the height: the bar is 120 pixels, and pixel y 20 gives -200.
    const Case cases[] = {
        {540, 960, {0, 0}, {0, 0}},                // exactly 9:16: no bars
        {540, 960, {270, 480}, {540, 960}},
        {540, 960, {540, 960}, {1080, 1920}},
        {1080, 1920, {100, 200}, {100, 200}},      // one to one
        {450, 800, {225, 400}, {540, 960}},        // the default window
        {1000, 960, {230, 0}, {0, 0}},             // wider: the canvas shows 230 pixels more each side
        {1000, 960, {770, 960}, {1080, 1920}},
        {1000, 960, {100, 480}, {-260, 960}},      // left of the portrait column
        {540, 1200, {0, 120}, {0, 0}},             // too tall: 120-pixel bars above and below
        {540, 1200, {540, 1080}, {1080, 1920}},
        {540, 1200, {270, 20}, {540, -200}},       // on the top bar
        {270, 480, {135, 240}, {540, 960}},        // the smallest window
    };
    for (auto& c : cases) {
        Letterbox box = Letterbox::Fit(c.w, c.h);
        Vec2 got = box.ToCanvas(c.pixel);
        EXPECT_NEAR(got.x, c.canvas.x, 0.01f) << c.w << "x" << c.h << " at " << c.pixel.x << "," << c.pixel.y;
        EXPECT_NEAR(got.y, c.canvas.y, 0.01f) << c.w << "x" << c.h << " at " << c.pixel.x << "," << c.pixel.y;
        // The way back must return the starting pixel, also for points beside the column or on a
        // bar, so neither direction may clamp to the canvas.
        Vec2 back = box.ToOutput(got);
        EXPECT_NEAR(back.x, c.pixel.x, 0.01f);
        EXPECT_NEAR(back.y, c.pixel.y, 0.01f);
    }
    Letterbox none = Letterbox::Fit(0, 0);  // a minimised window has no size
    // The scale has to stay above zero even then, since a zero scale could not be turned round to
    // map pixels to units.
    EXPECT_GT(none.scale, 0);
}

TEST(Letterbox, AWiderOutputShowsTheCanvasOnBothSidesOfTheColumnATallerOneOnlyTheColumn) {
    struct Case {
        float w, h;
        Rect shown;
    };
    // For 1280x800 the scale is 800 / 1920, so the width shows 3072 units, and half of the extra
    // 1992 lies on the left: x is -996. The column's offset is a whole number of pixels, which
    // shows at 1920x1080: 656.25 becomes 656, and 656 / 0.5625 is 1166.22 rather than 1166.67. An
    // output without a size falls back to the portrait canvas.
    const Case cases[] = {
        {540, 960, {0, 0, 1080, 1920}},
        {540, 1200, {0, 0, 1080, 1920}},        // taller: bars, nothing more of the canvas
        {1000, 960, {-460, 0, 2000, 1920}},     // the whole width, as much each side
        {1280, 800, {-996, 0, 3072, 1920}},
        {1920, 1080, {-1166.22f, 0, 3413.33f, 1920}},
        {0, 0, {0, 0, 1080, 1920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Rect got = Letterbox::Fit(c.w, c.h).shown;
        EXPECT_NEAR(got.x, c.shown.x, 0.01f);
        EXPECT_NEAR(got.y, c.shown.y, 0.01f);
        EXPECT_NEAR(got.w, c.shown.w, 0.01f);
        EXPECT_NEAR(got.h, c.shown.h, 0.01f);
    }
}

TEST(ScriptParser, GoodLines) {
    struct Case {
        const char* line;
        ScriptStep expect;
    };
    // Each helper starts from a default ScriptStep and sets just the fields that its kind of step
    // uses.
    auto step = [](Kind k) { ScriptStep s; s.kind = k; return s; };
    auto at = [&](Kind k, float x, float y) { ScriptStep s = step(k); s.from = {x, y}; return s; };
    auto wait = [&](float sec) { ScriptStep s = step(Kind::Wait); s.seconds = sec; return s; };
    auto key = [&](Key k, bool ctrl = false, bool shift = false) { ScriptStep s = step(Kind::Key); s.key = {k, ctrl, shift}; return s; };
    auto text = [&](Kind k, const char* t) { ScriptStep s = step(k); s.text = t; return s; };
    // A drag is the one step with two points and a duration, so it is filled in by hand.
    ScriptStep drag = step(Kind::Drag);
    drag.from = {10, 20};
    drag.to = {300.5f, 400};
    drag.seconds = 0.25f;
    // The rows fix the grammar: step and key names ignore case, spaces and tabs around words do
    // not count, and a carriage return at the end is dropped. A # starts a comment after numbers
    // but belongs to the text in "text" and "clipboard". Key names may have aliases, as "back" for
    // Escape. The canvas edge itself is allowed, as in "tap 0 1920".
    const Case cases[] = {
        {"wait 1.5", wait(1.5f)},
        {"wait 0", wait(0)},
        {"  WAIT\t2  ", wait(2)},
        {"tap 540 960", at(Kind::Tap, 540, 960)},
        {"tap 0 1920", at(Kind::Tap, 0, 1920)},
        {"down 1 2", at(Kind::Down, 1, 2)},
        {"move 3.25 4", at(Kind::Move, 3.25f, 4)},
        {"up 5 6 # a comment after the step", at(Kind::Up, 5, 6)},
        {"drag 10 20 300.5 400 0.25", drag},
        {"key 5", key(Key::Digit5)},
        {"key Escape", key(Key::Escape)},
        {"key back", key(Key::Escape)},
        {"key ctrl+z", key(Key::Z, true)},
        {"key Ctrl+Shift+Z", key(Key::Z, true, true)},
        {"key Left", key(Key::Left)},
        {"key Backspace", key(Key::Backspace)},
        {"key enter", key(Key::Return)},
        {"text Привет, мир # not a comment", text(Kind::Text, "Привет, мир # not a comment")},
        {"clipboard 4..3, 5 # as copied", text(Kind::Clipboard, "4..3, 5 # as copied")},
        {"shot out/frame-1.png", text(Kind::Shot, "out/frame-1.png")},
        {"background", step(Kind::Background)},
        {"foreground\r", step(Kind::Foreground)},
        {"quit", step(Kind::Quit)},
    };
    for (auto& c : cases) {
        std::optional<ScriptStep> got;
        std::string error;
        // These two checks stop the test at the first bad row, because the comparison below reads
        // the step out of the optional.
        ASSERT_TRUE(ParseScriptLine(c.line, got, error)) << c.line << ": " << error;
        ASSERT_TRUE(got.has_value()) << c.line;
        EXPECT_EQ(*got, c.expect) << c.line;
    }
    // A line without a step is no error: the parser returns true and leaves the optional empty, so
    // callers must look at both.
    for (const char* blank : {"", "   ", "# just a comment", "   # indented comment"}) {
        std::optional<ScriptStep> got;
        std::string error;
        EXPECT_TRUE(ParseScriptLine(blank, got, error)) << blank;
        EXPECT_FALSE(got.has_value()) << blank;
    }
}

TEST(ScriptParser, BadLinesSayWhatIsWrong) {
    struct Case {
        const char* line;
        const char* mentions;
    };
    // A number must use up its whole word and be finite, so "1e", "1s" and "nan" are refused.
    // Points are limited to the portrait canvas here, one unit past the edge being too far, and a
    // wait to between 0 and 3600 seconds. Extra words are as wrong as missing ones, which is why a
    // file name cannot hold a space.
    const Case cases[] = {
        {"jump 1 2", "unknown step 'jump'"},
        {"tap 100", "takes X Y"},
        {"tap 1 2 3", "takes X Y"},
        {"tap x 2", "expected two numbers"},
        {"tap 1e 2", "expected two numbers"},
        {"tap -1 20", "outside"},
        {"tap 1081 20", "outside"},
        {"tap 10 nan", "expected two numbers"},
        {"wait", "takes SECONDS"},
        {"wait -1", "0 or more"},
        {"wait 1s", "expected seconds"},
        {"wait 99999", "at most 3600"},
        {"drag 1 2 3 4", "X1 Y1 X2 Y2 SECONDS"},
        {"drag 1 2 3 4000 1", "outside"},
        {"key", "takes a key NAME"},
        {"key F13", "unknown key 'F13'"},
        {"key ctrl+", "unknown key"},
        {"key 5 6", "takes a key NAME"},
        {"text", "needs the text"},
        {"clipboard", "needs the text"},
        {"shot", "takes a FILE"},
        {"shot a.png b.png", "takes a FILE"},
        {"shot my frame.png", "takes a FILE"},
        {"quit now", "takes no values"},
    };
    for (auto& c : cases) {
        std::optional<ScriptStep> got;
        std::string error;
        EXPECT_FALSE(ParseScriptLine(c.line, got, error)) << c.line;
        // Only a piece of the message is compared, so the wording around it may change.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.line << " -> " << error;
    }
}

TEST(ScriptParser, WholeScriptNumbersItsLines) {
    // Comments and blank lines give no step but still count as lines, so the three steps carry the
    // numbers 2, 4 and 5. The tap's line ends in \r\n, as a file written on Windows would.
    auto ok = ParseScript("# warm up\nwait 1\n\ntap 10 10\r\nshot a.png\n");
    ASSERT_EQ(ok.error, "");
    ASSERT_EQ(ok.steps.size(), 3u);
    EXPECT_EQ(ok.steps[0].line, 2);
    EXPECT_EQ(ok.steps[1].line, 4);
    EXPECT_EQ(ok.steps[2].line, 5);

    // The first two lines are good, yet one bad line empties the whole result, and the error names
    // its line counted from 1.
    auto bad = ParseScript("wait 1\ntap 10 10\nfly away\nwait 2\n");
    EXPECT_EQ(bad.error, "line 3: unknown step 'fly'");
    EXPECT_TRUE(bad.steps.empty()) << "nothing runs from a bad script";
    EXPECT_EQ(ParseScript("").error, "");
}

TEST(ScriptParser, PointsMayLieAnywhereOnTheCanvasTheOutputShows) {
    // A 1280x800 picture shows the canvas from x -996 to 2076.
    const Rect wide = Letterbox::Fit(1280, 800).shown;
    struct Case {
        const char* script;
        bool portrait, landscape;
    };
    // With the wider canvas, -900 and 2000 lie inside -996 to 2076, while -1000 and 2100 do not.
    // The height stays 1920 in both arrangements.
    const Case cases[] = {
        {"tap 540 960", true, true},
        {"tap -900 500", false, true},  // the landscape board
        {"drag 1900 1765 2000 1765 0.5", false, true},
        {"tap -1000 500", false, false},
        {"tap 2100 500", false, false},
        {"tap 540 1921", false, false},  // no taller than the portrait canvas
    };
    for (const Case& c : cases) {
        // Without a rectangle the parser holds points to the portrait canvas, so the same script
        // can be refused here and accepted with the wide one below.
        EXPECT_EQ(ParseScript(c.script).error.empty(), c.portrait) << c.script;
        std::string error = ParseScript(c.script, wide).error;
        EXPECT_EQ(error.empty(), c.landscape) << c.script << ": " << error;
        // The message gives the limits of the rectangle that was passed in, not those of the
        // portrait canvas.
        if (!c.landscape) EXPECT_NE(error.find("outside the canvas (x -996 to 2076, y 0 to 1920)"), std::string::npos) << error;
    }
}

namespace {

// Writes what reaches a node into one list, in order of arrival, so a test can compare a whole
// session at once. Pointer and pause events come as calls, while keys and text are read from Input
// in each Update.
struct Recorder : Behaviour {
    std::vector<std::string> log;
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override { log.push_back("down " + Point(e)); }
    void OnDrag(const PointerEvent& e) override { log.push_back("drag " + Point(e)); }
    void OnPointerUp(const PointerEvent& e) override { log.push_back("up " + Point(e)); }
    void Update() override {
        for (auto& k : Input::KeysDown())
            log.push_back("key " + std::to_string(static_cast<int>(k.key)) + (k.ctrl ? " ctrl" : ""));
        // The empty text is left out, otherwise each frame without typing would add an entry.
        if (!Input::TextEntered().empty()) log.push_back("text " + Input::TextEntered());
    }
    void OnApplicationPause(bool paused) override { log.push_back(paused ? "pause" : "resume"); }
    // Positions are cut to whole units, which keeps the expected strings free of float digits.
    static std::string Point(const PointerEvent& e) {
        return std::to_string(static_cast<int>(e.position.x)) + "," + std::to_string(static_cast<int>(e.position.y));
    }
};

// A bad script is reported as a failure here but still returns, with no steps, so the calling test
// goes on.
std::vector<ScriptStep> Steps(const char* text) {
    auto parse = ParseScript(text);
    EXPECT_EQ(parse.error, "");
    return parse.steps;
}

}  // namespace

TEST(ScriptPlayer, StepsReachTheGameAsAPlayersInputWould) {
    Engine engine;
    Node* pad = engine.Root().CreateChild("Pad");
    // The pad ends at y 1000 and the button starts at 1200, so the tap at 1400 is the button's
    // alone and leaves no trace in the pad's log.
    pad->SetRect(0, 0, 1080, 1000);
    auto* rec = pad->AddBehaviour<Recorder>();
    int clicks = 0;
    Node* button = engine.Root().CreateChild("Button");
    button->SetRect(0, 1200, 1080, 400);
    button->AddButton().onClick.AddListener([&] { ++clicks; });

    // The second argument is the target that shots are read from; a script without a "shot" can do
    // with null.
    ScriptPlayer player(engine, nullptr);
    std::string error;
    ASSERT_TRUE(player.Play(Steps("tap 540 1400\n"
                                  "drag 0 0 300 600 0.05\n"
                                  "key ctrl+z\n"
                                  "text ёж\n"
                                  "background\n"
                                  "foreground\n"),
                            error))
        << error;
    EXPECT_EQ(clicks, 1);
    // 0.05 s is three frames of moves, each a third of the way.
    const std::vector<std::string> expect{"down 0,0",     "drag 100,200", "drag 200,400", "drag 300,600", "up 300,600",
                                          "key " + std::to_string(static_cast<int>(Key::Z)) + " ctrl", "text ёж",
                                          "pause",        "resume"};
    // The lists must be equal, not just contain the entries, so a key seen in two frames or a
    // pointer event too many fails as well.
    EXPECT_EQ(rec->log, expect);
}

TEST(ScriptPlayer, PutsTextOnTheClipboardAsAnotherProgramWould) {
    Engine engine;
    FakeClipboard clipboard;
    // The fake is a local and the current clipboard a global pointer, so it is set back to null
    // right after the play, before the checks.
    Clipboard::SetCurrent(&clipboard);
    ScriptPlayer player(engine, nullptr);
    std::string error;
    EXPECT_TRUE(player.Play(Steps("clipboard 1...5,  \n"), error)) << error;
    Clipboard::SetCurrent(nullptr);
    // The spaces at the end of the line are dropped, while the comma stays.
    EXPECT_EQ(clipboard.text, "1...5,");
    EXPECT_EQ(engine.FrameCount(), 0) << "nothing on the screen moved";
}

TEST(ScriptPlayer, WaitsInSimulatedTimeAndStopsAtQuit) {
    Engine engine;
    ScriptPlayer player(engine, nullptr);
    std::string error;
    ASSERT_TRUE(player.Play(Steps("wait 2\nwait 0.5\nquit\nwait 100\n"), error)) << error;
    // The two waits add up to 2.5 s, which is 150 frames of 1/60 s; the wait after "quit" would
    // add 100 s more. The tolerance takes up the rounding of the summed float steps.
    EXPECT_NEAR(engine.Time(), 2.5, 1e-3);
    EXPECT_EQ(engine.FrameCount(), 150);
    EXPECT_TRUE(player.Finished());
}

TEST(ScriptPlayer, NothingRunsWhileTheGameIsInTheBackground) {
    Engine engine;
    int ticks = 0;
    // Due after half a second of running time. The first script runs 0.25 s and its 5 s in the
    // background must not count; the 0.3 s of the second script bring the total to 0.55 s, past
    // the mark once but not twice.
    engine.Tasks().Invoke(0.5f, [&] { ++ticks; }, nullptr, true);
    int clicks = 0;
    Node* button = engine.Root().CreateChild("Button");
    button->SetRect(0, 0, 1080, 1920);
    button->AddButton().onClick.AddListener([&] { ++clicks; });
    ScriptPlayer player(engine, nullptr);
    std::string error;
    ASSERT_TRUE(player.Play(Steps("wait 0.25\nbackground\nwait 5\ntap 540 960\n"), error)) << error;
    // Only the wait before "background" makes frames: 0.25 * 60 = 15.
    EXPECT_EQ(engine.FrameCount(), 15);
    EXPECT_NEAR(engine.RealTime(), 0.25, 1e-3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(clicks, 0) << "a hidden window takes no taps";
    // The same engine and player go on, so a tap wrongly saved up from the background would show
    // as a click now.
    ASSERT_TRUE(player.Play(Steps("foreground\nwait 0.3\n"), error)) << error;
    EXPECT_EQ(clicks, 0) << "nor keeps them for later";
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(engine.RealTime(), 0.55, 1e-3);
}

TEST(ScriptPlayer, StopsWhenTheGameQuits) {
    Engine engine;
    // The game itself quits after one second, in the middle of the first wait. The rest of that
    // wait and the second one must be dropped, and Play still returns true, as this is no error.
    engine.Tasks().Invoke(1.0f, [&] { engine.Quit(); });
    ScriptPlayer player(engine, nullptr);
    std::string error;
    ASSERT_TRUE(player.Play(Steps("wait 3\nwait 3\n"), error));
    EXPECT_LT(engine.Time(), 1.1);
}

TEST(ScriptPlayer, WorkPostedFromAnotherThreadRunsInTheNextFrame) {
    Engine engine;
    ScriptPlayer player(engine, nullptr);
    // The value -1 stands for "never ran", which no frame count can be.
    std::int64_t ranInFrame = -1;
    // The thread is joined before the script starts, so the work is surely queued by the first
    // frame and the test does not depend on timing. The posted work writes to a local of this
    // test, on the thread that plays the script.
    std::thread([&] { MainThread::Post([&] { ranInFrame = engine.FrameCount(); }); }).join();
    std::string error;
    ASSERT_TRUE(player.Play(Steps("wait 0.05\n"), error));
    EXPECT_EQ(ranInFrame, 1) << "in the first frame";
}

TEST(ScriptPlayer, AShotWithoutATargetFailsNamingTheLine) {
    Engine engine;
    ScriptPlayer player(engine, nullptr);
    std::string error;
    EXPECT_FALSE(player.Play(Steps("wait 0.1\nshot x.png\n"), error));
    // Searching backwards from position 0 makes rfind a test for the start of the string: the
    // message must begin with the line of the shot, not of the wait.
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
}

TEST(CommandLine, OptionsAndTheirMistakes) {
    struct Case {
        std::vector<const char*> args;
        const char* error;  // empty: accepted
    };
    // Some options are wrong only in company: "--after", "--level" and "--per-page" need another
    // option beside them, and "--puzzle" and "--print" exclude those that start a game. A clock
    // must be a real calendar date, so 30 February is refused. The two long puzzles differ in one
    // place: the second lacks the 7 before the last 9, and without it more than one grid fits.
    const Case cases[] = {
        {{}, ""},
        {{"--help"}, ""},
        {{"--data-dir", "/tmp/d", "--assets", "/a", "--server", "http://127.0.0.1:1", "--remote-config", "http://x",
          "--store-url", "http://y"},
         ""},
        {{"--screenshot", "a.png", "--after", "1.5", "--size", "270x480"}, ""},
        {{"--script", "s.txt", "--mode", "Hard", "--level", "12"}, ""},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--screenshot", ""}, "--screenshot needs a value"},
        {{"--screenshot", "a.png", "--after", "-1"}, "--after takes seconds"},
        {{"--screenshot", "a.png", "--after", "soon"}, "--after takes seconds"},
        {{"--after", "1"}, "--after applies to --screenshot"},
        {{"--size", "540"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "0x960"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "99999x960"}, "--size takes WIDTHxHEIGHT"},
        {{"--mode", "nightmare"}, "--mode takes easy, medium, hard or expert"},
        {{"--mode", "easy", "--level", "-3"}, "--level takes a level number"},
        {{"--level", "3"}, "--level needs --mode"},
        {{"--clock", "2024-03-14T23:59:50"}, ""},
        {{"--clock", "2024-02-30T10:00:00"}, "--clock takes a local time"},
        {{"--clock", "tomorrow"}, "--clock takes a local time"},
        {{"--puzzle", "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79"}, ""},
        {{"--puzzle", "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8...9"},
         "--puzzle: the puzzle has more than one solution"},
        {{"--puzzle", "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79", "--mode", "easy"},
         "--puzzle and --mode each start a game"},
        {{"--puzzle"}, "--puzzle needs a value"},
        {{"--print", "hard", "12", "out.pdf", "--level", "30", "--per-page", "4"}, ""},
        {{"--print", "hard", "12"}, "--print takes MODE N FILE"},
        {{"--print", "hardest", "2", "out.pdf"}, "--print takes easy, medium, hard or expert, got 'hardest'"},
        {{"--print", "easy", "13", "out.pdf"}, "--print prints 1 to 12 puzzles, got '13'"},
        {{"--print", "easy", "0", "out.pdf"}, "--print prints 1 to 12 puzzles, got '0'"},
        {{"--print", "easy", "2", ""}, "--print needs a file to write"},
        {{"--print", "easy", "2", "out.pdf", "--per-page", "3"}, "--per-page takes 1, 2, 4 or 6, got '3'"},
        {{"--per-page", "2"}, "--per-page applies to --print"},
        {{"--print", "easy", "2", "out.pdf", "--screenshot", "a.png"}, "--print writes the PDF and ends"},
        {{"--print", "easy", "2", "out.pdf", "--mode", "hard"}, "--print writes the PDF and ends"},
    };
    for (auto& c : cases) {
        // The first argument is the program's name, as in main, so the rows leave it out.
        std::vector<const char*> argv{"sudoku"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Fresh options for each row, so that one row's settings cannot make the next one valid.
        AppOptions o;
        std::string error;
        bool ok = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, error);
        std::string joined;
        for (auto* a : c.args) joined += std::string(a) + " ";
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(ok) << joined << "-> " << error;
        } else {
            EXPECT_FALSE(ok) << joined;
            EXPECT_NE(error.find(c.error), std::string::npos) << joined << "-> " << error;
        }
    }
    AppOptions o;
    std::string error;
    const char* argv[] = {"sudoku", "--mode", "expert", "--level", "7", "--size", "300x500", "--screenshot", "s.png"};
    ASSERT_TRUE(ParseCommandLine(9, argv, o, error));
    // Modes are numbered from 0 for easy, so expert is 3.
    EXPECT_EQ(o.launch.mode, 3);
    EXPECT_EQ(o.launch.level, 7);
    EXPECT_EQ(o.width, 300);
    EXPECT_EQ(o.height, 500);
    EXPECT_TRUE(o.Offscreen());
    struct Printing {
        std::vector<const char*> args;
        int difficulty, count, first, perPage;
    };
    // Without "--per-page" the page follows the number of puzzles: 12 puzzles go six to a page and
    // 3 go four to a page, while the last row shows that a given value wins. "--level" sets the
    // first puzzle, 0 if absent, and may stand before "--print".
    for (const Printing& p : {Printing{{"--print", "Expert", "12", "x.pdf"}, 3, 12, 0, 6},
                              Printing{{"--level", "40", "--print", "medium", "3", "x.pdf"}, 1, 3, 40, 4},
                              Printing{{"--print", "easy", "1", "x.pdf", "--per-page", "6"}, 0, 1, 0, 6}}) {
        std::vector<const char*> argv{"sudoku"};
        argv.insert(argv.end(), p.args.begin(), p.args.end());
        AppOptions printing;
        ASSERT_TRUE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), printing, error)) << error;
        ASSERT_TRUE(printing.print);
        EXPECT_EQ(printing.print->difficulty, p.difficulty);
        EXPECT_EQ(printing.print->count, p.count);
        EXPECT_EQ(printing.print->first, p.first);
        EXPECT_EQ(printing.print->perPage, p.perPage);
        EXPECT_EQ(printing.print->file, "x.pdf");
        EXPECT_FALSE(printing.launch.level) << "the level is the print's first, not a game to start";
    }
    const char* puzzle[] = {"sudoku", "--puzzle",
                            "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79"};
    AppOptions withPuzzle;
    ASSERT_TRUE(ParseCommandLine(3, puzzle, withPuzzle, error)) << error;
    ASSERT_TRUE(withPuzzle.launch.puzzle);
    // The parser hands over the solved grid, not just the givens. It is written row by row, so the
    // first row 53..7.... has become 534678912 with its givens in place.
    EXPECT_EQ(logic::FormatGrid(withPuzzle.launch.puzzle->solution),
              "534678912672195348198342567859761423426853791713924856961537284287419635345286179");
    const char* clock[] = {"sudoku", "--clock", "2024-03-14T23:59:50"};
    // This reuses the options filled in above, so only the clock is checked here.
    ASSERT_TRUE(ParseCommandLine(3, clock, o, error));
    ASSERT_TRUE(o.clock);
    // The text form has a space where the option takes a T.
    EXPECT_EQ(o.clock->ToText(), "2024-03-14 23:59:50");
}
