#pragma once

#include <iterator>
#include <map>

namespace quanvel::acoustics {

/// The key of map nearest to x; halfway between two keys gives the larger one, an
/// empty map gives x itself.
template <typename Value>
double nearestKey(const std::map<double, Value>& map, double x)
{
    if (map.empty())
        return x;
    auto lb = map.lower_bound(x);
    if (lb == map.end())
        return std::prev(lb)->first;
    if (lb == map.begin())
        return lb->first;
    const double pk = std::prev(lb)->first;
    return x - pk < lb->first - x ? pk : lb->first;
}

} // namespace quanvel::acoustics
