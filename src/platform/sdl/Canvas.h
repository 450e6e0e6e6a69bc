#pragma once

#include <cmath>

#include "platform/Types.h"

namespace engine {

// Where the portrait canvas lands in an output of some size: scaled uniformly to fit, centred,
// with bars on the two sides that are too long.
struct Letterbox {
    float scale = 1;    // output units per canvas unit
    float x = 0, y = 0; // top-left corner of the canvas in the output
    float w = 0, h = 0; // size of the canvas in the output

    static Letterbox Fit(float outputWidth, float outputHeight);

    // Output point (window pixels or points) to canvas units; points on the bars land outside
    // 0..kCanvasWidth x 0..kCanvasHeight.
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
    return b;
}

}  // namespace engine
