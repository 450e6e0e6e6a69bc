#pragma once

#include <string>

#include "platform/PuzzlePrinter.h"

namespace engine {

// Draws the boards with cairo into a PDF: lines and digits as vectors, the digits in the game's
// own font (embedded, so the file prints the same anywhere). A font file that cannot be read
// leaves cairo's default sans-serif font.
class CairoPuzzlePrinter : public PuzzlePrinter {
public:
    CairoPuzzlePrinter(std::string regularFont, std::string boldFont)
        : regularFont_(std::move(regularFont)), boldFont_(std::move(boldFont)) {}
    bool WritePdf(const PrintJob& job, const std::string& path, std::string& error) override;

private:
    std::string regularFont_, boldFont_;
};

}  // namespace engine
