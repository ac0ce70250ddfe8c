// Map interpolation by a binary search: the interval it finds is the one a
// scan from the first point would stop at, also where points share a
// position (the last of them applies).
#include "simulator/genetic_map.h"

#include <algorithm>

namespace vorlan2 {

GeneticMapInterpolator::GeneticMapInterpolator(const std::vector<double>& positions, const std::vector<double>& values)
    : positions_(positions), values_(values) {}

double GeneticMapInterpolator::interpolate_genetic_position(double p) const {
    const std::vector<double>& pos = positions_;
    const std::vector<double>& val = values_;
    const std::size_t n = pos.size();
    if (p < pos[0]) return val[0];

    // i: the last point at or below p.
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(pos.begin(), pos.end(), p) - pos.begin()) - 1;
    if (i == n - 1) return val[n - 1];
    return (p - pos[i]) / (pos[i + 1] - pos[i]) * (val[i + 1] - val[i]) + val[i];
}

}  // namespace vorlan2
