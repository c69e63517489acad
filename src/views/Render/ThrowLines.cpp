/*
 * Adds a loudspeaker array's three throw lines to a GeometryGL piece. End points are laid out in
 * the entity's local frame, moved into the scene by its transform and lifted along planeNormal.
 * Each segment is then clipped to the visible box and drawn dashed.
 */
#include "src/views/Render/ThrowLines.h"

#include "src/math/ClipSegmentToBox.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/SpeakerEntity.h"

#include <cmath>

namespace quanvel::view {

namespace {

constexpr double kReach = 30.0;
constexpr double kFanAngle = 0.8726646259971648; // 50 degrees from the array's side

void addClipped(opengl::GeometryGL& piece, math::Vec3 p0, math::Vec3 p1, const QColor& colour, double width,
                const math::Vec3& planeNormal, const math::BBox& visibleBox)
{
    if (!math::ClipSegmentToBox(p0, p1, visibleBox.min, visibleBox.max))
        return;
    // The dash values scale with the line width, so the half-width fan lines get dash values half
    // as long.
    piece.AddDashedLine(p0, p1, colour, width, planeNormal, {4 * width, 2 * width});
}

} // namespace

void AddThrowLines(opengl::GeometryGL& piece, const SpeakerEntity& entity, const QColor& colour,
                   const math::Vec3& planeNormal, const math::BBox& visibleBox, double w, double b)
{
    const math::BBox& box = entity.localBox();
    const double zm = (box.min.z + box.max.z) / 2;
    auto place = [&](const math::Vec3& local) { return math::TransformPoint(entity.transform(), local) + planeNormal; };

    // p1 and p2 sit b beyond the box's +x face, past its +y and −y sides, at half height; the aim
    // line starts midway between them.
    const math::Vec3 p1 = place({box.max.x + b, box.max.y + b, zm});
    const math::Vec3 p2 = place({box.max.x + b, box.min.y - b, zm});
    addClipped(piece, (p1 + p2) * 0.5, place({kReach, 0, 0}), colour, w, planeNormal, visibleBox);
    // The fan ends lie 30 from the local origin at 50 degrees from the y axis: across = 30 × sin
    // 50° ≈ 22.98 and side = 30 × cos 50° ≈ 19.28.
    const double across = kReach * std::sin(kFanAngle);
    const double side = kReach * std::cos(kFanAngle);
    addClipped(piece, p1, place({across, side, zm}), colour, w / 2, planeNormal, visibleBox);
    addClipped(piece, p2, place({across, -side, zm}), colour, w / 2, planeNormal, visibleBox);
}

} // namespace quanvel::view
