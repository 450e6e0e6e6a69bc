// The puzzle line: any text is a whole puzzle with one solution that keeps its givens, or an
// error with a message; a puzzle read is written and read back as itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "logic/PuzzleLine.h"
#include "logic/Solver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    logic::LineError error;
    std::optional<logic::PuzzleLine> line = logic::ReadPuzzleLine(text, &error);
    if (!line) {
        FUZZ_CHECK(error.problem != logic::LineProblem::None);
        FUZZ_CHECK(!logic::DescribeLineError(error).empty());
        return 0;
    }
    FUZZ_CHECK(error.problem == logic::LineProblem::None);
    FUZZ_CHECK(logic::IsValidSolution(line->solution));
    FUZZ_CHECK(logic::CountSolutions(line->givens, 2) == 1);
    for (int c = 0; c < 81; ++c) {
        if (!line->givens[c]) continue;
        FUZZ_CHECK(line->solution[c] == line->givens[c]);
        if (line->progress) FUZZ_CHECK((*line->progress)[c] == line->givens[c]);
    }
    std::string again = line->progress ? logic::WritePuzzleLine(line->givens, *line->progress)
                                       : logic::WritePuzzleLine(line->givens);
    std::optional<logic::PuzzleLine> reread = logic::ReadPuzzleLine(again);
    FUZZ_CHECK(reread && reread->givens == line->givens && reread->solution == line->solution &&
               reread->progress == line->progress);
    return 0;
}
