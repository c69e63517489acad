#pragma once

#include "src/math/Vector3T.h"

namespace quanvel::view {

// v / |v|, or the zero vector when |v|^2 is below 2.5 * 2^-52 (too short to
// give a direction).
inline math::Vec3 Normalized(const math::Vec3& v)
{
    const double sq = v.squaredLength();
    if (sq < 5.551115123125783e-15)
        return {};
    return v / std::sqrt(sq);
}

} // namespace quanvel::view
