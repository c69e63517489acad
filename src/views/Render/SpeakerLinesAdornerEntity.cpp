/*
 * Builds the throw lines of an unselected loudspeaker array and a footprint rectangle used only
 * for picking. The footprint is the local box's x-y extent, widened by 3 pixels and set at z 0 in
 * the array's frame, then taken to world coordinates and lifted towards the camera. The entity is
 * shown only while the array is visible and the project's throw-lines setting is on.
 */
#include "src/views/Render/SpeakerLinesAdornerEntity.h"

#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/PickShapes.h"
#include "src/views/Render/SpeakerEntity.h"
#include "src/views/Render/ThrowLines.h"

namespace quanvel::view {

SpeakerLinesAdornerEntity::SpeakerLinesAdornerEntity(Viewport* viewport, EntityPtr adorned, double lift,
                                                     bool sideView)
    : AdornerEntity("SpeakerLinesAdornerEntity<" + adornedName(adorned) + ">", viewport, adorned, lift)
    , m_sideView(sideView)
{
}

void SpeakerLinesAdornerEntity::setColor(const QColor& colour)
{
    m_color = colour;
    markDirty();
}

bool SpeakerLinesAdornerEntity::RebuildGeometry()
{
    auto speaker = std::dynamic_pointer_cast<SpeakerEntity>(adornedEntity());
    if (!speaker)
        return false;
    ReleaseGeometry();
    geometryList().clear();
    auto piece = std::make_shared<opengl::GeometryGL>();
    geometryList().push_back(piece);
    const double p = pixelsPerMeter();
    // Geometry is cleared before this check, so a zero scale leaves nothing drawn and the corners
    // unchanged.
    if (p == 0)
        return false;

    // w is 3 pixels in metres: 0.03 at 100 pixels per metre.
    const double w = 3 / p;
    const math::BBox& box = speaker->localBox();
    const math::Vec3 lifted = cameraForward() * -lift();
    const math::Vec3 footprint[4] = {{box.min.x - w, box.max.y + w, 0},
                                     {box.max.x + w, box.max.y + w, 0},
                                     {box.max.x + w, box.min.y - w, 0},
                                     {box.min.x - w, box.min.y - w, 0}};
    for (std::size_t i = 0; i < 4; ++i)
        m_corners[i] = math::TransformPoint(speaker->transform(), footprint[i]) + lifted;
    // Lines here are 1.5 pixels wide, against 2 in the selected adorner.
    if (!m_sideView)
        AddThrowLines(*piece, *speaker, m_color, lifted, visibleBox(), 1.5 / p, 3 / p);

    setVisible(speaker->isVisible() && ProjectDefinition::instance().settings().getThrowLines());
    return true;
}

std::shared_ptr<HitPoint> SpeakerLinesAdornerEntity::HitTest(const math::Ray& ray, EntityPtr, double)
{
    return HitInside<SpeakerEntity>(ray, m_corners);
}

} // namespace quanvel::view
