/*
 * Builds rays with a direction normalised to unit length, or zero when it is nearly zero, and maps
 * rays through a matrix.
 */
#include "src/math/Ray.h"

namespace quanvel::math {

namespace {

Vec3 NormalisedOrZero(const Vec3& v)
{
    const double squared = v.squaredLength();
    if (IsNearlyZero(squared, kToleranceFactor))
        return {};
    return v / std::sqrt(squared);
}

} // namespace

Ray::Ray(const Vec3& origin, const Vec3& direction) : origin_(origin), direction_(NormalisedOrZero(direction)) {}

Ray Ray::transformed(const Matrix4T& m) const
{
    const Vec3 origin = TransformPoint(m, origin_);
    // Subtracting the mapped origin cancels m's translation, so only the linear part acts on the
    // direction.
    const Vec3 direction = TransformPoint(m, direction_) - TransformPoint(m, Vec3());
    return Ray(origin, NormalisedOrZero(direction));
}

} // namespace quanvel::math
