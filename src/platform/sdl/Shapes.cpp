#include "platform/sdl/Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::shapes {

namespace {

constexpr float kTurn = 2 * std::numbers::pi_v<float>;

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 Scale(Vec2 a, float s) { return {a.x * s, a.y * s}; }

bool Same(Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f; }

Vec2 OutwardNormal(Vec2 from, Vec2 to) {
    Vec2 e = to - from;
    float len = std::sqrt(Dot(e, e));
    return len > 0 ? Vec2{e.y / len, -e.x / len} : Vec2{};
}

}  // namespace

int CornerSegments(float radiusPixels) {
    return std::clamp(static_cast<int>(std::ceil(radiusPixels / 3)), 2, 24);
}

std::vector<Vec2> RoundedRect(Rect r, float radius, int segments) {
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
    segments = std::max(1, segments);
    std::vector<Vec2> pts;
    pts.reserve(4 * (segments + 1));
    // Corner centres clockwise from the top-left, each swept over a quarter turn.
    const Vec2 centres[4] = {{r.x + radius, r.y + radius},
                             {r.x + r.w - radius, r.y + radius},
                             {r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius}};
    for (int c = 0; c < 4; ++c) {
        float start = std::numbers::pi_v<float> + c * kTurn / 4;
        for (int i = 0; i <= segments; ++i) {
            float a = start + (kTurn / 4) * i / segments;
            pts.push_back({centres[c].x + radius * std::cos(a), centres[c].y + radius * std::sin(a)});
        }
    }
    return pts;
}

std::vector<Vec2> Offset(const std::vector<Vec2>& convex, float d) {
    std::size_t n = convex.size();
    std::vector<Vec2> out(convex);
    if (n < 3) return out;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t prev = (i + n - 1) % n, next = (i + 1) % n;
        while (prev != i && Same(convex[prev], convex[i])) prev = (prev + n - 1) % n;
        while (next != i && Same(convex[next], convex[i])) next = (next + 1) % n;
        if (prev == i || next == i) continue;
        Vec2 n1 = OutwardNormal(convex[prev], convex[i]);
        Vec2 n2 = OutwardNormal(convex[i], convex[next]);
        float k = 1 + Dot(n1, n2);
        // A hairpin turn has no finite miter; moving along one normal is the best there is.
        Vec2 m = k > 0.1f ? Scale(n1 + n2, 1 / k) : n1;
        out[i] = convex[i] + Scale(m, d);
    }
    return out;
}

std::vector<Vec2> ClipHalfPlane(const std::vector<Vec2>& convex, Vec2 normal, float limit) {
    std::vector<Vec2> out;
    std::size_t n = convex.size();
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 a = convex[i], b = convex[(i + 1) % n];
        float da = Dot(normal, a) - limit, db = Dot(normal, b) - limit;
        if (da <= 0) out.push_back(a);
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            float t = da / (da - db);
            out.push_back(a + Scale(b - a, t));
        }
    }
    return out;
}

float ClockAngle(Vec2 d) {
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
        if (t >= 0 && u >= -1e-4f && u <= 1 + 1e-4f && t > best) best = t;
    }
    return best < 0 ? origin : origin + Scale(dir, best);
}

std::vector<float> RadialAngles(const std::vector<Vec2>& convex, Vec2 centre, float end) {
    std::vector<float> angles{0};
    for (auto& p : convex) {
        if (Same(p, centre)) continue;
        float a = ClockAngle(p - centre);
        if (a > 1e-4f && a < end - 1e-4f) angles.push_back(a);
    }
    std::sort(angles.begin(), angles.end());
    angles.push_back(end);
    return angles;
}

}  // namespace engine::shapes
