/*
 * Finds parameters s and t that minimise the distance between p1 + s*d1 and p3 + t*d2, both held
 * to [0, 1]. Point-like segments are projected onto the other segment. Otherwise s comes from the
 * unclamped solution, t follows from s, and s is recomputed whenever t has to be clamped. For the
 * parallel pair (0,0,0)-(1,0,0) and (0,1,0)-(1,1,0), det is 0, so s = 0 and t = 0, giving distance
 * 1.
 */
#include "src/math/SegmentDistance.h"

#include <algorithm>
#include <cmath>

namespace quanvel::math {

namespace {

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

double ClosestPointsBetweenSegments(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4,
                                    Vec3* closestOnFirst, Vec3* closestOnSecond)
{
    const Vec3 d1 = p2 - p1;
    const Vec3 d2 = p4 - p3;
    const Vec3 r = p1 - p3;
    const double a = d1.dot(d1);
    const double e = d2.dot(d2);
    const double f = d2.dot(r);

    double s = 0.0; // parameter on p1-p2
    double t = 0.0; // parameter on p3-p4
    const bool firstIsPoint = IsNearlyZero(a, kToleranceFactor);
    const bool secondIsPoint = IsNearlyZero(e, kToleranceFactor);
    if (firstIsPoint && !secondIsPoint) {
        // Projects the point p1 onto the second segment: t = d2 . (p1 - p3) / |d2|^2.
        t = Clamp01(f / e);
    } else if (!firstIsPoint) {
        const double c = d1.dot(r);
        if (secondIsPoint) {
            // Projects p3 onto the first segment, since -c equals d1 . (p3 - p1).
            s = Clamp01(-c / a);
        } else {
            const double b = d1.dot(d2);
            const double det = a * e - b * b;
            // Parallel segments: start from the first segment's start point.
            if (!IsNearlyZero(det, kToleranceFactor))
                s = Clamp01((b * f - c * e) / det);
            // The point on the second segment closest to the chosen point on the first; if it
            // falls outside, t is clamped and s is redone for that end.
            t = (b * s + f) / e;
            if (t < 0.0) {
                t = 0.0;
                s = Clamp01(-c / a);
            } else if (t > 1.0) {
                t = 1.0;
                // With t = 1 the target is p4, and d1 . (p4 - p1) = b - c because p4 - p1 = d2 -
                // r.
                s = Clamp01((b - c) / a);
            }
        }
    }

    const Vec3 c1 = p1 + d1 * s;
    const Vec3 c2 = p3 + d2 * t;
    if (closestOnFirst)
        *closestOnFirst = c1;
    if (closestOnSecond)
        *closestOnSecond = c2;
    const double squared = (c1 - c2).squaredLength();
    // A nearly zero squared distance is reported as exactly 0.
    return IsNearlyZero(squared, kToleranceFactor) ? 0.0 : std::sqrt(squared);
}

} // namespace quanvel::math
