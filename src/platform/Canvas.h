#pragma once

#include <cmath>

#include "platform/Types.h"

namespace engine {

// Where the portrait canvas lands in an output of some size: scaled uniformly to fit and centred.
// An output wider than the canvas shows more of it, as much on each side, for the screens that
// reach there; one taller than it has bars above and below.
struct Letterbox {
    float scale = 1;    // output units per canvas unit
    float x = 0, y = 0; // top-left corner of the portrait canvas in the output
    float w = 0, h = 0; // size of the portrait canvas in the output
    // The part of the canvas the output shows, in canvas units.
    Rect shown{0, 0, kCanvasWidth, kCanvasHeight};

    static Letterbox Fit(float outputWidth, float outputHeight);

    // Output point (window pixels or points) to canvas units; points on the bars land outside
    // the shown part.
    Vec2 ToCanvas(Vec2 output) const { return {(output.x - x) / scale, (output.y - y) / scale}; }
    Vec2 ToOutput(Vec2 canvas) const { return {x + canvas.x * scale, y + canvas.y * scale}; }
};

inline Letterbox Letterbox::Fit(float outputWidth, float outputHeight) {
    Letterbox b;
    if (outputWidth <= 0 || outputHeight <= 0) return b;
    float sx = outputWidth / kCanvasWidth, sy = outputHeight / kCanvasHeight;
    b.scale = sx < sy ? sx : sy;
    b.w = kCanvasWidth * b.scale;
    b.h = kCanvasHeight * b.scale;
    // Whole-pixel offsets keep the canvas edges and one-pixel lines sharp.
    b.x = std::floor((outputWidth - b.w) / 2);
    b.y = std::floor((outputHeight - b.h) / 2);
    if (sx > sy) b.shown = {-b.x / b.scale, 0, outputWidth / b.scale, kCanvasHeight};
    return b;
}

}  // namespace engine
