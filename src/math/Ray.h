#pragma once

#include "src/math/Matrix4T.h"

namespace quanvel::math {

// A half-line: an origin and a direction that is of unit length or zero.
class Ray
{
public:
    Ray() = default;
    // A direction whose squared length is nearly zero becomes (0, 0, 0);
    // any other is scaled to unit length.
    Ray(const Vec3& origin, const Vec3& direction);
    Ray(const Ray&) = default;
    Ray& operator=(const Ray&) = default;
    virtual ~Ray() = default;

    const Vec3& getOrigin() const { return origin_; }
    const Vec3& getDirection() const { return direction_; }

    // The ray expressed in the frame that m maps into: the origin mapped as a
    // point, the direction as the mapped direction point minus the mapped frame
    // origin. Distances along it match the original only for rigid m.
    Ray transformed(const Matrix4T& m) const;

private:
    Vec3 origin_;
    Vec3 direction_;
};

} // namespace quanvel::math
