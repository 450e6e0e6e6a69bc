/*
 * Draws small symbols from formulas: each shape function returns the signed distance from a point
 * to its edge, and Rasterize turns that distance into coverage bytes at the requested size. Shapes
 * are put together from primitives such as Segment, Box and Polygon, joined by Union and hollowed
 * by Cut. Table ties names to shape functions, and Lookup, Names and through them Exists and
 * Rasterize read it. Coordinates are y-down on a 24-unit grid. The only state is two static lists,
 * built on first use and not changed afterwards.
 */
#include "platform/sdl/Icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>

namespace engine::icons {

namespace {

constexpr float kGrid = 24;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kStroke = 2.0f;

struct P {
    float x, y;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, float s) { return {a.x * s, a.y * s}; }
float Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
float Len(P a) { return std::sqrt(Dot(a, a)); }
// Rotates clockwise on screen by `a` radians.
P Rotate(P p, float a) { return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)}; }

// Distances in grid units: negative inside, positive outside.
float Circle(P p, P c, float r) { return Len(p - c) - r; }

// Projects p onto the line a-b and clamps to its ends, which gives round caps: a width of 2
// reaches one unit past each end. The two ends must differ, or the projection divides zero by
// zero.
float Segment(P p, P a, P b, float width) {
    P pa = p - a, ba = b - a;
    float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
    return Len(pa - ba * h) - width / 2;
}

// `half` already includes the rounding: the corner radius is taken off the half sizes and given
// back at the end. With half 5 and radius 1, a point 7 right of the centre has q.x = 7 - 5 + 1 =
// 3, so its distance is 3 - 1 = 2.
float Box(P p, P c, P half, float radius = 0) {
    P q{std::fabs(p.x - c.x) - half.x + radius, std::fabs(p.y - c.y) - half.y + radius};
    P outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return Len(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Keeps the smallest squared distance to the edges, so one square root at the end is enough. Needs
// at least one vertex, and neighbouring vertices must differ because each edge's squared length is
// a divisor. Callers round the corners by subtracting a constant from the result.
float Polygon(P p, std::initializer_list<P> list) {
    const P* v = list.begin();
    int n = static_cast<int>(list.size());
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        P e = v[j] - v[i], w = p - v[i];
        P b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        d = std::min(d, Dot(b, b));
        // Each edge that a horizontal ray from p crosses flips the sign, so the vertices may run
        // either way round. The height tests are half-open (>= against <), so a vertex level with
        // p is not counted for both of its edges.
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A stroked arc from clock angle `from` sweeping `sweep` radians clockwise, with round ends.
float Arc(P p, P c, float r, float from, float sweep, float width) {
    P d = p - c;
    // Clock angle: 0 is straight up and a quarter turn is to the right, because y grows downwards.
    float a = std::atan2(d.x, -d.y);
    if (a < 0) a += 2 * kPi;
    // Measured from the start and brought into one turn, so an arc may pass the top. From 3/2 pi
    // with a sweep of pi, a point straight up has rel = -3/2 pi, which becomes pi/2 and lies on
    // the arc.
    float rel = a - from;
    while (rel < 0) rel += 2 * kPi;
    while (rel >= 2 * kPi) rel -= 2 * kPi;
    if (rel <= sweep) return std::fabs(Len(d) - r) - width / 2;
    auto at = [&](float ang) { return c + P{std::sin(ang), -std::cos(ang)} * r; };
    // Beyond the sweep the nearer end point decides, which makes the round ends.
    return std::min(Len(p - at(from)), Len(p - at(from + sweep))) - width / 2;
}

float Union(std::initializer_list<float> ds) { return std::min(ds); }
// Inside only where the point is in the shape and not in the hole. Passing a hole such as `front -
// 1.6f` widens it by 1.6 units, which leaves a clear gap around the front shape.
float Cut(float shape, float hole) { return std::max(shape, -hole); }

// The classic heart: tip at the origin, lobes above, in a y-up unit frame.
float Heart(P p) {
    p.x = std::fabs(p.x);
    auto dot2 = [](P a) { return Dot(a, a); };
    // The lobe is a circle around (0.25, 0.75) that runs through the notch at (0, 1) and the
    // straight side at (0.5, 0.5). Mirroring x first lets one lobe serve for both.
    if (p.y + p.x > 1) return std::sqrt(dot2(p - P{0.25f, 0.75f})) - std::sqrt(2.0f) / 4;
    // Below the lobes the nearest edge point is either the notch or the foot on the diagonal x =
    // y, held at the tip for points under it.
    float m = std::max(p.x + p.y, 0.0f) * 0.5f;
    float d = std::min(dot2(p - P{0, 1}), dot2(p - P{m, m}));
    return std::sqrt(d) * (p.x - p.y > 0 ? 1.0f : -1.0f);
}
// Flips y and puts the tip at (12, 20.5); multiplying by the scale again returns the distance to
// grid units. At scale 15 the lobes rise 1.104 * 15 = 16.55 units, to y = 3.95.
float HeartAt(P p, float scale) { return Heart({(p.x - 12) / scale, (20.5f - p.y) / scale}) * scale; }

float Pencil(P p) {
    P tip{3.5f, 20.5f};
    // A frame of its own: u runs from the tip up along the pencil and n runs across it. The body
    // ends at 15.5 and the cap, grown by 0.3, starts at 16.7, so a gap of 1.2 separates them.
    P u = P{1, -1} * (1 / std::sqrt(2.0f)), n = P{1, 1} * (1 / std::sqrt(2.0f));
    float h = 2.5f;
    auto at = [&](float s, float side) { return tip + u * s + n * (side * h); };
    float body = Polygon(p, {tip, at(4, 1), at(15.5f, 1), at(15.5f, -1), at(4, -1)});
    float cap = Polygon(p, {at(17, 1), at(20.5f, 1), at(20.5f, -1), at(17, -1)}) - 0.3f;
    return Union({body, cap});
}

float Undo(P p) {
    float head = Polygon(p, {{3, 9.5f}, {8.5f, 4.5f}, {8.5f, 14.5f}});
    // The arc's centre at y 14.75 and radius 5.25 put its ends at 9.5 and 20, exactly where the
    // two straight strokes run.
    return Union({head, Segment(p, {7.5f, 9.5f}, {14, 9.5f}, kStroke),
                  Arc(p, {14, 14.75f}, 5.25f, 0, kPi, kStroke), Segment(p, {14, 20}, {8, 20}, kStroke)});
}

float Eraser(P p) {
    // The block lies along the rising diagonal; q is in its own frame, x along its length.
    P q = Rotate(p - P{12.5f, 11.5f}, kPi / 4);
    float outline = std::fabs(Box(q, {0, 0}, {8.5f, 4.2f}, 1.2f)) - kStroke / 2;
    // Fills the block solid where q.x is below -2.5, which is its lower left end on screen; the
    // rest stays an outline.
    float front = std::max(Box(q, {0, 0}, {8.5f, 4.2f}, 1.2f), q.x - (-2.5f));
    return Union({outline, front, Segment(p, {11, 21}, {20.5f, 21}, kStroke)});
}

float Bulb(P p) {
    float glass = Circle(p, {12, 9.5f}, 6.5f);
    float neck = Box(p, {12, 15}, {3.3f, 2}, 0.6f);
    return Union({glass, neck, Segment(p, {9, 18.8f}, {15, 18.8f}, 1.8f), Segment(p, {10.3f, 21.3f}, {13.7f, 21.3f}, 1.8f)});
}

float Star(P p) {
    std::array<P, 10> v;
    for (int i = 0; i < 10; ++i) {
        // Even vertices are the tips and odd ones the inner corners, 36 degrees apart, starting
        // straight up. The star reaches 10 up but only 8.1 down, hence a centre below the grid's
        // middle.
        float r = i % 2 == 0 ? 10.0f : 4.1f;
        float a = i * kPi / 5;
        v[i] = P{12, 12.8f} + P{std::sin(a), -std::cos(a)} * r;
    }
    return Polygon(p, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]}) - 0.5f;
}

float Lock(P p) {
    // The arc goes from nine o'clock over the top to three o'clock, and the two segments carry its
    // ends down into the body, whose top is at 10.5.
    float shackle = Union({Arc(p, {12, 9}, 4.5f, 3 * kPi / 2, kPi, kStroke + 0.2f),
                           Segment(p, {7.5f, 9}, {7.5f, 11.5f}, kStroke + 0.2f),
                           Segment(p, {16.5f, 9}, {16.5f, 11.5f}, kStroke + 0.2f)});
    float body = Box(p, {12, 16}, {7, 5.5f}, 1.5f);
    float keyhole = Union({Circle(p, {12, 15.2f}, 1.7f), Segment(p, {12, 15.2f}, {12, 18.5f}, 1.4f)});
    return Union({shackle, Cut(body, keyhole)});
}

float Gear(P p) {
    P c{12, 12};
    float d = Circle(p, c, 7.2f);
    for (int k = 0; k < 8; ++k) {
        // Turning the point back by k eighths of a turn lets one upright tooth stand for all
        // eight. The tooth starts 6.5 from the centre, inside the 7.2 disc, so no seam shows.
        P q = Rotate(p - c, -k * kPi / 4);
        d = std::min(d, Box(q, {0, -8.6f}, {1.9f, 2.1f}, 0.6f));
    }
    return Cut(d, Circle(p, c, 3.2f));
}

float Home(P p) {
    float roof = Polygon(p, {{12, 3.2f}, {21.5f, 11.8f}, {2.5f, 11.8f}}) - 0.4f;
    float walls = Box(p, {12, 15.5f}, {6.5f, 5.5f}, 0.6f);
    // Reaches down to 21.6, past the walls' end at 21, so the doorway is open at the bottom.
    float door = Box(p, {12, 18}, {2, 3.6f}, 0.4f);
    return Cut(Union({roof, walls}), door);
}

float Trophy(P p) {
    // `6 - p.y` is negative below y = 6, so the maximum keeps only the lower part of the circle as
    // the bowl.
    float cup = Union({Box(p, {12, 6}, {5.5f, 2.5f}, 0.4f), std::max(Circle(p, {12, 7}, 5.5f), 6 - p.y)});
    float handles = Union({Arc(p, {6.6f, 7.6f}, 2.6f, kPi, kPi, 1.7f), Arc(p, {17.4f, 7.6f}, 2.6f, 0, kPi, 1.7f)});
    float stem = Box(p, {12, 15.5f}, {1.3f, 3}, 0.2f);
    float base = Box(p, {12, 20}, {5, 1.4f}, 0.6f);
    return Union({cup, handles, stem, base});
}

float Cards(P p) {
    float front = Box(p, {14, 13.5f}, {5.5f, 7.5f}, 1.5f);
    // Turning the point clockwise turns the card the other way, so the back card leans 15 degrees
    // to the left.
    P q = Rotate(p - P{9.5f, 10.5f}, kPi / 12);
    float back = std::fabs(Box(q, {0, 0}, {5.5f, 7.5f}, 1.5f)) - 0.85f;
    return Union({front, Cut(back, front - 1.6f)});
}

float Back(P p) {
    return Union({Segment(p, {4.5f, 12}, {20, 12}, kStroke + 0.2f), Segment(p, {4.5f, 12}, {11, 5.5f}, kStroke + 0.2f),
                  Segment(p, {4.5f, 12}, {11, 18.5f}, kStroke + 0.2f)});
}

float Palette(P p) {
    float disc = Circle(p, {12, 12}, 9.5f);
    float wells = Union({Circle(p, {7.3f, 11}, 1.6f), Circle(p, {9.8f, 6.8f}, 1.6f), Circle(p, {14.6f, 6.8f}, 1.6f),
                         Circle(p, {17.3f, 10.8f}, 1.6f)});
    float thumb = Circle(p, {15.8f, 17.2f}, 2.8f);
    return Cut(Cut(disc, wells), thumb);
}

float Chart(P p) {
    return Union({Box(p, {6, 16}, {2, 4.5f}, 0.6f), Box(p, {12, 12}, {2, 8.5f}, 0.6f), Box(p, {18, 14}, {2, 6.5f}, 0.6f)});
}

float Close(P p) { return Union({Segment(p, {6, 6}, {18, 18}, kStroke + 0.4f), Segment(p, {18, 6}, {6, 18}, kStroke + 0.4f)}); }
float Check(P p) { return Union({Segment(p, {4.5f, 12.5f}, {9.5f, 17.5f}, kStroke + 0.4f), Segment(p, {9.5f, 17.5f}, {19.5f, 7}, kStroke + 0.4f)}); }
float Plus(P p) { return Union({Segment(p, {12, 5}, {12, 19}, kStroke + 0.4f), Segment(p, {5, 12}, {19, 12}, kStroke + 0.4f)}); }
float Minus(P p) { return Segment(p, {5, 12}, {19, 12}, kStroke + 0.4f); }
float Menu(P p) {
    return Union({Segment(p, {4.5f, 6.5f}, {19.5f, 6.5f}, kStroke), Segment(p, {4.5f, 12}, {19.5f, 12}, kStroke),
                  Segment(p, {4.5f, 17.5f}, {19.5f, 17.5f}, kStroke)});
}
float User(P p) {
    // A circle topping out at 13.5, cut flat at 20.5; the head ends at 11.8, which leaves 1.7
    // units between them.
    float body = std::max(Circle(p, {12, 22}, 8.5f), p.y - 20.5f);
    return Union({Circle(p, {12, 7.5f}, 4.3f), body});
}
float Calendar(P p) {
    float frame = std::fabs(Box(p, {12, 13}, {8.5f, 7.5f}, 1.5f)) - 0.9f;
    float top = Box(p, {12, 7.5f}, {8.5f, 2}, 0.6f);
    return Union({frame, top, Segment(p, {8, 3}, {8, 6}, kStroke), Segment(p, {16, 3}, {16, 6}, kStroke),
                  Box(p, {8.5f, 15.5f}, {1.5f, 1.5f}, 0.3f)});
}

// A stroked outline of a shape given by its distance.
float Outline(float d, float width = kStroke) { return std::fabs(d) - width / 2; }

// Two sheets, the front one whole, the back one showing round its top left.
float Copy(P p) {
    // Kept as the solid distance, since the cut below must remove the back sheet from the whole
    // inside of the front one and not just from under its outline.
    float front = Box(p, {14.5f, 14.5f}, {5.5f, 6.5f}, 1.5f);
    float back = Outline(Box(p, {9.5f, 9.5f}, {5.5f, 6.5f}, 1.5f));
    return Union({Outline(front), Cut(back, front - 1.6f)});
}

// A clipboard: the board, its clip, two lines of text.
float Paste(P p) {
    float board = Outline(Box(p, {12, 13.5f}, {7, 8}, 1.5f));
    float clip = Box(p, {12, 5.5f}, {3.6f, 2}, 0.8f);
    return Union({Cut(board, clip - 1.2f), clip, Segment(p, {8.5f, 12}, {15.5f, 12}, kStroke),
                  Segment(p, {8.5f, 16.5f}, {13.5f, 16.5f}, kStroke)});
}

// A printer: the paper going in at the top, the body, the printed sheet coming out.
float Printer(P p) {
    float paperIn = Outline(Box(p, {12, 5}, {5, 2.8f}, 0.6f));
    float body = Box(p, {12, 12.5f}, {9.5f, 4.5f}, 1.5f);
    // Wider than the sheet's outer edge (6.8 against 5 + 1), so 0.8 units stay clear on each side
    // of the printed sheet.
    float slot = Box(p, {12, 17.5f}, {6.8f, 4}, 0.5f);
    float sheet = Outline(Box(p, {12, 18}, {5, 3.5f}, 0.6f));
    float light = Circle(p, {17, 10.5f}, 1.1f);
    return Union({Cut(paperIn, body), Cut(Cut(body, slot), light), sheet});
}

// Nine squares: a Sudoku's boxes.
float Grid(P p) {
    // Larger than any distance on the grid, so the first square replaces it. Squares 4.8 wide at a
    // spacing of 6 leave gaps of 1.2.
    float d = 1e9f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) d = std::min(d, Box(p, {6 + 6.0f * i, 6 + 6.0f * j}, {2.4f, 2.4f}, 0.6f));
    return d;
}

struct Entry {
    std::string_view name;
    std::function<float(P)> shape;
};

// Names must be string literals or otherwise outlive the program's use of them, as entries hold
// only views. Several names may share one shape, but a repeated name would never reach its second
// entry, because Lookup stops at the first match.
const std::vector<Entry>& Table() {
    static const std::vector<Entry> table{
        {"pencil", Pencil},
        {"undo", Undo},
        {"redo", [](P p) { return Undo({kGrid - p.x, p.y}); }},
        // A ring that runs clockwise into its own arrowhead at the top.
        {"restart", [](P p) {
             // Starts at 60 degrees and sweeps 290, ending at 350 just left of the top, where the
             // arrowhead's flat side stands.
             return Union({Arc(p, {12, 13}, 6.5f, kPi / 3, kPi * 29 / 18, kStroke),
                           Polygon(p, {{10.5f, 2.8f}, {16, 6.5f}, {10.5f, 10.2f}})});
         }},
        {"eraser", Eraser},
        {"hint", Bulb},
        {"bulb", Bulb},
        {"pause", [](P p) { return Union({Box(p, {8.5f, 12}, {2.2f, 7}, 0.8f), Box(p, {15.5f, 12}, {2.2f, 7}, 0.8f)}); }},
        {"play", [](P p) { return Polygon(p, {{8.5f, 5.8f}, {18.5f, 12}, {8.5f, 18.2f}}) - 1.0f; }},
        {"heart", [](P p) { return HeartAt(p, 15); }},
        {"heart-outline", [](P p) { return std::fabs(HeartAt(p, 14) + 0.2f) - 1.0f; }},
        {"star", Star},
        {"lock", Lock},
        {"settings", Gear},
        {"gear", Gear},
        {"home", Home},
        {"trophy", Trophy},
        {"cards", Cards},
        {"back", Back},
        {"palette", Palette},
        {"chart", Chart},
        {"close", Close},
        {"check", Check},
        {"plus", Plus},
        {"minus", Minus},
        {"menu", Menu},
        {"user", User},
        {"calendar", Calendar},
        {"copy", Copy},
        {"paste", Paste},
        {"print", Printer},
        {"grid", Grid},
    };
    return table;
}

// The pointer stays valid because the table does not change once built; null means the name is
// unknown.
const Entry* Lookup(std::string_view name) {
    for (auto& e : Table())
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace

const std::vector<std::string_view>& Names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        for (auto& e : Table()) v.push_back(e.name);
        return v;
    }();
    return names;
}

bool Exists(std::string_view name) { return Lookup(name) != nullptr; }

// Evaluates the shape once per pixel, so the cost grows with the square of the size. A size of
// zero or less gives the same empty result as an unknown name.
std::vector<std::uint8_t> Rasterize(std::string_view name, int size) {
    const Entry* e = Lookup(name);
    if (!e || size <= 0) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size);
    float unit = kGrid / size;  // grid units per pixel
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples the pixel's centre and converts the distance to pixels, so edges are equally
            // soft at every size. At size 48 a unit is 0.5: a point 0.125 grid units outside is
            // 0.25 pixels out, giving coverage 0.25 and the byte 64.
            float d = e->shape({(x + 0.5f) * unit, (y + 0.5f) * unit}) / unit;
            // Distance in pixels to coverage: a one-pixel ramp centred on the edge.
            float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            out[static_cast<std::size_t>(y) * size + x] = static_cast<std::uint8_t>(a * 255 + 0.5f);
        }
    return out;
}

}  // namespace engine::icons
