#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One board of a printed sheet: its cells in reading order (0 empty, 1..9 a given) and the two
// texts under it, the difficulty and a short id.
struct PrintedPuzzle {
    std::array<std::uint8_t, 81> cells{};
    std::string difficulty;
    std::string id;
};

struct PrintJob {
    std::vector<PrintedPuzzle> puzzles;
    int perPage = 1;  // 1, 2, 4 or 6
};

// How many boards a page may hold.
bool IsBoardsPerPage(int n);
int PageCount(const PrintJob& job);
// Boards a page for `count` puzzles: all of them on one page up to six, six a page beyond.
int BoardsPerPageFor(int count);
// False with `error` for a job no printer takes: no puzzles, a bad count a page, a cell beyond 9.
bool CheckPrintJob(const PrintJob& job, std::string& error);

// A page is A4 portrait, in points (1/72 inch) from its top left; Letter paper takes it whole when
// a viewer fits it to the page.
inline constexpr double kPageWidth = 595.28;
inline constexpr double kPageHeight = 841.89;

// Where one board goes: its square, and the baseline of the caption centred under it.
struct BoardPlace {
    double x = 0, y = 0, side = 0;
    double captionX = 0, captionY = 0, captionSize = 0;
};

// The places of a full page of `perPage` boards, in reading order.
std::vector<BoardPlace> PageLayout(int perPage);

// Writes puzzles as a PDF for the player to print.
class PuzzlePrinter {
public:
    virtual ~PuzzlePrinter() = default;
    // Writes the whole file at `path` or leaves what was there; false with `error` when it could
    // not (a job without puzzles, a bad count a page, a folder it cannot write to).
    virtual bool WritePdf(const PrintJob& job, const std::string& path, std::string& error) = 0;

    // One that only remembers what it was asked until the app or a test sets another.
    static PuzzlePrinter& Current();
    static void SetCurrent(PuzzlePrinter* p);
};

// Remembers the jobs it was given and writes nothing (tests, off-screen runs).
class RecordingPuzzlePrinter : public PuzzlePrinter {
public:
    bool WritePdf(const PrintJob& job, const std::string& path, std::string& error) override;
    struct Written {
        PrintJob job;
        std::string path;
    };
    std::vector<Written> written;
};

// The job written at `path` by the current printer, then opened with the desktop's viewer (the
// Browser service), from which the player prints. False with `error` when either fails;
// `written` tells which.
bool PrintAndOpen(const PrintJob& job, const std::string& path, std::string& error, bool* written = nullptr);

// "file:///tmp/My%20puzzles.pdf": an absolute path as an address the opener takes.
std::string FileUrl(const std::string& path);

}  // namespace engine
