#pragma once

#include "src/math/Vector3T.h"

#include <vector>

namespace quanvel::acoustics {

/// One face of a module's outline, as the acoustic model gives it.
class DXFFace
{
public:
    DXFFace() = default;
    DXFFace(int type_, std::vector<math::Vec3> points_) : type(type_), points(std::move(points_)) {}
    virtual ~DXFFace() = default;
    DXFFace(const DXFFace&) = default;
    DXFFace& operator=(const DXFFace&) = default;

    int type = 0;
    std::vector<math::Vec3> points;
};

} // namespace quanvel::acoustics
