/*
 * Computes the geometry of a clockwise fill over a convex polygon. RadialAngles lists the angles
 * that matter, ClockDirection turns an angle into a ray, and RayExit finds where such a ray meets
 * the outline.
 */
#include "platform/sdl/Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::shapes {

namespace {

constexpr float kTurn = 2 * std::numbers::pi_v<float>;

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 Scale(Vec2 a, float s) { return {a.x * s, a.y * s}; }

bool Same(Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f; }

}  // namespace

float ClockAngle(Vec2 d) {
    // The swapped arguments measure from up: right (1, 0) gives pi/2, left (-1, 0) gives -pi/2,
    // wrapped to 3*pi/2.
    float a = std::atan2(d.x, -d.y);
    return a < 0 ? a + kTurn : a;
}

Vec2 ClockDirection(float a) { return {std::sin(a), -std::cos(a)}; }

Vec2 RayExit(const std::vector<Vec2>& convex, Vec2 origin, Vec2 dir) {
    float best = -1;
    std::size_t n = convex.size();
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 a = convex[i], b = convex[(i + 1) % n];
        Vec2 e = b - a;
        float den = Cross(dir, e);
        if (std::fabs(den) < 1e-9f) continue;
        Vec2 ao = a - origin;
        float t = Cross(ao, e) / den;   // along the ray
        float u = Cross(ao, dir) / den; // along the edge
        // The farthest hit wins, so an origin on an edge, hit at t = 0, still reaches the opposite
        // side.
        if (t >= 0 && u >= -1e-4f && u <= 1 + 1e-4f && t > best) best = t;
    }
    return best < 0 ? origin : origin + Scale(dir, best);
}

std::vector<float> RadialAngles(const std::vector<Vec2>& convex, Vec2 centre, float end) {
    std::vector<float> angles{0};
    for (auto& p : convex) {
        if (Same(p, centre)) continue;
        float a = ClockAngle(p - centre);
        // A vertex almost at 0 or end would repeat a point already listed.
        if (a > 1e-4f && a < end - 1e-4f) angles.push_back(a);
    }
    std::sort(angles.begin(), angles.end());
    angles.push_back(end);
    return angles;
}

}  // namespace engine::shapes
