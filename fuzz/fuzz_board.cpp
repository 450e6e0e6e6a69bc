// Level files and saved games: whatever the text, ParseBoard either says why it refuses it or
// gives a board that can be played, and that reads back as itself once written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "play/DataGame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto game = ParseBoard(text, &why);
    if (!game) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(IsCompleteBoard(*game));
    for (const DataBlock& b : game->blocks) {
        FUZZ_CHECK(b.num >= 0 && b.num <= 9);
        FUZZ_CHECK(b.andNum >= 1 && b.andNum <= 9);
        FUZZ_CHECK(b.canEdit || b.num == b.andNum);
    }
    std::string written = engine::EncodeRecord(*game);
    auto again = ParseBoard(written);
    FUZZ_CHECK(again);
    FUZZ_CHECK(engine::EncodeRecord(*again) == written);
    return 0;
}
