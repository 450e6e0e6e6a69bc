#pragma once

#include <vector>

#include "platform/Types.h"

// Polygon helpers for the renderer's shapes. Polygons run clockwise on screen (y grows
// downwards), which makes their shoelace area positive.
namespace engine::shapes {

// Enough corner segments that a corner of this many pixels looks round.
int CornerSegments(float radiusPixels);

// A rounded rectangle with segments+1 points on each corner (duplicated points when the radius is
// 0), so two rectangles made with the same count match point for point.
std::vector<Vec2> RoundedRect(Rect r, float radius, int segments);

// Moves every edge of a convex polygon outwards by d (inwards when d < 0); repeated points move
// with their neighbours.
std::vector<Vec2> Offset(const std::vector<Vec2>& convex, float d);

// The part of a convex polygon where dot(normal, p) <= limit.
std::vector<Vec2> ClipHalfPlane(const std::vector<Vec2>& convex, Vec2 normal, float limit);

// Angle of a direction, clockwise from straight up, in [0, 2*pi).
float ClockAngle(Vec2 direction);
Vec2 ClockDirection(float angle);

// Where a ray from a point inside a convex polygon leaves it.
Vec2 RayExit(const std::vector<Vec2>& convex, Vec2 origin, Vec2 direction);

// Angles from 0 to `end` (clockwise from up, seen from `centre`) at which a radial fill must place
// a point so that the polygon's corners are kept: 0, every vertex angle inside, and `end`.
std::vector<float> RadialAngles(const std::vector<Vec2>& convex, Vec2 centre, float end);

}  // namespace engine::shapes
