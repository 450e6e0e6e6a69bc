#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One line of text as it is drawn: runs of one direction each, from left to right, each holding
// its characters in reading order (the font library lays a right-to-left run out right to left).
struct DirectionRun {
    std::string text;
    bool rightToLeft = false;
    // The run's script as the font library names it ("Arab", "Hebr"; "Zzzz" when it does not
    // matter): Arabic letters join only when shaped as Arabic.
    const char* script = "Zzzz";
};

// The runs of a line (a line without right-to-left letters is one run, see HasRightToLeft). The
// line reads in the direction of its first letter, or of a direction mark (U+200E, U+200F) before
// it (left to right when it has none); digits keep their order inside right-to-left text; spaces and punctuation between two
// letters of one direction take it, the others take the line's. This is the Unicode
// bidirectional algorithm for a line without explicit embeddings, which is what a player's name
// or a label is; brackets are not mirrored.
std::vector<DirectionRun> VisualRuns(std::string_view line);

}  // namespace engine
