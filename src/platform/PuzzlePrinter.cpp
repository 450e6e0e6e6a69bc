/*
 * Checks print jobs, works out where boards sit on a page, and hands a job to the current printer
 * before opening the result through the Browser service. The default printer only records jobs,
 * and a printer set from outside is not owned. Page counts and layout accept the same board counts
 * as the job check, and answer 0 or an empty list for others.
 */
#include "platform/PuzzlePrinter.h"

#include <algorithm>
#include <filesystem>

#include "platform/Browser.h"
#include "platform/Log.h"

namespace engine {

namespace {
RecordingPuzzlePrinter g_unwired;
PuzzlePrinter* g_current = nullptr;

constexpr double kMargin = 40;
// Between boards side by side or one above the other.
constexpr double kGutter = 24;
// Past this a lone board only grows its cells beyond what a pencil needs.
constexpr double kLargestSide = 460;
}  // namespace

PuzzlePrinter& PuzzlePrinter::Current() { return g_current ? *g_current : g_unwired; }
void PuzzlePrinter::SetCurrent(PuzzlePrinter* p) { g_current = p; }

bool IsBoardsPerPage(int n) { return n == 1 || n == 2 || n == 4 || n == 6; }

int PageCount(const PrintJob& job) {
    if (!IsBoardsPerPage(job.perPage)) return 0;
    // Rounds up, so a part-filled last page counts: 7 puzzles at 6 a page give (7 + 5) / 6 = 2.
    return static_cast<int>((job.puzzles.size() + job.perPage - 1) / job.perPage);
}

int BoardsPerPageFor(int count) {
    for (int n : {1, 2, 4})
        if (count <= n) return n;
    return 6;
}

bool CheckPrintJob(const PrintJob& job, std::string& error) {
    if (job.puzzles.empty()) {
        error = "nothing to print";
        return false;
    }
    if (!IsBoardsPerPage(job.perPage)) {
        error = "a page holds 1, 2, 4 or 6 boards, not " + std::to_string(job.perPage);
        return false;
    }
    for (const PrintedPuzzle& p : job.puzzles) {
        if (std::any_of(p.cells.begin(), p.cells.end(), [](std::uint8_t v) { return v > 9; })) {
            error = "puzzle " + p.id + " holds a cell beyond 9";
            return false;
        }
    }
    return true;
}

std::vector<BoardPlace> PageLayout(int perPage) {
    if (!IsBoardsPerPage(perPage)) return {};
    int columns = perPage <= 2 ? 1 : 2;
    int rows = perPage / columns;
    double slotWidth = (kPageWidth - 2 * kMargin) / columns;
    double slotHeight = (kPageHeight - 2 * kMargin) / rows;
    double captionSize = perPage == 1 ? 14 : perPage == 2 ? 12 : perPage == 4 ? 11 : 10;
    double captionRoom = captionSize * 2.2;
    // The tightest limit wins. One board stops at 460; four are bound by width, 515.28 / 2 - 24 =
    // 233.64; two and six are bound by height, once caption and gutter are taken off.
    double side = std::min({kLargestSide, slotWidth - (columns > 1 ? kGutter : 0),
                            slotHeight - captionRoom - (rows > 1 ? kGutter : 0)});
    std::vector<BoardPlace> places;
    for (int i = 0; i < perPage; ++i) {
        int row = i / columns, column = i % columns;
        BoardPlace p;
        p.side = side;
        p.x = kMargin + column * slotWidth + (slotWidth - side) / 2;
        // Board and caption are centred in the slot as one block, which puts the board slightly
        // above the middle.
        p.y = kMargin + row * slotHeight + (slotHeight - side - captionRoom) / 2;
        p.captionX = p.x + side / 2;
        p.captionY = p.y + side + captionSize * 1.6;
        p.captionSize = captionSize;
        places.push_back(p);
    }
    return places;
}

bool RecordingPuzzlePrinter::WritePdf(const PrintJob& job, const std::string& path, std::string& error) {
    // A refused job is not recorded, so the list holds only jobs that passed the check.
    if (!CheckPrintJob(job, error)) return false;
    written.push_back({job, path});
    return true;
}

bool PrintAndOpen(const PrintJob& job, const std::string& path, std::string& error, bool* written) {
    if (written) *written = false;
    if (!PuzzlePrinter::Current().WritePdf(job, path, error)) {
        Log::Error("Print: could not write " + path + ": " + error);
        return false;
    }
    // Set before the opener is tried, so a caller can tell a file that exists but did not open
    // from one never written.
    if (written) *written = true;
    Log::Info("Print: wrote " + std::to_string(job.puzzles.size()) + " puzzles to " + path);
    if (!Browser::Current().Open(FileUrl(path))) {
        error = "no program opened " + path;
        return false;
    }
    return true;
}

std::string FileUrl(const std::string& path) {
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) absolute = path;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Escapes byte by byte, so a space becomes %20 and a multi-byte character becomes several
    // escapes. The unsigned type matters: a negative char would index outside kHex.
    for (unsigned char c : absolute) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

}  // namespace engine
