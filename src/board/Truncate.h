#pragma once

#include <cmath>
#include <limits>

// A remote number truncated toward zero into an int; out-of-range values saturate and NaN reads
// as 0, as a plain cast of such values would be undefined.
inline int TruncateToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
