#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The built-in icons ("icon:<name>" pictures): shapes defined by signed distance on a 24-unit grid
// and rasterised with smooth edges at whatever pixel size they are drawn.
namespace engine::icons {

const std::vector<std::string_view>& Names();
bool Exists(std::string_view name);

// Coverage (0 = empty, 255 = inside) of a size x size pixel square, row by row; empty for an
// unknown name.
std::vector<std::uint8_t> Rasterize(std::string_view name, int size);

}  // namespace engine::icons
