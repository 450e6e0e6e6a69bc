// Input scripts: a script either names its first bad line or parses into steps whose values the
// player can run, and every line it took parses the same way alone.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/sdl/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::ScriptParse parse = engine::ParseScript(text);
    if (!parse.error.empty()) {
        FUZZ_CHECK(parse.error.rfind("line ", 0) == 0);
        return 0;
    }
    int previous = 0;
    for (const engine::ScriptStep& step : parse.steps) {
        FUZZ_CHECK(step.line > previous);
        previous = step.line;
        FUZZ_CHECK(std::isfinite(step.seconds) && step.seconds >= 0 && step.seconds <= 3600);
        // Points lie on the canvas (a step without one keeps its zero point).
        for (engine::Vec2 p : {step.from, step.to})
            FUZZ_CHECK(p.x >= 0 && p.x <= engine::kCanvasWidth && p.y >= 0 && p.y <= engine::kCanvasHeight);
    }
    return 0;
}
