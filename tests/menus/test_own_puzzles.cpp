// A player's own puzzles as a player meets them: typed into the editor with its verdict on screen,
// pasted onto the new-game sheet, copied from the home screen, printed from the print panel, and
// started with --puzzle, then found again by the next run.
#include <algorithm>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "MenuTestSupport.h"
#include "board/PuzzleEditor.h"
#include "logic/PuzzleLine.h"
#include "menus/PrintPanel.h"
#include "platform/Clipboard.h"
#include "platform/PuzzlePrinter.h"
#include "platform/Settings.h"
#include "platform/Toast.h"
#include "ui/KeyboardFocus.h"

using namespace menutest;
namespace fs = std::filesystem;

namespace {

// Returns the 81 cells of a shipped level row by row, with 0 for each cell the player may edit. A
// level that does not parse fails the calling test under its name and gives a grid of zeros.
// ASSERT cannot be used for that, since it needs a function that returns nothing; hence the EXPECT
// and the early return.
logic::Grid GivensOf(const std::string& level) {
    logic::Grid g{};
    auto board = ParseBoard(boardtest::ReadAssetLevel(level).value_or(""));
    EXPECT_TRUE(board) << level;
    if (!board) return g;
    for (std::size_t c = 0; c < 81; ++c)
        if (!board->blocks[c].canEdit) g[c] = static_cast<std::uint8_t>(board->blocks[c].num);
    return g;
}

// Works on its own copy of the grid and returns it. Cells count from 0 along the rows, so cell 17
// is the last one of row 2 and {17, 9} puts a 9 there. The index is not checked: it has to lie
// between 0 and 80.
logic::Grid WithDigits(logic::Grid g, std::initializer_list<std::pair<int, int>> cells) {
    for (auto [cell, digit] : cells) g[std::size_t(cell)] = static_cast<std::uint8_t>(digit);
    return g;
}

// Row 1 holds 1 to 8 and the column of its last cell a 9: that cell has no digit left, though no
// two givens clash.
const logic::Grid kDeadEnd = WithDigits({}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {17, 9}});

// A printer whose disk is full, and a desktop with no program for PDFs.
class FullDisk : public engine::PuzzlePrinter {
public:
    // The reason travels through error, and the print panel shows it in brackets after its own
    // sentence.
    bool WritePdf(const engine::PrintJob&, const std::string&, std::string& error) override {
        error = "disk full";
        return false;
    }
};
class NoViewer : public engine::Browser {
public:
    // False means that no program took the file. The PDF itself is already written by then, so the
    // panel has to say where it lies.
    bool Open(const std::string&) override { return false; }
};

// Runs the menus with a fake clipboard, a recording printer and a data folder of its own, so that
// a test can read what was copied or printed. The helpers go through the same presses and keys as
// a player, while the boards are read back from the play session and the editor and not from the
// screen.
class OwnPuzzles : public Menus {
protected:
    void SetUp() override {
        Menus::SetUp();
        engine::Clipboard::SetCurrent(&clipboard);
        engine::PuzzlePrinter::SetCurrent(&printer);
        // The process id keeps test processes that run side by side out of each other's folder. A
        // folder left by an earlier process with the same id is removed first.
        folder = fs::temp_directory_path() / ("sudoku-own-puzzles-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        // The data folder is a setting of the whole process, so the value found here is kept for
        // TearDown to put back.
        previousDataDir = engine::Settings::Current().Get(engine::Settings::kDataDir);
        engine::Settings::Current().Set(engine::Settings::kDataDir, folder.string());
    }
    // The clipboard and the printer are members of this fixture, so the pointers to them are
    // withdrawn before it is destroyed. The folder is deleted last, after the base fixture has
    // finished.
    void TearDown() override {
        engine::Settings::Current().Set(engine::Settings::kDataDir, previousDataDir);
        engine::PuzzlePrinter::SetCurrent(nullptr);
        engine::Clipboard::SetCurrent(nullptr);
        Menus::TearDown();
        fs::remove_all(folder);
    }

    // A returning player's ordinary game of Easy level 0, a few seconds in, behind the home screen.
    void HomeOverAGame() {
        MarkFirstRunDone();
        Start();
        StartGame(0);
        // The seconds of play put time on the clock, without which the home screen would not offer
        // Continue and there would be no ordinary clock to compare with later.
        engine->RunFor(2.5);
        menu->PauseGame();
        Frame();
    }
    void OpenSheet() { Press("MenuDialog/HomeTab/NewGame"); }
    void OpenEditor() {
        OpenSheet();
        Press("NewGamePanel/Sheet/Create");
        Frame();
        // A failed ASSERT in a helper returns from the helper only. The calling test goes on, so
        // what follows there can fail as well.
        ASSERT_TRUE(Shown("PuzzleEditor"));
    }
    PuzzleEditor& Editor() { return *PuzzleEditor::instance; }
    // All the keys go in before a single frame is run, as if pressed together. The verdict is
    // still pending after that frame, so a test that wants to read it runs one more.
    void Keys(std::initializer_list<engine::Key> keys) {
        for (engine::Key k : keys) engine->KeyDown({k});
        Frame();
    }
    // Each given typed as a player with a keyboard does: the arrows to its cell, then its digit,
    // one frame per given. Cells that hold another digit than wanted are emptied on the way.
    void TypeWithKeys(const logic::Grid& wanted) {
        for (int c = 0; c < 81; ++c) {
            // Cells that already hold the wanted digit are skipped, so going from one puzzle to
            // another costs only the differences, and a wanted 0 over an old digit is handled as a
            // deletion.
            if (Editor().Givens()[std::size_t(c)] == wanted[std::size_t(c)]) continue;
            // The way starts at the cell selected now, first along the rows and then along the
            // columns. From cell 80 to cell 40, that is from row 9, column 9 to row 5, column 5,
            // it takes four Ups and four Lefts.
            int at = Editor().Selected();
            for (int r = at / 9; r < c / 9; ++r) engine->KeyDown({engine::Key::Down});
            for (int r = at / 9; r > c / 9; --r) engine->KeyDown({engine::Key::Up});
            for (int k = at % 9; k < c % 9; ++k) engine->KeyDown({engine::Key::Right});
            for (int k = at % 9; k > c % 9; --k) engine->KeyDown({engine::Key::Left});
            const int d = wanted[std::size_t(c)];
            // The digit's key is found by counting on from Digit0, which needs the ten digit keys
            // to stand in order in the enumeration: Digit0 + 7 is Digit7. A wanted 0 becomes
            // Delete instead.
            engine->KeyDown({d ? static_cast<engine::Key>(static_cast<int>(engine::Key::Digit0) + d) : engine::Key::Delete});
            Frame();
        }
        Frame();  // the verdict comes with the first frame without a keystroke
    }
    std::string Title() { return TextOf("PuzzleEditor/Verdict/Title"); }
    std::string Detail() { return TextOf("PuzzleEditor/Verdict/Detail"); }
    // Asks both for a button that can be pressed and for a veil that is off, so a Play that looks
    // open but is not, or the other way round, counts as not offered.
    bool PlayOffered() {
        engine::Node* play = Find("PuzzleEditor/Buttons/Play");
        return play->GetButton()->Interactable() && !Find("PuzzleEditor/Buttons/Play/Veil")->ActiveSelf();
    }
    // Only the cells marked as given, with 0 elsewhere. Digits the player entered are left out,
    // and BoardDigits below returns them together with the givens. Comparing both tells a digit
    // that was brought along as progress from one taken for part of the puzzle.
    logic::Grid BoardGivens() {
        logic::Grid g{};
        const play::Board& b = play::Session::Current().board();
        for (int c = 0; c < 81; ++c)
            if (b.Given(c)) g[std::size_t(c)] = static_cast<std::uint8_t>(b.Digit(c));
        return g;
    }
    logic::Grid BoardDigits() {
        logic::Grid g{};
        for (int c = 0; c < 81; ++c) g[std::size_t(c)] = static_cast<std::uint8_t>(play::Session::Current().board().Digit(c));
        return g;
    }
    // An empty optional stands for a clipboard that holds no text at all, which is a different
    // case from a text made of blanks.
    void Paste(std::optional<std::string> text) {
        clipboard.text = std::move(text);
        Press("NewGamePanel/Sheet/Paste");
        Frame();
    }

    engine::FakeClipboard clipboard;
    engine::RecordingPuzzlePrinter printer;
    fs::path folder;
    std::string previousDataDir;
};

}  // namespace

// The cases are typed into the same editor one after another, each over the grid of the one
// before. So the verdict has to be right after digits were changed and removed, and not only after
// a fresh start.
TEST_F(OwnPuzzles, AnyPuzzleTypedInGetsItsVerdictOnTheScreen) {
    HomeOverAGame();
    OpenEditor();
    // A puzzle of each tier is a shipped level of it: its tier, and a technique of its level.
    const std::vector<std::string> easy = {"naked single", "hidden single"};
    const std::vector<std::string> medium = {"pointing", "claiming", "naked pair", "hidden pair"};
    const std::vector<std::string> hard = {"naked triple", "hidden triple", "X-Wing"};
    const std::vector<std::string> expert = {"Swordfish", "XY-Wing", "XYZ-Wing", "Skyscraper", "Two-String Kite"};
    struct Case {
        const char* name;
        logic::Grid givens;
        const char* title;
        std::string detail;  // the whole text, or the tier that starts it
        // When this list is empty, the detail is compared as a whole. Otherwise the detail only
        // has to begin with the tier, and the technique it names has to be one of these.
        std::vector<std::string> techniques;
    } cases[] = {
        {"nothing typed", {}, "Type the givens", "Select a cell and type its digit. The verdict follows every digit.", {}},
        {"two 5s in row 1", WithDigits({}, {{0, 5}, {5, 5}, {40, 1}}), "No solution", "Two 5s in row 1.", {}},
        {"a cell with no digit left", kDeadEnd, "No solution", "These givens leave the grid no way to be filled.", {}},
        {"a few givens", WithDigits({}, {{0, 1}, {10, 2}, {20, 3}, {80, 9}}), "Several solutions",
         "Add givens until only one solution is left.", {}},
        {"Easy level 0", GivensOf("Easy/Level_0"), "One solution", "Easy", easy},
        {"Medium level 0", GivensOf("Medium/Level_0"), "One solution", "Medium", medium},
        {"Hard level 3", GivensOf("Hard/Level_3"), "One solution", "Hard", hard},
        {"Expert level 0", GivensOf("Expert/Level_0"), "One solution", "Expert", expert},
        {"Expert level 7", GivensOf("Expert/Level_7"), "One solution", "Expert", expert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypeWithKeys(c.givens);
        ASSERT_EQ(Editor().Givens(), c.givens);
        EXPECT_EQ(Title(), c.title);
        // The title is turned into a std::string because comparing two char pointers with == would
        // compare addresses and not texts.
        EXPECT_EQ(PlayOffered(), std::string(c.title) == "One solution");
        if (c.techniques.empty()) {
            EXPECT_EQ(Detail(), c.detail);
            continue;
        }
        ASSERT_EQ(Detail().rfind(c.detail + ". Hardest step: ", 0), 0u) << Detail();
        // The 16 characters skipped after the tier are ". Hardest step: ". From "Easy. Hardest
        // step: naked single." this leaves "naked single.", and the search below drops the full
        // stop.
        const std::string named = Detail().substr(c.detail.size() + 16);
        EXPECT_NE(std::find(c.techniques.begin(), c.techniques.end(), named.substr(0, named.size() - 1)), c.techniques.end())
            << named;
    }
    // The clashing givens are marked, and only they.
    TypeWithKeys(WithDigits({}, {{0, 5}, {5, 5}, {40, 1}}));
    // The 5s in cells 0 and 5 stand in the same row and are marked. The 1 in cell 40 clashes with
    // nothing and must stay unmarked, and so must every empty cell.
    for (int cell = 0; cell < 81; ++cell)
        EXPECT_EQ(Find("PuzzleEditor/Cell" + std::to_string(cell) + "/ClashMark")->ActiveSelf(), cell == 0 || cell == 5) << cell;
}

TEST_F(OwnPuzzles, TheDigitShowsWithItsKeyAndTheVerdictFollowsOnceTheKeysStop) {
    HomeOverAGame();
    OpenEditor();
    // Three keys in one frame, as from a fast typist: both digits and the clash at once, the
    // grader's verdict not yet.
    Keys({engine::Key::Digit5, engine::Key::Right, engine::Key::Digit5});
    EXPECT_EQ(TextOf("PuzzleEditor/Cell0/Digit"), "5");
    EXPECT_EQ(TextOf("PuzzleEditor/Cell1/Digit"), "5");
    EXPECT_TRUE(Find("PuzzleEditor/Cell1/ClashMark")->ActiveSelf());
    // The digits and the clash mark are there after the frame that brought the keys, but the title
    // is still the old one. The next frame has no keystroke, and it is the one that brings the
    // verdict.
    EXPECT_TRUE(Editor().VerdictPending());
    EXPECT_EQ(Title(), "Type the givens");
    Frame();
    EXPECT_FALSE(Editor().VerdictPending());
    EXPECT_EQ(Title(), "No solution");
    EXPECT_EQ(Detail(), "Two 5s in row 1.");
    // 0 and Backspace empty a cell too; Clear empties them all.
    Keys({engine::Key::Digit0});
    Frame();
    EXPECT_EQ(Title(), "Several solutions");
    // Cell 1 was emptied by the 0 before, which left a lone 5 in cell 0 and so several solutions.
    // Left goes back to that cell, and Backspace empties the grid.
    Keys({engine::Key::Left, engine::Key::Backspace});
    Frame();
    EXPECT_EQ(Title(), "Type the givens");
}

TEST_F(OwnPuzzles, WithoutAPointerTabWalksTheEditorsControlsAndEscapeGoesBack) {
    HomeOverAGame();
    OpenEditor();
    std::set<std::string> reached;
    // The focus may come past the same control more than once in twenty steps, so the names are
    // gathered in a set. A step on which nothing has the focus adds no name.
    for (int k = 0; k < 20; ++k) {
        Keys({engine::Key::Tab});
        if (engine::Node* n = kit::KeyboardFocus::instance->Focused()) reached.insert(n->Name());
    }
    for (const char* name : {"Back", "Key1", "Key9", "Erase", "Clear"}) EXPECT_TRUE(reached.count(name)) << name;
    EXPECT_FALSE(reached.count("Play")) << "not before there is one solution";
    for (const std::string& name : reached) EXPECT_NE(name.rfind("Cell", 0), 0u) << "the arrows walk the cells, not Tab";
    // The arrows stay the board's while the focus shows.
    const int before = Editor().Selected();
    // The focus is still showing from the Tab steps, yet Down has to move the board's selection by
    // one row, which is nine cells, and not the focus.
    Keys({engine::Key::Down});
    EXPECT_EQ(Editor().Selected(), before + 9);
    Keys({engine::Key::Escape});
    Frame();
    EXPECT_FALSE(Shown("PuzzleEditor"));
    EXPECT_TRUE(Shown("NewGamePanel"));
}

TEST_F(OwnPuzzles, WithThePointerTheStripAndPlayTheEditorStartsACustomGame) {
    HomeOverAGame();
    // The ordinary game's save is read before the editor is used and compared as a whole text
    // after the custom game has started. A custom game that wrote to the same key would show
    // there.
    const std::string ordinary = store->GetString("savedGame", "");
    OpenEditor();
    // Tapped in: a cell, then a digit of the strip; the eraser; Clear.
    Press("PuzzleEditor/Cell40");
    Press("PuzzleEditor/Keys/Key7");
    // Cells 40 and 41 are neighbours in row 5, so a second 7 gives a clash and no solution. The
    // eraser then works on cell 41, which is still selected, and the single 7 that is left allows
    // several solutions.
    Press("PuzzleEditor/Cell41");
    Press("PuzzleEditor/Keys/Key7");
    Frame();
    EXPECT_EQ(Title(), "No solution");
    Press("PuzzleEditor/Keys/Erase");
    Frame();
    EXPECT_EQ(Title(), "Several solutions");
    EXPECT_FALSE(PlayOffered());
    Press("PuzzleEditor/Buttons/Play");
    EXPECT_TRUE(Shown("PuzzleEditor")) << "Play waits for one solution";
    Press("PuzzleEditor/Buttons/Clear");
    EXPECT_EQ(Editor().Givens(), logic::Grid{});

    // Back to the sheet; the givens stay for the next visit.
    const logic::Grid medium = GivensOf("Medium/Level_0");
    TypeWithKeys(medium);
    // Leaving by the back button must not empty the editor: the same givens are expected when it
    // is opened again, and Play is offered for them without typing anything.
    Press("PuzzleEditor/TitleBar/Back");
    EXPECT_TRUE(Shown("NewGamePanel"));
    EXPECT_FALSE(Shown("PuzzleEditor"));
    Press("NewGamePanel/Sheet/Create");
    Frame();
    EXPECT_EQ(Editor().Givens(), medium);

    ASSERT_TRUE(PlayOffered());
    Press("PuzzleEditor/Buttons/Play");
    // The custom game needs some frames to begin. Only after them can the board be expected to be
    // uncovered and to accept input.
    engine->RunFor(1.0);
    EXPECT_FALSE(Shown("PuzzleEditor"));
    EXPECT_FALSE(menu->BoardCovered());
    ASSERT_TRUE(play::Session::Current().Kind().custom);
    EXPECT_EQ(BoardGivens(), medium);
    EXPECT_EQ(TextOf("TopBar/Mode"), "Custom");
    EXPECT_TRUE(sm->AcceptsPlayerInput());
    EXPECT_EQ(store->GetString("savedGame", ""), ordinary) << "the ordinary game waits behind it";
}

// Each case is pasted onto the same open sheet, so its message has to take the place of the one
// before. After each paste the sheet is still there, the editor has not opened, no custom game has
// begun and the saved game is the same text as at the start.
TEST_F(OwnPuzzles, APastedLineThatIsNoPuzzleSaysWhyAndChangesNothing) {
    HomeOverAGame();
    const std::string ordinary = store->GetString("savedGame", "");
    const std::string hard = logic::WritePuzzleLine(GivensOf("Hard/Level_3"));
    std::string nbsp = hard;
    // The character at index 9 is replaced, and the message calls it character 10 because it
    // counts from 1. In UTF-8 the no-break space takes two bytes, but it has to be reported as one
    // character.
    nbsp.replace(9, 1, "\xC2\xA0");
    std::string changed = hard + "," + hard;
    // The first grid takes 81 characters and the comma one, so the second grid begins at index 82,
    // and 82 + 2 is its third cell: row 1, column 3.
    changed[82 + 2] = '7';  // the second grid's row 1, column 3, where the puzzle gives 2
    struct Case {
        const char* name;
        std::optional<std::string> clipboard;
        std::string said;
    } cases[] = {
        {"no text", std::nullopt, "The clipboard holds no text."},
        {"blanks", " \n\t ", "The clipboard holds no puzzle: its text is empty."},
        {"a cell short", hard.substr(0, 80), "Cells in the puzzle: 80 instead of 81."},
        {"a letter", "..x" + hard.substr(3), "“x” at character 3 is not a digit, 0 or “.”."},
        {"a no-break space", nbsp, "“\xC2\xA0” (U+00A0) at character 10 is not a digit, 0 or “.”."},
        {"three grids", hard + "," + hard + "," + hard, "Grids in the text: 3. A puzzle is one, with at most one more for its solution or progress."},
        {"two 5s", "5....5" + std::string(75, '.'), "The puzzle has two 5s in row 1."},
        {"a changed given", changed, "The second grid has 7 at row 1, column 3, where the puzzle gives 2."},
        {"no solution", logic::WritePuzzleLine(kDeadEnd), "The puzzle has no solution."},
        {"several solutions", "1" + std::string(80, '.'), "The puzzle has more than one solution."},
    };
    OpenSheet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paste(c.clipboard);
        EXPECT_TRUE(Shown("NewGamePanel"));
        EXPECT_FALSE(Shown("PuzzleEditor"));
        EXPECT_TRUE(Shown("NewGamePanel/Sheet/Message/PasteError"));
        EXPECT_EQ(TextOf("NewGamePanel/Sheet/Message/PasteError"), c.said);
        EXPECT_FALSE(Shown("NewGamePanel/Sheet/Message/Warning"));
        EXPECT_FALSE(play::Session::Current().Kind().custom);
        EXPECT_EQ(store->GetString("savedGame", ""), ordinary);
    }
    // In Russian, the same facts.
    engine::Localization::Current().SelectLocale("ru");
    // The line is pasted again after the change of language, because the message is made when the
    // text is read. The count of 80 cells has to appear in the translated sentence too.
    Paste(hard.substr(0, 80));
    EXPECT_EQ(TextOf("NewGamePanel/Sheet/Message/PasteError"), "Клеток в головоломке: 80 вместо 81.");
    engine::Localization::Current().SelectLocale("en");
    // The sheet opened again says what it said before a paste.
    Press("NewGamePanel/Sheet/Header/Close");
    OpenSheet();
    EXPECT_FALSE(Shown("NewGamePanel/Sheet/Message/PasteError"));
    EXPECT_TRUE(Shown("NewGamePanel/Sheet/Message/Warning"));
}

// What the line holds decides where it leads. Givens alone open the editor, where the player still
// has to press Play, while a line with a second grid of progress goes straight to the board.
TEST_F(OwnPuzzles, APastedPuzzleOpensInTheEditorAndAPastedGameStartsAtOnce) {
    HomeOverAGame();
    const logic::Grid hard = GivensOf("Hard/Level_3");
    OpenSheet();
    Paste(logic::WritePuzzleLine(hard));
    ASSERT_TRUE(Shown("PuzzleEditor"));
    EXPECT_EQ(Editor().Givens(), hard);
    EXPECT_EQ(Title(), "One solution") << "judged on arrival";
    Keys({engine::Key::Return});  // Play
    engine->RunFor(1.0);
    ASSERT_TRUE(play::Session::Current().Kind().custom);
    EXPECT_EQ(BoardGivens(), hard);

    // A line with progress: the game as it was brought, wrong digit and all.
    const logic::Grid easy = GivensOf("Easy/Level_1");
    // The line written here holds the givens only, and reading it also works out the solution. The
    // test takes from there the digit that belongs in the first open cell.
    logic::PuzzleLine solved = *logic::ReadPuzzleLine(logic::WritePuzzleLine(easy));
    logic::Grid progress = easy;
    int open = 0;
    while (easy[std::size_t(open)]) ++open;
    progress[std::size_t(open)] = solved.solution[std::size_t(open)];
    int second = open + 1;
    while (easy[std::size_t(second)]) ++second;
    progress[std::size_t(second)] = solved.solution[std::size_t(open)] == 9 ? 1 : 9;
    // The custom game from the first half is still running, so the way to the sheet leads through
    // the pause and the home screen again.
    menu->PauseGame();
    Frame();
    OpenSheet();
    Paste(logic::WritePuzzleLine(easy, progress));
    engine->RunFor(1.0);
    EXPECT_FALSE(Shown("PuzzleEditor"));
    EXPECT_FALSE(menu->BoardCovered());
    ASSERT_TRUE(play::Session::Current().Kind().custom);
    EXPECT_EQ(BoardGivens(), easy);
    // The whole board is compared, entered digits included, so nothing the line brought may be
    // dropped, corrected or added.
    EXPECT_EQ(BoardDigits(), progress);
}

TEST_F(OwnPuzzles, CopyPutsTheGameOnTheClipboardAsALineThatPastesBackToTheSameGame) {
    HomeOverAGame();
    const logic::Grid easy = GivensOf("Easy/Level_0");
    // Nothing entered yet: the givens alone.
    Press("MenuDialog/HomeTab/Copy");
    EXPECT_EQ(clipboard.text, logic::WritePuzzleLine(easy));
    EXPECT_EQ(engine::Toast::Current(), "Puzzle copied");

    // A right digit and a wrong one: both in the second grid.
    menu->ResumeGame();
    engine->RunFor(0.5);
    const int right = FirstOpenCell();
    TapCell(right);
    TapDigit(Cell(right)->andNum);
    // Asked again once the first digit is in, this returns another cell, because the first one is
    // no longer open.
    const int wrong = FirstOpenCell();
    TapCell(wrong);
    TapDigit(ConflictingDigit(wrong));
    const logic::Grid digits = BoardDigits();
    menu->PauseGame();
    Press("MenuDialog/HomeTab/Copy");
    ASSERT_TRUE(clipboard.text);
    EXPECT_EQ(*clipboard.text, logic::WritePuzzleLine(easy, digits));
    // The text is not only compared but also read back, so the givens and the entered digits are
    // shown to come out of the line separately.
    auto line = logic::ReadPuzzleLine(*clipboard.text);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->givens, easy);
    ASSERT_TRUE(line->progress);
    EXPECT_EQ(*line->progress, digits);

    // Pasted back, it is the same game, as the player's own.
    OpenSheet();
    // Pressed directly and not through the Paste helper, which would overwrite the text that Copy
    // has just put on the clipboard.
    Press("NewGamePanel/Sheet/Paste");
    engine->RunFor(1.0);
    ASSERT_TRUE(play::Session::Current().Kind().custom) << TextOf("NewGamePanel/Sheet/Message/PasteError");
    EXPECT_EQ(BoardGivens(), easy);
    EXPECT_EQ(BoardDigits(), digits);
}

TEST_F(OwnPuzzles, ThePrintPanelWritesThePuzzleOnTheBoardOrLevelsOfADifficultyAndOpensThem) {
    HomeOverAGame();
    Press("MenuDialog/HomeTab/Print");
    ASSERT_TRUE(Shown("PrintPanel"));
    Press("PrintPanel/PrintButton");
    ASSERT_EQ(printer.written.size(), 1u);
    const engine::PrintJob& current = printer.written[0].job;
    ASSERT_EQ(current.puzzles.size(), 1u);
    const logic::Grid easy = GivensOf("Easy/Level_0");
    EXPECT_TRUE(std::equal(easy.begin(), easy.end(), current.puzzles[0].cells.begin()));
    EXPECT_EQ(current.puzzles[0].difficulty, "Easy");
    EXPECT_EQ(current.puzzles[0].id, "#0");
    // For the ordinary game the file is named after the difficulty in small letters and the
    // level's number: Easy and #0 give sudoku-easy-0.pdf.
    EXPECT_EQ(printer.written[0].path, (folder / "sudoku-easy-0.pdf").string());
    ASSERT_FALSE(browser.opened.empty());
    EXPECT_EQ(browser.opened.back(), engine::FileUrl(printer.written[0].path));
    EXPECT_FALSE(Shown("PrintPanel"));
    EXPECT_EQ(engine::Toast::Current(), "The PDF opens in your viewer");

    // Six Expert levels, six a page; the count stops at 1 and at 12.
    Press("MenuDialog/HomeTab/Print");
    Press("PrintPanel/NewPuzzles");
    Press("PrintPanel/Difficulties/Expert");
    // Five presses bring the count down to 1. Fourteen presses on More would lead from there to
    // 15, so the count has to stop at 12, and six on Fewer then leave the 6 that are printed.
    for (int k = 0; k < 5; ++k) Press("PrintPanel/Fewer");
    EXPECT_EQ(TextOf("PrintPanel/Count"), "1");
    EXPECT_FALSE(Find("PrintPanel/Fewer")->GetButton()->Interactable());
    for (int k = 0; k < 14; ++k) Press("PrintPanel/More");
    EXPECT_EQ(TextOf("PrintPanel/Count"), "12");
    EXPECT_FALSE(Find("PrintPanel/More")->GetButton()->Interactable());
    for (int k = 0; k < 6; ++k) Press("PrintPanel/Fewer");
    Press("PrintPanel/PerPage6");
    Press("PrintPanel/PrintButton");
    ASSERT_EQ(printer.written.size(), 2u);
    const engine::PrintJob& set = printer.written[1].job;
    EXPECT_EQ(set.perPage, 6);
    ASSERT_EQ(set.puzzles.size(), 6u);
    // The set keeps each id once, so six entries at the end mean that no level was printed twice.
    // An id such as #7 without its first character names the level file that the printed cells are
    // compared with.
    std::set<std::string> ids;
    for (const engine::PrintedPuzzle& p : set.puzzles) {
        EXPECT_EQ(p.difficulty, "Expert");
        ids.insert(p.id);
        const logic::Grid level = GivensOf("Expert/Level_" + p.id.substr(1));
        EXPECT_TRUE(std::equal(level.begin(), level.end(), p.cells.begin())) << p.id;
    }
    EXPECT_EQ(ids.size(), 6u) << "six different levels";
    EXPECT_EQ(printer.written[1].path, (folder / "sudoku-6-expert.pdf").string());

    // What goes wrong is said on the panel, which stays.
    FullDisk full;
    // The printer here and the browser below are local objects known to the app by pointer. Each
    // has to be replaced by the fixture's own again before the test ends, or the pointer would
    // outlive the object.
    engine::PuzzlePrinter::SetCurrent(&full);
    Press("MenuDialog/HomeTab/Print");
    Press("PrintPanel/PrintButton");
    EXPECT_TRUE(Shown("PrintPanel"));
    EXPECT_EQ(TextOf("PrintPanel/Note"), "The PDF could not be written (disk full).");
    engine::PuzzlePrinter::SetCurrent(&printer);
    NoViewer none;
    engine::Browser::SetCurrent(&none);
    // The panel is still open after the failed write, so the same button is pressed again. The
    // printer works this time and only the viewer is absent, so the note gives the place of the
    // saved file instead of an error.
    Press("PrintPanel/PrintButton");
    EXPECT_TRUE(Shown("PrintPanel"));
    EXPECT_NE(TextOf("PrintPanel/Note").find("No program opened the PDF; it is saved as "), std::string::npos);
    engine::Browser::SetCurrent(&browser);
}

TEST_F(OwnPuzzles, APlayersOwnPuzzleIsPrintedWithItsGradeAndItsId) {
    HomeOverAGame();
    const logic::Grid hard = GivensOf("Hard/Level_3");
    OpenSheet();
    Paste(logic::WritePuzzleLine(hard));
    Keys({engine::Key::Return});
    engine->RunFor(3.0);
    menu->PauseGame();
    Press("MenuDialog/HomeTab/Print");
    // A player's own puzzle has no level number, so it is shown by its grade and the id worked out
    // from its givens. The file takes its name from the same id, where an ordinary level's has the
    // difficulty and the number.
    EXPECT_EQ(TextOf("PrintPanel/ThisPuzzle/About"), "Hard · " + logic::PuzzleId(hard));
    Press("PrintPanel/PrintButton");
    ASSERT_EQ(printer.written.size(), 1u);
    EXPECT_EQ(printer.written[0].job.puzzles[0].difficulty, "Hard");
    EXPECT_EQ(printer.written[0].job.puzzles[0].id, logic::PuzzleId(hard));
    EXPECT_EQ(printer.written[0].path, (folder / ("sudoku-" + logic::PuzzleId(hard) + ".pdf")).string());
}

TEST_F(OwnPuzzles, APuzzleFromTheCommandLineIsPlayedAndTheNextRunCarriesItOn) {
    MarkFirstRunDone();
    const std::string line = logic::WritePuzzleLine(GivensOf("Medium/Level_0"));
    LaunchOptions options;
    options.puzzle = logic::ReadPuzzleLine(line);
    ASSERT_TRUE(options.puzzle);
    Launch(options);
    engine->RunFor(1.0);
    // Launch is called directly here, so the fixture's pointer to the menu is set by hand to the
    // menu of the new run. The repeated launches below do the same.
    menu = MainMenu::intance;
    ASSERT_TRUE(play::Session::Current().Kind().custom);
    EXPECT_FALSE(menu->BoardCovered());
    const int cell = FirstOpenCell();
    TapCell(cell);
    TapDigit(Cell(cell)->andNum);
    engine->RunFor(6.0);
    const float played = GameManager::GameTime();
    ASSERT_GE(played, 5.0f);

    // The next run, with no ordinary game ever played: the same puzzle with its digit and clock.
    auto again = [&](LaunchOptions o) {
        Launch(o);
        engine->RunFor(1.0);
        menu = MainMenu::intance;
        ASSERT_TRUE(play::Session::Current().Kind().custom);
        EXPECT_EQ(BoardGivens(), GivensOf("Medium/Level_0"));
        EXPECT_EQ(Cell(cell)->num, Cell(cell)->andNum);
    };
    ASSERT_NO_FATAL_FAILURE(again({}));
    EXPECT_TRUE(menu->IsMenuShowing());
    // A second has been run since the launch, yet the clock has to read exactly what was played:
    // the game comes back paused behind the menu.
    EXPECT_FLOAT_EQ(GameManager::GameTime(), played);
    // The 0 written before the number holds for times under ten seconds. About seven were played
    // here, which gives a text such as "Custom - 00 : 07".
    EXPECT_EQ(TextOf("MenuDialog/HomeTab/Continue/Mode"), "Custom - 00 : 0" + std::to_string(static_cast<int>(played)));
    // The same line once more carries it on, straight into play.
    ASSERT_NO_FATAL_FAILURE(again(options));
    EXPECT_FALSE(menu->BoardCovered());
    // This launch goes straight into play, so the clock may already have moved on. It must not
    // have begun again at 0.
    EXPECT_GE(GameManager::GameTime(), played);
}

// The ordinary save and its clock are noted first. The own puzzle is then brought one digit short
// of its end, and winning it must leave no custom game behind: the session is back to the ordinary
// game, with the same save and the same clock.
TEST_F(OwnPuzzles, WonTheOwnPuzzleGivesTheOrdinaryGameBackAndNewGameOffersTheSheet) {
    HomeOverAGame();
    const std::string ordinary = store->GetString("savedGame", "");
    const float ordinaryClock = GameManager::GameTime();
    // Easy level 1 brought all but solved.
    const logic::Grid easy = GivensOf("Easy/Level_1");
    logic::PuzzleLine line = *logic::ReadPuzzleLine(logic::WritePuzzleLine(easy));
    logic::Grid progress = line.solution;
    // Counting down from cell 80 past the givens finds the last open cell. Only that one is set to
    // 0 in the solved grid, since a given set to 0 would no longer agree with the puzzle.
    int last = 80;
    while (easy[std::size_t(last)]) --last;
    progress[std::size_t(last)] = 0;
    OpenSheet();
    Paste(logic::WritePuzzleLine(easy, progress));
    engine->RunFor(1.0);
    ASSERT_TRUE(play::Session::Current().Kind().custom);
    TapCell(last);
    TapDigit(line.solution[std::size_t(last)]);
    // The win card does not come with the last digit but some seconds later, so the test lets the
    // time pass before looking for it.
    engine->RunFor(8.0);
    ASSERT_TRUE(Shown("GameCompleted"));
    Press("GameCompleted/Card/NewGame");
    Frame();
    EXPECT_TRUE(Shown("NewGamePanel"));
    EXPECT_TRUE(menu->IsMenuShowing());
    EXPECT_FALSE(play::Session::Current().Kind().custom);
    EXPECT_EQ(store->GetString("savedGame", ""), ordinary);
    EXPECT_FLOAT_EQ(GameManager::GameTime(), ordinaryClock);
}
