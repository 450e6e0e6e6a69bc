// Printed puzzles: where the boards go on a page, the PDF cairo writes (read back with poppler's
// pdfinfo, pdftotext and pdftoppm), and the viewer it is opened in.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Browser.h"
#include "platform/PuzzlePrinter.h"
#include "platform/desktop/CairoPuzzlePrinter.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// A folder for one test, removed afterwards.
struct TempDir {
    // The name joins the running test and the process id, so tests and parallel runs do not share
    // a folder. current_test_info() is null outside a test, so a TempDir may only be made inside
    // one.
    fs::path path = fs::temp_directory_path() /
                    ("sudoku-print-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(::getpid()));
    TempDir() {
        // Clears what an earlier run with the same process id may have left.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Gives a string rather than a path, ready to be joined into a shell command.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

bool HavePoppler() { return std::system("command -v pdftotext >/dev/null && command -v pdftoppm >/dev/null") == 0; }

// Collects standard output only and drops the exit status. A command that fails therefore shows up
// as text or a file missing from the checks that follow.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    // Appends by count, so form feeds and zero bytes survive; the loop ends when fread returns 0.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puzzle k: a different scatter of givens each, and an id without digits, so that the digits
// pdftotext finds on a page are the givens drawn there.
PrintedPuzzle Puzzle(int k) {
    PrintedPuzzle p;
    for (int c = 0; c < 81; ++c) {
        // The values run from 0 to 12, and 0 and 10 to 12 become empty cells. For k = 0 the first
        // cells are 0, 7, 1, 8, 2, 9, 3, and then 10, which is left empty. Each k shifts the
        // pattern, which first repeats at k = 13, beyond the largest job here of 12 puzzles.
        int v = (c * 7 + k * 5) % 13;
        p.cells[c] = static_cast<std::uint8_t>(v <= 9 ? v : 0);
    }
    p.difficulty = "Hard";
    // Two letters count in base 26: k = 0 gives "id-AA", k = 1 "id-AB" and k = 26 "id-BA".
    p.id = std::string("id-") + static_cast<char>('A' + k / 26) + static_cast<char>('A' + k % 26);
    return p;
}

// Takes both numbers unchecked, so a test can also build jobs that printers must refuse, such as
// Job(0, 1) or Job(3, 3).
PrintJob Job(int count, int perPage) {
    PrintJob job;
    job.perPage = perPage;
    for (int k = 0; k < count; ++k) job.puzzles.push_back(Puzzle(k));
    return job;
}

int Givens(const PrintedPuzzle& p) {
    return static_cast<int>(std::count_if(p.cells.begin(), p.cells.end(), [](std::uint8_t v) { return v != 0; }));
}

CairoPuzzlePrinter Printer() {
    return CairoPuzzlePrinter(SUDOKU_ASSETS "/fonts/DejaVuSans.ttf", SUDOKU_ASSETS "/fonts/DejaVuSans-Bold.ttf");
}

// A page as pdftoppm draws it in grey, one byte a pixel.
struct Gray {
    int width = 0, height = 0;
    std::string pixels;
    // A point off the page gives -1, which is below every grey value. The cast to unsigned char
    // matters where char is signed: white, 255, would otherwise read as -1 too.
    int At(double x, double y) const {
        int px = static_cast<int>(x), py = static_cast<int>(y);
        if (px < 0 || py < 0 || px >= width || py >= height) return -1;
        return static_cast<unsigned char>(pixels[static_cast<size_t>(py) * width + px]);
    }
    // The darkest pixel of a square of `r` around a point.
    int Darkest(double x, double y, int r) const {
        // Starts from white, so any darker pixel in the square replaces it.
        int dark = 255;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) dark = std::min(dark, At(x + dx, y + dy));
        return dark;
    }
};

// Reads a binary PGM: a text header of magic, width, height and highest value, then the raw
// pixels. A file that is missing or of another shape gives an empty Gray with width 0, which the
// caller's width check catches.
Gray ReadPgm(const std::string& path) {
    std::string data = Slurp(path);
    std::istringstream in(data);
    std::string magic;
    int maxValue = 0;
    Gray g;
    in >> magic >> g.width >> g.height >> maxValue;
    // Exactly one whitespace byte separates header and pixels. Skipping more would swallow pixels
    // whose values happen to look like whitespace.
    in.get();
    // A highest value of 255 means one byte a pixel, which At relies on.
    if (magic != "P5" || maxValue != 255) return {};
    g.pixels = data.substr(static_cast<size_t>(in.tellg()));
    if (g.pixels.size() != static_cast<size_t>(g.width) * g.height) return {};
    return g;
}

}  // namespace

TEST(PrintLayout, EveryCountAPageHoldsItsBoardsApartInsideThePage) {
    // Larger than any board, so the first layout passes; after that each fuller page must have
    // smaller boards than the one before.
    double lastSide = 1e9;
    for (int perPage : {1, 2, 4, 6}) {
        SCOPED_TRACE(perPage);
        std::vector<BoardPlace> places = PageLayout(perPage);
        ASSERT_EQ(places.size(), static_cast<size_t>(perPage));
        for (size_t i = 0; i < places.size(); ++i) {
            const BoardPlace& p = places[i];
            EXPECT_EQ(p.side, places[0].side);
            // Coordinates are in points, with y growing down the page; 30 points are kept free at
            // the edges.
            EXPECT_GE(p.x, 30);
            EXPECT_GE(p.y, 30);
            EXPECT_LE(p.x + p.side, kPageWidth - 30);
            // The caption sits under its board, inside the page.
            EXPECT_GT(p.captionY - p.captionSize, p.y + p.side);
            EXPECT_LE(p.captionY, kPageHeight - 30);
            EXPECT_DOUBLE_EQ(p.captionX, p.x + p.side / 2);
            for (size_t k = 0; k < i; ++k) {
                const BoardPlace& q = places[k];
                // Two boards are apart if 10 points lie between them sideways, or between the
                // earlier one's caption and the later one's top. The earlier board is never the
                // lower one, so the opposite vertical case is not needed.
                bool apart = q.x + q.side + 10 <= p.x || p.x + p.side + 10 <= q.x || q.captionY + 10 <= p.y;
                EXPECT_TRUE(apart) << "boards " << k << " and " << i << " touch";
                // Reading order: left to right, then down.
                EXPECT_TRUE(q.y < p.y || (q.y == p.y && q.x < p.x)) << k << " before " << i;
            }
        }
        EXPECT_LT(places[0].side, lastSide);
        lastSide = places[0].side;
        // Six a page still leave cells a pencil can write in: 8 mm.
        EXPECT_GT(places[0].side / 9, 8 / 25.4 * 72);
    }
    // A count without a layout gives no places at all.
    EXPECT_TRUE(PageLayout(3).empty());
}

TEST(PrintJobs, CountsAPageAndWhatNoPrinterTakes) {
    // The smallest layout that holds the count is chosen, so 3 puzzles take the page of 4 and 5
    // the page of 6. More than six stay at 6 a page and run on to further pages.
    for (auto [count, perPage] : {std::pair{1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 6}, {12, 6}}) {
        EXPECT_EQ(BoardsPerPageFor(count), perPage) << count;
    }
    EXPECT_EQ(PageCount(Job(12, 6)), 2);
    // Page counts round up: 7 boards at 4 a page fill one page and leave 3 for a second.
    EXPECT_EQ(PageCount(Job(7, 4)), 2);
    EXPECT_EQ(PageCount(Job(1, 2)), 1);

    PrintJob beyondNine = Job(1, 1);
    beyondNine.puzzles[0].cells[40] = 10;
    struct Case {
        PrintJob job;
        const char* error;
    };
    // Both printers must refuse the same jobs with the same words, so that a test using the
    // recording one sees the errors the real one gives.
    RecordingPuzzlePrinter recording;
    for (const Case& c : {Case{Job(0, 1), "nothing to print"}, Case{Job(3, 3), "a page holds 1, 2, 4 or 6 boards, not 3"},
                          Case{beyondNine, "puzzle id-AA holds a cell beyond 9"}}) {
        std::string error;
        EXPECT_FALSE(recording.WritePdf(c.job, "/tmp/unused.pdf", error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(Printer().WritePdf(c.job, "/tmp/unused.pdf", error));
        EXPECT_EQ(error, c.error);
    }
    // A refused job is not recorded as written.
    EXPECT_TRUE(recording.written.empty());
}

TEST(CairoPrinter, WritesThePagesAndTheBoardsItWasGiven) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    TempDir dir;
    // Covers full pages and partly filled last ones: 5 at 2 a page end with a single board, 7 at 4
    // with three.
    for (auto [count, perPage] : {std::pair{1, 1}, {5, 2}, {7, 4}, {12, 6}, {6, 6}}) {
        SCOPED_TRACE(std::to_string(count) + " puzzles, " + std::to_string(perPage) + " a page");
        PrintJob job = Job(count, perPage);
        std::string file = dir / ("job" + std::to_string(count) + "-" + std::to_string(perPage) + ".pdf");
        std::string error;
        ASSERT_TRUE(Printer().WritePdf(job, file, error)) << error;
        int pages = PageCount(job);
        // The line break after the number keeps a count of 1 from matching 12.
        EXPECT_NE(Output("pdfinfo '" + file + "'").find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos);

        std::string text = Output("pdftotext -layout '" + file + "' -");
        std::vector<std::string> pageTexts;
        // pdftotext ends every page with a form feed, so each one found closes a page's text.
        for (size_t from = 0, to; (to = text.find('\f', from)) != std::string::npos; from = to + 1)
            pageTexts.push_back(text.substr(from, to - from));
        ASSERT_EQ(pageTexts.size(), static_cast<size_t>(pages));
        for (int page = 0; page < pages; ++page) {
            const std::string& t = pageTexts[page];
            int givens = 0;
            // For 7 puzzles at 4 a page, the second page covers k = 4 to 6.
            for (int k = page * perPage; k < std::min(count, (page + 1) * perPage); ++k) {
                const PrintedPuzzle& p = job.puzzles[k];
                givens += Givens(p);
                size_t at = t.find(p.id);
                EXPECT_NE(at, std::string::npos) << p.id << " on page " << page + 1;
                // If the id was not found, at + 1 wraps round to 0 and the search finds nothing
                // again, so only the check above fails.
                EXPECT_EQ(t.find(p.id, at + 1), std::string::npos) << p.id << " twice";
            }
            // Counts digits over the whole page, captions included, which works because neither
            // the ids nor "Hard" contain any.
            EXPECT_EQ(std::count_if(t.begin(), t.end(), [](char c) { return c >= '1' && c <= '9'; }), givens)
                << "page " << page + 1;
            EXPECT_EQ(std::count(t.begin(), t.end(), '0'), 0) << "an empty cell drawn as 0";
            size_t captions = 0;
            for (size_t at = t.find("Hard"); at != std::string::npos; at = t.find("Hard", at + 1)) ++captions;
            EXPECT_EQ(captions, static_cast<size_t>(std::min(count - page * perPage, perPage)));
        }
    }
}

TEST(CairoPrinter, DrawsEachBoardWhereTheLayoutPutsItWithTheGivensInTheirCells) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    TempDir dir;
    const double dpi = 72;  // a pixel a point
    for (int perPage : {1, 6}) {
        SCOPED_TRACE(perPage);
        PrintJob job = Job(perPage, perPage);
        std::string file = dir / "page.pdf";
        std::string error;
        ASSERT_TRUE(Printer().WritePdf(job, file, error)) << error;
        // With -singlefile pdftoppm adds no page number to the name, so the picture is page.pgm.
        Output("pdftoppm -gray -r " + std::to_string(static_cast<int>(dpi)) + " -singlefile '" + file + "' '" +
            (dir / "page") + "'");
        Gray page = ReadPgm(dir / "page.pgm");
        ASSERT_NEAR(page.width, kPageWidth, 1);
        std::vector<BoardPlace> places = PageLayout(perPage);
        for (int k = 0; k < perPage; ++k) {
            const BoardPlace& b = places[k];
            double cell = b.side / 9;
            for (int line = 0; line <= 9; line += 3) {
                // Box lines, across and down, at the middle of a cell's side.
                EXPECT_LT(page.Darkest(b.x + line * cell, b.y + 4.5 * cell, 1), 100) << "board " << k << " line " << line;
                EXPECT_LT(page.Darkest(b.x + 4.5 * cell, b.y + line * cell, 1), 100) << "board " << k << " line " << line;
            }
            int wrong = 0;
            for (int c = 0; c < 81; ++c) {
                double x = b.x + (c % 9 + 0.5) * cell, y = b.y + (c / 9 + 0.5) * cell;
                // The square reaches 0.2 of a cell from the centre, while the borders are 0.5
                // away, so grid lines do not count as ink.
                int darkest = page.Darkest(x, y, static_cast<int>(cell * 0.2));
                bool inked = darkest < 128;
                // Counts both kinds of mistake: ink in an empty cell and a given that was not
                // drawn.
                wrong += inked != (job.puzzles[k].cells[c] != 0);
            }
            EXPECT_EQ(wrong, 0) << "cells of board " << k << " inked where no given is, or blank where one is";
            EXPECT_LT(page.Darkest(b.captionX, b.captionY - b.captionSize / 3, static_cast<int>(b.side / 8)), 128)
                << "a caption under board " << k;
        }
        // The margins stay white.
        EXPECT_GT(page.Darkest(15, 15, 10), 240);
        // Each square spans 5 to 25 points from the edges, inside the 30 that the layout keeps
        // free.
        EXPECT_GT(page.Darkest(kPageWidth - 15, kPageHeight - 15, 10), 240);
    }
}

TEST(CairoPrinter, AWriteThatFailsLeavesWhatWasThereAndNoPartOfTheFile) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(Printer().WritePdf(Job(2, 2), dir / "no-such-folder/p.pdf", error));
    EXPECT_NE(error.find("cannot write " + (dir / "no-such-folder/p.pdf")), std::string::npos) << error;

    // A folder where the file should go: cairo writes beside it, and the move over it fails.
    fs::create_directories(dir.path / "taken");
    std::ofstream(dir / "taken/inside.txt") << "kept";
    EXPECT_FALSE(Printer().WritePdf(Job(2, 2), dir / "taken", error));
    EXPECT_EQ(Slurp(dir / "taken/inside.txt"), "kept");

    std::ofstream(dir / "old.pdf") << "an older file";
    // An ordinary file already there is replaced, and the new content must begin with the PDF
    // signature.
    ASSERT_TRUE(Printer().WritePdf(Job(2, 2), dir / "old.pdf", error)) << error;
    EXPECT_EQ(Slurp(dir / "old.pdf").rfind("%PDF-", 0), 0u);

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path)) left.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before comparing. The exact
    // list shows that neither failed write left a partial file.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"old.pdf", "taken"}));
}

TEST(PrintAndOpen, TheViewerOpensTheFileOnlyOnceItIsWritten) {
    RecordingPuzzlePrinter printer;
    FakeBrowser browser;
    // Both are locals installed as the current printer and browser, so they are taken out again at
    // the end of the test, before they are destroyed.
    PuzzlePrinter::SetCurrent(&printer);
    Browser::SetCurrent(&browser);
    std::string error;
    EXPECT_TRUE(PrintAndOpen(Job(3, 4), "/tmp/My puzzles/\xD1\x91.pdf", error)) << error;
    ASSERT_EQ(printer.written.size(), 1u);
    EXPECT_EQ(printer.written[0].path, "/tmp/My puzzles/\xD1\x91.pdf");
    EXPECT_EQ(printer.written[0].job.puzzles.size(), 3u);
    ASSERT_EQ(browser.opened.size(), 1u);
    // The path becomes a file URL: the space turns into %20 and the two UTF-8 bytes D1 91 into
    // %D1%91, while the slashes stay.
    EXPECT_EQ(browser.opened[0], "file:///tmp/My%20puzzles/%D1%91.pdf");
    EXPECT_TRUE(Browser::IsOpenableUrl(browser.opened[0]));

    // The refused job stops before the browser is asked, so the count of opened pages stays at 1.
    EXPECT_FALSE(PrintAndOpen(Job(0, 4), "/tmp/empty.pdf", error));
    EXPECT_EQ(error, "nothing to print");
    EXPECT_EQ(browser.opened.size(), 1u) << "nothing to open";
    PuzzlePrinter::SetCurrent(nullptr);
    Browser::SetCurrent(nullptr);
}
