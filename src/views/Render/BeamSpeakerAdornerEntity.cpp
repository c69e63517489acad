/*
 * Draws and picks the beam coverage of a selected beam-steered array in a side view.
 * RebuildGeometry first lets the speaker adorner rebuild, then maps points of the array's local
 * box through its transform and lifts them towards the camera. It draws dashed throw, automatic
 * and aim lines clipped to the visible box, and records the throw, aim and anchor points and the
 * pick spheres of the active beam's handles. HitTest reuses exactly those recorded points, so it
 * answers for the last rebuild. The zoom turns pixel sizes into line widths, handle radii and pick
 * tolerance.
 */
#include "src/views/Render/BeamSpeakerAdornerEntity.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/math/ClipSegmentToBox.h"
#include "src/math/FloatCompare.h"
#include "src/math/SegmentDistance.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/Normalized.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quanvel::view {

namespace {

// Handle keys: 1 and 2 the top/rear and bottom/front throws of beam 0, 3 and 4 of beam 1.
const std::map<BoundPropertyId, int>& beamHandleHighlights()
{
    // Built once, on first call, from the property names. A throw's distance and its angle light
    // the same key, and these keys match those RebuildGeometry passes to AddHandle.
    static const std::map<BoundPropertyId, int> table = [] {
        const std::pair<const char*, int> byName[] = {
            {"Beam_TopRearDistance1", 1},     {"Beam_TopRearAngle1", 1},
            {"Beam_BottomFrontDistance1", 2}, {"Beam_BottomFrontAngle1", 2},
            {"Beam_TopRearDistance2", 3},     {"Beam_TopRearAngle2", 3},
            {"Beam_BottomFrontDistance2", 4}, {"Beam_BottomFrontAngle2", 4},
        };
        std::map<BoundPropertyId, int> m;
        for (const auto& [name, key] : byName)
            m[boundPropertyIdFromName(QString::fromLatin1(name))] = key;
        return m;
    }();
    return table;
}

// A point counts as set when any coordinate is not exactly zero.
bool isSet(const math::Vec3& p)
{
    // An exact test with no tolerance: only the all-zero point, which RebuildGeometry stores for a
    // missing throw, counts as unset.
    return p.x != 0 || p.y != 0 || p.z != 0;
}

bool samePoint(const math::Vec3& a, const math::Vec3& b)
{
    return math::AlmostEqual(a.x, b.x) && math::AlmostEqual(a.y, b.y) && math::AlmostEqual(a.z, b.z);
}

} // namespace

BeamSpeakerAdornerEntity::BeamSpeakerAdornerEntity(Viewport* viewport, EntityPtr adorned, double lift,
                                                   bool sideView)
    : SpeakerAdornerEntity(viewport, std::move(adorned), lift, sideView)
{
}

void BeamSpeakerAdornerEntity::setLineColor(const QColor& colour)
{
    m_lineColor = colour;
    markDirty();
}

void BeamSpeakerAdornerEntity::setInactiveBeamColor(const QColor& colour)
{
    m_inactiveBeamColor = colour;
    markDirty();
}

void BeamSpeakerAdornerEntity::setHighlightedProperty(int propertyId)
{
    m_highlightedProperty = propertyId;
    markDirty();
}

math::Vec3 BeamSpeakerAdornerEntity::topHandlePoint(int beam) const
{
    // Any index other than 0 and 1 gives the zero vector instead of reading outside the two-entry
    // arrays.
    return beam == 0 || beam == 1 ? m_topRearPoints[beam] : math::Vec3();
}

math::Vec3 BeamSpeakerAdornerEntity::bottomHandlePoint(int beam) const
{
    return beam == 0 || beam == 1 ? m_bottomFrontPoints[beam] : math::Vec3();
}

math::Vec3 BeamSpeakerAdornerEntity::aimPoint(int beam) const
{
    return beam == 0 || beam == 1 ? m_aimPoints[beam] : math::Vec3();
}

bool BeamSpeakerAdornerEntity::ClipToVisibleBox(math::Vec3& p0, math::Vec3& p1) const
{
    return math::ClipSegmentToBox(p0, p1, visibleBox().min, visibleBox().max);
}

int BeamSpeakerAdornerEntity::drawnBeamCount(int numBeams)
{
    // Reported at most once per adorner, since this runs on every rebuild and every hit test;
    // nothing here clears the flag again.
    if (numBeams > kDrawnBeams && !m_extraBeamsReported) {
        m_extraBeamsReported = true;
        TidewellLogger::instance().log(LogLevel::Warning,
                                       QStringLiteral("Array %1 has %2 beams; only the first %3 are drawn")
                                           .arg(QString::fromStdString(adornedName(adornedEntity())))
                                           .arg(numBeams)
                                           .arg(kDrawnBeams));
    }
    // Clamped both ways: a negative count draws nothing, and 5 beams draw 2.
    return std::clamp(numBeams, 0, kDrawnBeams);
}

void BeamSpeakerAdornerEntity::AddHandle(opengl::GeometryGL& piece, const math::Vec3& point,
                                         const math::Vec3& offset, double r, const QColor& colour, int part,
                                         int key)
{
    const math::Vec3 centre = point + offset;
    // For a positive lift, v points from the scene towards the viewer. u and w come from cross
    // products and are perpendicular to v, so the disc they span faces the camera.
    const math::Vec3 v = Normalized(cameraForward() * -lift());
    const math::Vec3 u = Normalized(v.cross({v.y, v.z, v.x}));
    const math::Vec3 w = u.cross(v);
    // The disc has 16 segments. The highlight ring sits 1.5 r out and is 0.2 r thick, drawn only
    // when the highlighted property maps to this handle's key.
    piece.AddDisc(centre, w * r, u * r, colour, 16);
    const auto entry = beamHandleHighlights().find(m_highlightedProperty);
    if (entry != beamHandleHighlights().end() && entry->second == key)
        piece.AddRing(centre, w * (1.5 * r), u * (1.5 * r), 0.2 * r, colour, 16);
    // Part 0 gives a disc that can't be picked. The pick sphere's radius is 1.2 r, a little larger
    // than the drawn disc.
    if (part != 0)
        m_handles.push_back({centre, 1.2 * r, part});
}

bool BeamSpeakerAdornerEntity::RebuildGeometry()
{
    // A failed base rebuild fails this one too. Old handles are dropped before the plan-view
    // return, so a plan view never picks one.
    if (!SpeakerAdornerEntity::RebuildGeometry())
        return false;
    m_handles.clear();
    if (!isSideView())
        return true;
    // When the adorned entity is not a beam array, this returns false after the base has already
    // rebuilt.
    auto array = std::dynamic_pointer_cast<BeamSpeakerEntity>(adornedEntity());
    if (!array)
        return false;

    // xm, ym and zm give the box centre. z1 and z0 are the top and bottom faces, where the
    // top/rear and bottom/front throws start.
    const math::BBox& box = array->localBox();
    const double x0 = box.min.x, y0 = box.min.y, z0 = box.min.z;
    const double x1 = box.max.x, y1 = box.max.y, z1 = box.max.z;
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2, zm = (z0 + z1) / 2;
    const math::Mat4& t = array->transform();
    auto T = [&t](double x, double y, double z) { return math::TransformPoint(t, {x, y, z}); };
    // Offset towards the camera by the lift (camera forward negated), so the lines lie in front of
    // the array.
    const math::Vec3 lifted = cameraForward() * -lift();
    const double p = pixelsPerMeter();

    // Reset before the zoom check, so a zero-zoom rebuild or an undrawn beam leaves no stale
    // points for HitTest or the accessors.
    for (int i = 0; i < kDrawnBeams; ++i)
        m_topRearPoints[i] = m_bottomFrontPoints[i] = m_aimPoints[i] = math::Vec3();
    // The fixed ends of the throw and aim lines, which HitTest reuses.
    m_centreAnchor = T(xm, ym, zm) + lifted;
    m_topAnchor = T(xm, ym, z1) + lifted;
    m_bottomAnchor = T(xm, ym, z0) + lifted;

    // Piece a holds the lines and handles and is always kept. Piece b holds bottom areas and is
    // added only if something was drawn into it.
    auto a = std::make_shared<opengl::GeometryGL>();
    geometryList().push_back(a);
    auto b = std::make_shared<opengl::GeometryGL>();
    // With zoom 0 no pixel width can be derived, so only the anchors and an empty piece remain.
    if (p == 0)
        return true;

    auto dashed = [this, &a](math::Vec3 from, math::Vec3 to, const QColor& colour, double width,
                             const math::Vec3& normal) {
        // Segments wholly outside the visible box are dropped. The dash pattern is 4 and 2 line
        // widths long, so it scales with zoom.
        if (ClipToVisibleBox(from, to))
            a->AddDashedLine(from, to, colour, width, normal, {4 * width, 2 * width});
    };

    const int beams = drawnBeamCount(array->numBeams());
    for (int i = 0; i < beams; ++i) {
        const Beam& beam = array->beam(i);
        const bool active = i == array->activeBeam();
        // Pixels converted to metres: at 50 px/m the active beam's k is 0.05 and its throw lines
        // are h = 0.025 wide; the other beam's values are 0.04 and 0.02.
        const double k = (active ? 2.5 : 2.0) / p;
        const double h = k / 2;
        // The edited beam lies in front of the other.
        const math::Vec3 n = active ? lifted * 1.1 : lifted;
        const QColor& colour = active ? color() : m_inactiveBeamColor;

        m_topRearPoints[i] = math::Vec3();
        // A distance of 0 or less means no throw: the point stays zero and no line is drawn.
        if (const double d = beam.topRearDistance(); d > 0) {
            const float angle = static_cast<float>(beam.topRearAngle());
            // x is forward and z is height. With d = 10 and angle 0 the point lies 10 in front of
            // the centre at the top height z1. Angles are narrowed to float before the
            // trigonometry.
            m_topRearPoints[i] = T(xm + d * std::cos(angle), 0, z1 + d * std::sin(angle)) + n;
            dashed(T(xm, ym, z1) + n, m_topRearPoints[i], colour, h, n);
        }
        m_bottomFrontPoints[i] = math::Vec3();
        if (const double d = beam.bottomFrontDistance(); d > 0) {
            const float angle = static_cast<float>(beam.bottomFrontAngle());
            m_bottomFrontPoints[i] = T(xm + d * std::cos(angle), 0, z0 + d * std::sin(angle)) + n;
            dashed(T(xm, ym, z0) + n, m_bottomFrontPoints[i], colour, h, n);
        }
        // The automatic line and the aim point both need both throws.
        const bool bothThrows = isSet(m_topRearPoints[i]) && isSet(m_bottomFrontPoints[i]);
        if (beam.automatic() && bothThrows)
            dashed(m_topRearPoints[i], m_bottomFrontPoints[i], colour, h, n);

        m_aimPoints[i] = math::Vec3();
        const Beam::Algorithm algorithm = beam.algorithm();
        // The steering direction becomes a 1000-long segment from the centre. Where it passes
        // within 1 of the line between the throws, the point written to q becomes the aim point
        // and gets a full-width line k. Otherwise the beam has no aim point.
        if ((algorithm == Beam::SteerSpread || algorithm == Beam::FlatFloor) && bothThrows) {
            const float steering = static_cast<float>(beam.steering());
            const math::Vec3 s = T(xm, ym, zm) + n;
            const math::Vec3 far = T(xm + 1000 * std::cos(steering), 0, zm + 1000 * std::sin(steering)) + n;
            math::Vec3 q;
            const double gap = math::ClosestPointsBetweenSegments(s, far, m_bottomFrontPoints[i], m_topRearPoints[i],
                                                                  &q, nullptr);
            if (gap < 1.0) {
                m_aimPoints[i] = q;
                dashed(s, q, colour, k, n);
            }
        } else if (algorithm == Beam::RakedFloor && active) {
            // Only the active RakedFloor beam shows its area. Each stored x is taken as forward
            // offset from the centre and each y as height above the bottom face. Zero-length edges
            // of the closed five-edge loop are skipped, so an all-zero area draws nothing.
            math::Vec3 area[5];
            beam.bottomBoundingArea(area[0], area[1], area[2], area[3], area[4]);
            for (math::Vec3& point : area)
                point = T(point.x + xm, ym, point.y + z0) + n;
            for (int e = 0; e < 5; ++e) {
                const math::Vec3& from = area[e];
                const math::Vec3& to = area[(e + 1) % 5];
                if (!samePoint(from, to))
                    b->AddLine(from, to, m_lineColor, 0.5, math::Vec3());
            }
        }

        // Handles appear only on the active beam of an unlocked array. r = 6 / p metres, i.e. 6
        // pixels (0.12 at 50 px/m). Keys 1 to 4 tie each handle to the highlight table.
        if (active && !array->isLocked()) {
            const double r = 50 / p * 0.02 * 6;
            if (isSet(m_topRearPoints[i]))
                AddHandle(*a, m_topRearPoints[i], n, r, colour, i == 0 ? TopRearHandle0 : TopRearHandle1,
                          i == 0 ? 1 : 3);
            if (isSet(m_bottomFrontPoints[i]))
                AddHandle(*a, m_bottomFrontPoints[i], n, r, colour, i == 0 ? BottomFrontHandle0 : BottomFrontHandle1,
                          i == 0 ? 2 : 4);
        }
    }
    if (b->vertexCount() > 0)
        geometryList().push_back(b);
    return true;
}

std::shared_ptr<HitPoint> BeamSpeakerAdornerEntity::HitTest(const math::Ray& ray, EntityPtr self,
                                                            double pixelsPerMeter)
{
    // The speaker adorner's own hits win over anything drawn here.
    if (auto hit = SpeakerAdornerEntity::HitTest(ray, self, pixelsPerMeter))
        return hit;
    auto array = std::dynamic_pointer_cast<BeamSpeakerEntity>(adornedEntity());
    // Nothing beam-related can be picked in a plan view or while the array is hidden.
    if (!isSideView() || !array || !array->isVisible())
        return {};
    const GeometryPtr first = geometries().empty() ? GeometryPtr() : geometries().front();
    // Handles are tried before lines, so a drag starts on a handle even where a line passes
    // beneath it.
    for (const PickSphere& handle : m_handles)
        if (const auto t = RayHitsSphere(ray, handle.centre, handle.radius))
            return std::make_shared<HitPoint>(self, first, ray, *t, handle.part);

    // Five pixels in metres, e.g. 0.1 at 50 px/m; a fixed 0.125 when the zoom is unknown.
    const double tolerance = pixelsPerMeter == 0 ? 0.125 : 5 / pixelsPerMeter;
    const int beams = drawnBeamCount(array->numBeams());
    // With the first beam active the other one is tried first, so that the
    // inactive beam can still be picked where the two overlap.
    for (int step = 0; step < beams; ++step) {
        // With two beams and beam 0 active, i runs 1 then 0; otherwise it runs 0 then 1.
        const int i = array->activeBeam() != 0 ? step : beams - 1 - step;
        const int part = i == 0 ? BeamLines0 : BeamLines1;
        const math::Vec3 segments[4][2] = {{m_topAnchor, m_topRearPoints[i]},
                                           {m_bottomAnchor, m_bottomFrontPoints[i]},
                                           {m_centreAnchor, m_aimPoints[i]},
                                           {m_topRearPoints[i], m_bottomFrontPoints[i]}};
        const bool automaticLine = array->beam(i).automatic() && isSet(m_topRearPoints[i])
                                   && isSet(m_bottomFrontPoints[i]);
        for (int s = 0; s < 4; ++s) {
            // Each of the first three segments needs its far end set. The throw-to-throw segment
            // counts only where it was drawn as the automatic line.
            if (s < 3 ? !isSet(segments[s][1]) : !automaticLine)
                continue;
            if (const auto t = RayNearSegment(ray, segments[s][0], segments[s][1], tolerance))
                return std::make_shared<HitPoint>(self, first, ray, *t, part);
        }
    }
    return {};
}

} // namespace quanvel::view
