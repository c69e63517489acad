/*
 * Draws a selected QuadEntity's adorner and picks it. The adorner is a thin outline, camera-facing
 * handle discs at the corners and edges, rings round the handles tied to the property being
 * edited, and a tooltip with the active handle's coordinates. RebuildGeometry recomputes the
 * lifted world corners and the m_handles pick spheres that HitTest reads, so hits follow the last
 * rebuild. setMode and setActiveHandle mark the entity dirty so the next rebuild shows their
 * change; handleVertices and RebuildWork count the vertices a rebuild reserves and adds. A locked
 * surface gets only the outline.
 */
#include "src/views/Render/QuadAdornerEntity.h"

#include "src/data/Settings/AppSettings.h"
#include "src/data/Settings/UiSettings.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/HitTestInverse.h"
#include "src/views/Render/Normalized.h"
#include "src/views/Render/QuadEntity.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <map>

namespace quanvel::view {

namespace {

// Handle keys ringed while a surface property is edited.
const std::map<BoundPropertyId, std::vector<int>>& quadHighlights()
{
    // Built once, on first use. The keys match RebuildGeometry's handles: 2 to 5 are the corners,
    // 1 the midpoint of the fourth and first corners, 7 that of the second and third, and 9 the
    // rotation handle.
    static const std::map<BoundPropertyId, std::vector<int>> table = [] {
        const std::pair<const char*, std::vector<int>> byName[] = {
            {"Quad_P0X", {1}},          {"Quad_P0Y", {1}},          {"Quad_P0Z", {1}},
            {"Quad_P1X", {2}},          {"Quad_P1Y", {2}},          {"Quad_P1Z", {2}},
            {"Quad_P2X", {3}},          {"Quad_P2Y", {3}},          {"Quad_P2Z", {3}},
            {"Quad_P3X", {4}},          {"Quad_P3Y", {4}},          {"Quad_P3Z", {4}},
            {"Quad_P4X", {5}},          {"Quad_P4Y", {5}},          {"Quad_P4Z", {5}},
            {"Quad_Rotation", {9}},     {"Quad_FrontWidth", {2, 5}}, {"Quad_BackWidth", {3, 4}},
            {"Quad_BackDepth", {3, 4, 7}}, {"Quad_BackHeight", {3, 4, 7}},
        };
        std::map<BoundPropertyId, std::vector<int>> m;
        for (const auto& [name, keys] : byName)
            m[boundPropertyIdFromName(QString::fromLatin1(name))] = keys;
        return m;
    }();
    return table;
}

constexpr int kNoKey = 0;
// With 16 segments a disc is 14 triangles, so kDiscVertices is 42 and kRingVertices is 192.
constexpr int kHandleSegments = 16;
// Metres per foot, used when the tooltip shows feet.
constexpr double kFeet = 0.3048;
// What one handle disc adds to the handle piece: one-sided triangles fanned
// out from its first corner, two to a quad.
constexpr std::size_t kDiscVertices = (kHandleSegments - 2) * 3;
// A ring around a handle: a two-sided quad per segment.
constexpr std::size_t kRingVertices = kHandleSegments * 12;
// The outline: four screen-space lines.
constexpr std::size_t kOutlineVertices = 4 * 6;

// The handle discs' corners on the unit circle, worked out once: a select-all
// of thousands of surfaces draws tens of thousands of discs.
struct UnitCircle
{
    double cos[kHandleSegments];
    double sin[kHandleSegments];
};

const UnitCircle& unitCircle()
{
    static const UnitCircle circle = [] {
        UnitCircle c{};
        // π comes from acos(-1), so the step is 2π/16 and corner i sits at i times 22.5 degrees.
        const double step = 2.0 * std::acos(-1.0) / kHandleSegments;
        for (int i = 0; i < kHandleSegments; ++i) {
            c.cos[i] = std::cos(i * step);
            c.sin[i] = std::sin(i * step);
        }
        return c;
    }();
    return circle;
}

// A disc in the plane of u and v, seen from the side u x v points to: the
// camera's. The views cull faces turned away, so only that side is made, and
// as a fan from its first corner, two triangles to a quad: the pixels of a
// fan of two-sided triangles around the centre from under half the vertices.
void addHandleDisc(opengl::GeometryGL& piece, const math::Vec3& centre, const math::Vec3& u, const math::Vec3& v,
                   const QColor& colour)
{
    static_assert(kHandleSegments % 2 == 0, "the fan's triangles pair up into quads");
    const UnitCircle& circle = unitCircle();
    math::Vec3 corners[kHandleSegments];
    for (int i = 0; i < kHandleSegments; ++i)
        corners[i] = centre + u * circle.cos[i] + v * circle.sin[i];
    // i = 1, 3, ..., 13 gives seven quads (0,1,2,3), (0,3,4,5) ... (0,13,14,15), which are the 14
    // triangles kDiscVertices counts.
    for (int i = 1; i + 2 < kHandleSegments; i += 2)
        piece.AddQuad(corners[0], corners[i], corners[i + 1], corners[i + 2], colour, false);
}

// The handle keys ringed while that property is edited; null for none.
const std::vector<int>* ringedKeys(int mode)
{
    // A property with no entry rings nothing.
    const auto entry = quadHighlights().find(mode);
    return entry == quadHighlights().end() ? nullptr : &entry->second;
}

} // namespace

QuadAdornerEntity::QuadAdornerEntity(Viewport* viewport, EntityPtr adorned, double lift, bool sideView)
    : AdornerEntity("QuadAdornerEntity<" + adornedName(adorned) + ">", viewport, adorned, lift)
    , m_tooltip(std::make_shared<qpainter::TooltipQP>())
    , m_sideView(sideView)
{
    // This default style holds until setTooltip replaces it.
    m_tooltip->setStyle(QStringLiteral("Arial"), 20, QColor(255, 0, 255, 255), QColor());
    m_tooltip->setOptions(true, 0);
}

void QuadAdornerEntity::setMode(int propertyId)
{
    m_mode = propertyId;
    markDirty();
}

void QuadAdornerEntity::setActiveHandle(bool active, bool metric, int handle)
{
    // Deactivating always stores -1. An active handle outside 0 to 4 is ignored and the previous
    // one is kept. Only a change marks the entity dirty, but the unit flag is stored every time
    // and shows at the next rebuild.
    const int wanted = active ? handle : -1;
    if (!active || (wanted >= 0 && wanted <= 4)) {
        if (wanted != m_activeHandle) {
            m_activeHandle = wanted;
            markDirty();
        }
    }
    m_metric = metric;
}

void QuadAdornerEntity::setTooltip(const QString& fontFamily, int pointSize, const QColor& textColour,
                                   const QColor& backgroundColour)
{
    if (m_tooltip)
        m_tooltip->setStyle(fontFamily, pointSize, textColour, backgroundColour);
}

std::size_t QuadAdornerEntity::handleVertices() const
{
    const std::vector<int>* ringed = ringedKeys(m_mode);
    // A side view has 4 corner discs; otherwise there are 10. Every listed key adds a ring whether
    // or not its handle is drawn, so editing Quad_BackDepth outside a side view gives 10·42 +
    // 3·192 = 996 vertices.
    return (m_sideView ? 4 : 10) * kDiscVertices + (ringed ? ringed->size() : 0) * kRingVertices;
}

std::size_t QuadAdornerEntity::RebuildWork() const
{
    if (!isVisible())
        return 0;
    const EntityPtr& quad = adornedEntity();
    if (!quad)
        return 0;
    // A locked surface draws only the outline, which is 24 vertices.
    return kOutlineVertices + (quad->isLocked() ? 0 : handleVertices());
}

void QuadAdornerEntity::addHandle(opengl::GeometryGL& piece, const math::Vec3& point, const math::Vec3& offset,
                                  double size, const QColor& colour, int part, int key)
{
    // n faces the camera, and crossing it with its permuted copy gives a perpendicular s. With u =
    // s × n and v = s, both of length size, u × v points along n, as addHandleDisc needs.
    const math::Vec3 n = Normalized(-cameraForward());
    const math::Vec3 s = Normalized(math::Vec3(n.z, n.x, n.y).cross(n));
    const math::Vec3 u = s.cross(n) * size;
    const math::Vec3 v = s * size;
    const math::Vec3 centre = point + offset;
    addHandleDisc(piece, centre, u, v, colour);
    if (key != kNoKey) {
        const std::vector<int>* ringed = ringedKeys(m_mode);
        if (ringed && std::find(ringed->begin(), ringed->end(), key) != ringed->end())
            piece.AddRing(centre, u * 1.5, v * 1.5, 0.2 * size, colour, kHandleSegments);
    }
    // Part 0 discs are drawn but cannot be picked. The pick sphere's radius is twice the disc's.
    if (part != 0)
        m_handles.push_back({centre, 2.0 * size, part});
}

bool QuadAdornerEntity::RebuildGeometry()
{
    auto quad = std::dynamic_pointer_cast<QuadEntity>(adornedEntity());
    if (!quad)
        return false;
    ReleaseGeometry();
    geometryList().clear();
    m_handles.clear();

    QColor outlineColour = quad->color();
    outlineColour.setAlphaF(1.0);
    // m works out to 1 / pixelsPerMeter(). At 200 it is 0.005, so a corner disc of 5 · m has a
    // radius of 0.025.
    const double m = 50.0 / pixelsPerMeter() * 0.02;
    // Moving points toward the camera by lift draws the adorner in front of the surface.
    const math::Vec3 lifted = cameraForward() * -lift();
    const math::Vec3 p[4] = {quad->p1(), quad->p2(), quad->p3(), quad->p4()};
    for (int i = 0; i < 4; ++i)
        m_corners[static_cast<std::size_t>(i)] = math::TransformPoint(quad->transform(), p[i]) + lifted;
    const math::Vec3& k1 = m_corners[0];
    const math::Vec3& k2 = m_corners[1];
    const math::Vec3& k3 = m_corners[2];
    const math::Vec3& k4 = m_corners[3];

    auto outline = std::make_shared<opengl::GeometryGL>();
    // The four lines take six vertices each, as many as a triangle does.
    outline->ReserveTriangles(kOutlineVertices / 6);
    for (int i = 0; i < 4; ++i)
        outline->AddLine(m_corners[static_cast<std::size_t>(i)], m_corners[static_cast<std::size_t>((i + 1) % 4)],
                         outlineColour, 1.125, math::Vec3());
    geometryList().push_back(outline);

    if (!quad->isLocked()) {
        m_handles.reserve(m_sideView ? 4 : 9);
        auto handles = std::make_shared<opengl::GeometryGL>();
        // Room for every disc and ring at once: grown disc by disc, the
        // vertices of every selected surface are copied again several times over.
        handles->ReserveTriangles(handleVertices() / 6);
        // Handles sit 1% further forward than the outline, so they draw over it.
        const math::Vec3 offset = lifted * 1.01;
        const QColor& colour = quad->color();
        for (int i = 0; i < 4; ++i)
            addHandle(*handles, m_corners[static_cast<std::size_t>(i)], offset, 5 * m, colour, 2 + i, 2 + i);
        if (!m_sideView) {
            addHandle(*handles, (k1 + k2) * 0.5, offset, 3 * m, colour, 6, kNoKey);
            addHandle(*handles, (k2 + k3) * 0.5, offset, 3 * m, colour, 7, 7);
            addHandle(*handles, (k3 + k4) * 0.5, offset, 3 * m, colour, 8, kNoKey);
            // This handle sits at the midpoint of the fourth and first corners, at corner size.
            addHandle(*handles, (k4 + k1) * 0.5, offset, 5 * m, colour, 9, 1);
            const bool day = AppSettings::instance().GetUiSettings()->getTheme() == UiTypes::Day;
            // This disc draws over the previous one: it is lifted 1.01² times, smaller, and in a
            // colour set by the theme. Its part is 0, so only the larger disc is picked.
            addHandle(*handles, (k4 + k1) * 0.5, lifted * (1.01 * 1.01), 3 * m,
                      QColor(day ? "#FFFFFF" : "#000000"), 0, kNoKey);
            const double r = quad->rotation();
            // The rotation handle sits 9 · m from the midpoint of the second-to-third edge, in the
            // XY direction of the quad's rotation, which cos and sin read as radians.
            addHandle(*handles, (k2 + k3) * 0.5 + math::Vec3(std::cos(r), std::sin(r), 0) * (9 * m), offset, 3 * m,
                      colour, 10, 9);
        }
        AddGeometry(handles);
    }

    // The adorner shows or hides with its surface.
    setVisible(quad->isVisible());

    if (m_activeHandle != -1 && m_tooltip) {
        // Handle 0 means the midpoint of p1 and p4; any other handle means the corner p[handle -
        // 1]. The point is transformed but not lifted.
        const math::Vec3 point = m_activeHandle == 0 ? (quad->p1() + quad->p4()) * 0.5 : p[m_activeHandle - 1];
        placeTooltip(math::TransformPoint(quad->transform(), point));
        AddGeometry(m_tooltip);
    }
    return true;
}

void QuadAdornerEntity::placeTooltip(const math::Vec3& worldPoint)
{
    // Metres are shown as they are, or converted to feet: 1 m shows as 3.28.
    const double scale = m_metric ? 1.0 : 1.0 / kFeet;
    m_tooltip->setText(QString::asprintf("X: %.2f\nY: %.2f\nZ: %.2f", worldPoint.x * scale, worldPoint.y * scale,
                                         worldPoint.z * scale));
    Viewport* view = viewport();
    if (!view)
        return;
    const QPoint s = view->WorldToScreen(worldPoint);
    const QSize size = m_tooltip->TextSize();
    // The box starts 20 pixels right of and below the point, then is pushed inside the window less
    // a 5-pixel margin. Left and top are checked last, so they win when the box is larger than
    // that area.
    QRect box(s.x() + 20, s.y() + 20, size.width(), size.height());
    const QRect bounds(5, 5, view->windowWidth() - 10, view->windowHeight() - 10);
    if (box.right() > bounds.right())
        box.moveRight(bounds.right());
    if (box.bottom() > bounds.bottom())
        box.moveBottom(bounds.bottom());
    if (box.top() < bounds.top())
        box.moveTop(bounds.top());
    if (box.left() < bounds.left())
        box.moveLeft(bounds.left());
    m_tooltip->setPosition(box.left(), box.top());
}

std::shared_ptr<HitPoint> QuadAdornerEntity::HitTest(const math::Ray& ray, EntityPtr self, double)
{
    const std::optional<math::Mat4> inverse = InverseForHitTest(transform(), name(), m_singularReported);
    // Without an inverse of the transform, nothing can be hit.
    if (!inverse)
        return {};
    const math::Ray local = ray.transformed(*inverse);
    // Every hit names the first geometry, which is the outline.
    const GeometryPtr first = geometries().empty() ? GeometryPtr() : geometries().front();
    // The first handle in list order wins, not the nearest: corners come first.
    for (const PickSphere& handle : m_handles)
        if (const auto t = RayHitsSphere(local, handle.centre, handle.radius))
            return std::make_shared<HitPoint>(self, first, local, *t, handle.part);

    auto quad = std::dynamic_pointer_cast<QuadEntity>(adornedEntity());
    if (!quad)
        return {};
    // A ray through the surface inside the outline hits the adorned quad itself, as part 1.
    if (const auto t = RayHitsQuad(local, m_corners[0], m_corners[1], m_corners[2], m_corners[3]))
        return std::make_shared<HitPoint>(quad, first, local, *t, 1);
    return {};
}

} // namespace quanvel::view
