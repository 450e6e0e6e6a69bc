/*
 * Reduces score lists to quantiles and measures how far neighbouring tiers reach into each other,
 * with Percentile supplying the thresholds that TierOverlaps counts against.
 */
#include "TierStats.h"

#include <algorithm>
#include <cmath>

namespace levelgen {

double Percentile(std::vector<double> values, double q) {
  // Also keeps size() - 1 below from wrapping around.
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Four values at q 0.5 give rank 1.5, halfway between indices 1 and 2.
  double rank = q * static_cast<double>(values.size() - 1);
  size_t below = static_cast<size_t>(std::floor(rank));
  // At q 1 the rank is already the last index, so the upper neighbour is clamped to it.
  size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (rank - static_cast<double>(below)) * (values[above] - values[below]);
}

std::vector<TierOverlap> TierOverlaps(const std::vector<std::vector<double>>& scores) {
  std::vector<TierOverlap> overlaps(scores.size());
  auto share = [](const std::vector<double>& values, auto inside) {
    if (values.empty()) return 0.0;
    return static_cast<double>(std::count_if(values.begin(), values.end(), inside)) /
           static_cast<double>(values.size());
  };
  for (size_t t = 0; t < scores.size(); ++t) {
    if (t > 0) {
      double median = Percentile(scores[t - 1], 0.5);
      overlaps[t].atOrBelowMedianBelow = share(scores[t], [&](double s) { return s <= median; });
    }
    if (t + 1 < scores.size()) {
      double p10 = Percentile(scores[t + 1], 0.1);
      overlaps[t].aboveP10Above = share(scores[t], [&](double s) { return s > p10; });
    }
  }
  return overlaps;
}

}  // namespace levelgen
