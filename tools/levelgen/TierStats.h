#pragma once

#include <vector>

namespace levelgen {

// The q-quantile (0..1) of the values, interpolating linearly between neighbouring ranks, so the
// median of an even count is the mean of the middle two. 0 for no values.
double Percentile(std::vector<double> values, double q);

// How far neighbouring tiers' scores overlap; tiers are ordered from easiest to hardest.
struct TierOverlap {
  // Share of the tier scoring at or below the median of the tier below; 0 for the easiest.
  double atOrBelowMedianBelow = 0;
  // Share of the tier scoring above the 10th percentile of the tier above; 0 for the hardest.
  double aboveP10Above = 0;
};

std::vector<TierOverlap> TierOverlaps(const std::vector<std::vector<double>>& scores);

}  // namespace levelgen
