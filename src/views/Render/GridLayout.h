#pragma once

#include "src/math/Vector3T.h"

#include <QSize>
#include <QString>

#include <functional>

namespace quanvel::view {

class Viewport;

// The pieces of arithmetic with which the background grid lays itself out.
namespace grid {

// Advance width and line height (tight: the tight bounding box) of text in
// the family at the point size truncated to an integer.
QSize MeasureText(const QString& family, double pointSize, const QString& text, bool tight);

// The first of 0.1, 0.2, 0.5, 1, 2, 5 ... 1000, then 2000, 4000 ..., not
// below length; counted in feet when not metric. Metres in and out.
double GridStep(double length, bool metric);

struct FirstAndCount
{
    double first;
    int count;
};
// The first line lies a whole step in when start is a multiple of step.
FirstAndCount FirstLineAndCount(double start, double end, double step);

// Calls back at from + (first + i * step) * direction(from -> to), i = 0..count;
// nothing when count is negative or above 10000.
void SteppedPoints(const math::Vec3& from, const math::Vec3& to, double first, double step, int count,
                   const std::function<void(const math::Vec3&)>& callback);

// The value with no decimal for a whole step, else one; in feet when not metric.
QString FormatGridLabel(double value, double step, bool metric);

// (right, up, 0) coordinates of the pixel's ray origin in the camera's view plane.
math::Vec3 PixelToViewPlane(Viewport& viewport, int x, int y);

// The world point of a view-plane point, depth + 2500 m beyond the view plane
// through the origin (behind the venue).
math::Vec3 ViewPlaneToWorld(const Viewport& viewport, const math::Vec3& point, double depth);

} // namespace grid
} // namespace quanvel::view
