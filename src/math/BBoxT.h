#pragma once

#include "src/math/Vector3T.h"

#include <utility>

namespace quanvel::math {

// Axis-aligned box; min <= max on every axis once built from two corners.
template <typename T>
class BBoxT
{
public:
    Vector3T<T> min;
    Vector3T<T> max;

    BBoxT() = default;
    // The corners may come in any order: each axis is sorted on its own.
    BBoxT(const Vector3T<T>& a, const Vector3T<T>& b) : min(a), max(b)
    {
        if (max.x < min.x)
            std::swap(min.x, max.x);
        if (max.y < min.y)
            std::swap(min.y, max.y);
        if (max.z < min.z)
            std::swap(min.z, max.z);
    }
    BBoxT(const BBoxT&) = default;
    BBoxT& operator=(const BBoxT&) = default;
    virtual ~BBoxT() = default;
};

using BBox = BBoxT<double>;

} // namespace quanvel::math
