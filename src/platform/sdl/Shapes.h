#pragma once

#include <vector>

#include "platform/Types.h"

// Geometry for radial fills, which run clockwise from straight up (y grows downwards).
namespace engine::shapes {

// Angle of a direction, clockwise from straight up, in [0, 2*pi).
float ClockAngle(Vec2 direction);
Vec2 ClockDirection(float angle);

// Where a ray from a point inside a convex polygon leaves it.
Vec2 RayExit(const std::vector<Vec2>& convex, Vec2 origin, Vec2 direction);

// Angles from 0 to `end` (clockwise from up, seen from `centre`) at which a radial fill must place
// a point so that the polygon's corners are kept: 0, every vertex angle inside, and `end`.
std::vector<float> RadialAngles(const std::vector<Vec2>& convex, Vec2 centre, float end);

}  // namespace engine::shapes
