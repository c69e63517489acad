/*
 * Builds the outline of a selected loudspeaker array as the camera sees it. The array is taken
 * into camera axes and boxed in the screen plane with a 10-pixel margin. The box's four corners
 * are returned to world axes, lifted towards the viewer and joined by 2-pixel lines. Plan views
 * add throw lines, and hit testing uses the same corners.
 */
#include "src/views/Render/SpeakerAdornerEntity.h"

#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/PickShapes.h"
#include "src/views/Render/SpeakerEntity.h"
#include "src/views/Render/ThrowLines.h"
#include "src/views/Render/UnalignedBoundingBox.h"

namespace quanvel::view {

namespace {

// The camera's orientation as a matrix: camera axes to world axes.
math::Mat4 orientationMatrix(const Camera& camera)
{
    // Normalizing first keeps the result a pure rotation.
    const Quaternion q = camera.orientation().normalized();
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    return math::Mat4({1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w, 2 * x * z + 2 * y * w, 0, //
                       2 * x * y + 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w, 0, //
                       2 * x * z - 2 * y * w, 2 * y * z + 2 * x * w, 1 - 2 * x * x - 2 * y * y, 0, //
                       0, 0, 0, 1});
}

} // namespace

SpeakerAdornerEntity::SpeakerAdornerEntity(Viewport* viewport, EntityPtr adorned, double lift, bool sideView)
    : AdornerEntity("SpeakerAdornerEntity<" + adornedName(adorned) + ">", viewport, adorned, lift)
    , m_sideView(sideView)
{
}

void SpeakerAdornerEntity::setColor(const QColor& colour)
{
    m_color = colour;
    markDirty();
}

bool SpeakerAdornerEntity::RebuildGeometry()
{
    auto speaker = std::dynamic_pointer_cast<SpeakerEntity>(adornedEntity());
    Viewport* view = viewport();
    if (!speaker || !view)
        return false;
    // Old geometry is replaced by one empty piece before the scale check, so a zero scale leaves
    // the adorner with nothing drawn.
    ReleaseGeometry();
    geometryList().clear();
    auto piece = std::make_shared<opengl::GeometryGL>();
    geometryList().push_back(piece);
    const double p = pixelsPerMeter();
    if (p == 0)
        return false;

    const math::Mat4 r = orientationMatrix(view->camera());
    // Camera axes: the screen is their x-y plane. A rotation always inverts.
    const math::Mat4 m = math::Multiply(math::Inverse(r), speaker->transform());
    // The margin 10 / p metres is 10 pixels at p pixels per metre, for example 0.1 m at 100.
    const auto rectangle = Compute2DUnalignedBoundingBox(m, speaker->localBox(), 10 / p);
    // Corners are moved lift() towards the camera, against its forward direction.
    const math::Vec3 lifted = view->camera().Forward() * -lift();
    const int order[4] = {1, 0, 3, 2};
    for (int i = 0; i < 4; ++i)
        m_corners[static_cast<std::size_t>(i)] =
            math::TransformPoint(r, rectangle[static_cast<std::size_t>(order[i])]) + lifted;
    // The modulo closes the loop by joining corner 3 back to corner 0.
    for (std::size_t i = 0; i < 4; ++i)
        piece->AddLine(m_corners[i], m_corners[(i + 1) % 4], m_color, 2 / p, lifted);
    if (!m_sideView)
        AddThrowLines(*piece, *speaker, m_color, lifted, visibleBox(), 2 / p, 3 / p);

    // Visibility is copied from the array at each rebuild.
    setVisible(speaker->isVisible());
    return true;
}

std::shared_ptr<HitPoint> SpeakerAdornerEntity::HitTest(const math::Ray& ray, EntityPtr, double)
{
    return HitInside<SpeakerEntity>(ray, m_corners);
}

} // namespace quanvel::view
