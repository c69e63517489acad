#pragma once

#include "src/math/Vector3T.h"

#include <algorithm>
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

    // Both corners at zero: the box holds nothing yet.
    bool isEmpty() const
    {
        return min.x == 0 && min.y == 0 && min.z == 0 && max.x == 0 && max.y == 0 && max.z == 0;
    }

    // This box grown to contain p; an empty box becomes the box of p alone.
    BBoxT Expanded(const Vector3T<T>& p) const
    {
        if (isEmpty())
            return BBoxT(p, p);
        BBoxT result(*this);
        result.min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        result.max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
        return result;
    }

    BBoxT& operator=(const BBoxT&) = default;
    virtual ~BBoxT() = default;
};

using BBox = BBoxT<double>;

} // namespace quanvel::math
