/*
 * Lays out and builds the background grid in two stages. UpdateLabels works from the viewport's
 * window size, zoom and camera: it measures the label texts to size the margins, turns the inner
 * window rectangle into four corners 2500 m along the camera's Forward, picks line steps and
 * first-line offsets, and builds the overlay text piece. RebuildGeometry reads only what
 * UpdateLabels stored, so it builds nothing before the first layout and always reflects the last
 * one. Each rebuild replaces the piece list with lines, then bands and the origin marker, then the
 * labels.
 */
#include "src/views/Render/GridEntity.h"

#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/GridLayout.h"
#include "src/views/Render/Normalized.h"
#include "src/views/Render/Viewport.h"

#include <algorithm>
#include <cmath>

namespace quanvel::view {

using math::Vec3;

namespace {
constexpr int kEdge = 3; // texts keep this many pixels from each window edge
// Passed with a zero plane normal, so grid lines are this many pixels wide on screen, not metres.
constexpr double kLineWidth = 0.75;
const QColor kOriginColour("#D9A400");
} // namespace

// The fourth size argument is accepted and ignored.
GridEntity::GridEntity(const std::string& name, const QString& fontFamily, double labelPointSize, double)
    : Entity(name)
    , m_fontFamily(fontFamily)
    , m_labelPointSize(labelPointSize)
{
}

void GridEntity::setLabels(const std::string& horizontalAxis, const std::string& verticalAxis,
                           const std::string& title)
{
    m_horizontalAxisLabel = QStringLiteral(" %1 ").arg(QString::fromStdString(horizontalAxis));
    m_verticalAxisLabel = QStringLiteral(" %1 ").arg(QString::fromStdString(verticalAxis));
    m_title = QString::fromStdString(title);
    // Unlike the colour and mode setters, this marks the entity dirty even when the texts are
    // unchanged.
    markDirty();
}

void GridEntity::setColors(const QColor& line, const QColor& text, const QColor& margin)
{
    // Unchanged colours return early so that no rebuild is asked for.
    if (line == m_lineColor && text == m_textColor && margin == m_marginColor)
        return;
    m_lineColor = line;
    m_textColor = text;
    m_marginColor = margin;
    markDirty();
}

void GridEntity::setGridMode(bool metric)
{
    if (metric == m_metricGrid)
        return;
    m_metricGrid = metric;
    markDirty();
}

math::BBox GridEntity::BoundingBox()
{
    // Seeded with the first corner so that the box spans only the four corners.
    math::BBox box(m_corners[0], m_corners[0]);
    for (const Vec3& c : m_corners)
        box = box.Expanded(c);
    return box;
}

void GridEntity::UpdateLabels(Viewport& viewport)
{
    const int W = viewport.windowWidth(), H = viewport.windowHeight();
    // A window with no area leaves the previous layout and layoutCount untouched.
    if (W <= 0 || H <= 0)
        return;
    ++m_layoutCount;
    // Clamped so the divisions by it below stay finite; zoom keeps the raw value for the step
    // sizes.
    m_pixelsPerMeter = std::max(viewport.pixelsPerMeter(), 0.001);
    const double zoom = viewport.pixelsPerMeter();
    auto measure = [&](const QString& text) {
        return grid::MeasureText(m_fontFamily, m_labelPointSize, text, false);
    };
    const QSize Hs = measure(m_horizontalAxisLabel), Vs = measure(m_verticalAxisLabel), Ts = measure(m_title);
    // A wide sample tick label sizes the left label column and the bottom label row.
    const QSize Ls = measure(QStringLiteral("-10000.0"));

    m_marginLeft = kEdge + Ls.width() + 8;
    m_marginTop = kEdge + Ts.height() + 5;
    m_marginRight = Hs.width() + kEdge + 3;
    m_marginBottom = kEdge + Ls.height() + 3;

    // The grid area's corners in view-plane metres: top left, top right, bottom right, bottom
    // left. W - m_marginRight - 1 is the last pixel column inside the right margin.
    Vec3 p0 = grid::PixelToViewPlane(viewport, m_marginLeft, m_marginTop);
    Vec3 p1 = grid::PixelToViewPlane(viewport, W - m_marginRight - 1, m_marginTop);
    Vec3 p2 = grid::PixelToViewPlane(viewport, W - m_marginRight - 1, H - m_marginBottom - 1);
    Vec3 p3 = grid::PixelToViewPlane(viewport, m_marginLeft, H - m_marginBottom - 1);
    // A window too small for the margins still gets a grid area one pixel across.
    const double onePixel = 1.0 / m_pixelsPerMeter;
    // View-plane y grows upwards while pixel y grows downwards, so the bottom corners must lie
    // below p0.y; otherwise they are put one pixel below it. The x check does the same for the
    // right corners.
    if (p3.y >= p0.y - onePixel) {
        p2.y = p1.y - onePixel;
        p3.y = p0.y - onePixel;
    }
    if (p0.x >= p1.x - onePixel) {
        p1.x = p0.x + onePixel;
        p2.x = p3.x + onePixel;
    }

    // Vertical lines are at least one tick label's width apart, horizontal ones 1.2 label heights;
    // a 60-pixel label at 10 pixels per metre needs 6 m, which gives a 10 m metric step.
    m_verticalStep = grid::GridStep(Ls.width() / zoom, m_metricGrid);
    m_horizontalStep = grid::GridStep(1.2 * Ls.height() / zoom, m_metricGrid);
    // Vertical lines are counted from the left edge and horizontal ones from the bottom edge up,
    // matching the corners P[0] and P[3] that RebuildGeometry steps from.
    const grid::FirstAndCount vertical = grid::FirstLineAndCount(p0.x, p1.x, m_verticalStep);
    const grid::FirstAndCount horizontal = grid::FirstLineAndCount(p3.y, p0.y, m_horizontalStep);
    m_verticalFirst = vertical.first;
    m_verticalCount = vertical.count;
    m_horizontalFirst = horizontal.first;
    m_horizontalCount = horizontal.count;

    const QSize Ms = measure(QStringLiteral("1.2345"));
    // Bottom tick labels need a window taller than about two label heights; left ones need a grid
    // area taller than one label.
    const bool bottomLabels = H - kEdge - 1 - 2.1 * Ms.height() > 0;
    const bool leftLabels = std::fabs(p3.y - p0.y) > Ms.height() / m_pixelsPerMeter;

    // A window smaller than its margins still has an area one pixel across.
    const QPoint topLeft(m_marginLeft, m_marginTop);
    // The max keeps the rectangle from inverting when the margins exceed the window.
    m_screenRect = QRect(topLeft, QPoint(std::max(topLeft.x(), W - m_marginRight - 1),
                                         std::max(topLeft.y(), H - m_marginBottom - 1)));

    const Vec3 planeCorners[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i)
        m_corners[i] = grid::ViewPlaneToWorld(viewport, planeCorners[i], 0);
    // Depth -1 puts the origin marker one metre short of the grid plane along Forward.
    m_originMarker = grid::ViewPlaneToWorld(viewport, {0, 0, 0}, -1);
    const Camera& camera = viewport.camera();
    m_depthOffset = camera.Forward() * -6000.0;

    auto labels = std::make_shared<qpainter::TextQP>();
    labels->overlay = true;
    labels->setFont(m_fontFamily, m_labelPointSize, m_textColor, 1.0, false);
    // In window pixels: the horizontal axis name at the bottom right, the vertical axis name
    // centred over the tick label column, the title after it.
    labels->addText(W - Hs.width() - kEdge - 1, H - Ls.height() - kEdge - 4, m_horizontalAxisLabel);
    labels->addText(kEdge + Ls.width() - Vs.width() / 2 + 8, Ts.height() + kEdge, m_verticalAxisLabel);
    labels->addText(Vs.width() + Ls.width() + kEdge + 28, Ts.height() + kEdge, m_title);
    // Each bottom label is the line's coordinate along the camera's right axis, centred on where
    // the line meets the top edge.
    if (bottomLabels)
        grid::SteppedPoints(m_corners[0], m_corners[1], m_verticalFirst, m_verticalStep, m_verticalCount,
                            [&](const Vec3& q) {
                                const QString text =
                                    grid::FormatGridLabel(q.dot(camera.Right()), m_verticalStep, m_metricGrid);
                                const int x = viewport.WorldToScreen(q).x();
                                labels->addText(x - measure(text).width() / 2, H - 4, text);
                            });
    // Left labels are right-aligned to the end of the label column and vertically centred on their
    // line.
    if (leftLabels)
        grid::SteppedPoints(m_corners[3], m_corners[0], m_horizontalFirst, m_horizontalStep, m_horizontalCount,
                            [&](const Vec3& q) {
                                const QString text =
                                    grid::FormatGridLabel(q.dot(camera.Up()), m_horizontalStep, m_metricGrid);
                                const QSize size = measure(text);
                                const int y = viewport.WorldToScreen(q).y();
                                labels->addText(kEdge + Ls.width() - size.width(), y + size.height() / 2, text);
                            });
    m_labels = labels;
    m_labelsReady = true;
    markDirty();
}

bool GridEntity::RebuildGeometry()
{
    // False before the first layout leaves the pieces as they were.
    if (!m_labelsReady)
        return false;
    auto lines = std::make_shared<opengl::GeometryGL>();
    if (!lines)
        return false;
    auto& pieces = geometryList();
    pieces.clear();
    pieces.push_back(lines);

    const Vec3 zero;
    const Vec3* P = m_corners;
    // The outline sits 20 m further against Forward than the margin bands, so it does not share
    // their depth.
    const Vec3 o = m_depthOffset + Normalized(m_depthOffset) * 20.0;
    for (int i = 0; i < 4; ++i)
        lines->AddLine(P[i] + o, P[(i + 1) % 4] + o, m_lineColor, kLineWidth, zero);
    // Vertical lines start on the top edge and span to the bottom edge; horizontal lines start on
    // the left edge, from the bottom corner up, and span across.
    grid::SteppedPoints(P[0], P[1], m_verticalFirst, m_verticalStep, m_verticalCount, [&](const Vec3& q) {
        lines->AddLine(q, q + (P[3] - P[0]), m_lineColor, kLineWidth, zero);
    });
    grid::SteppedPoints(P[3], P[0], m_horizontalFirst, m_horizontalStep, m_horizontalCount, [&](const Vec3& q) {
        lines->AddLine(q, q + (P[1] - P[0]), m_lineColor, kLineWidth, zero);
    });

    auto bands = std::make_shared<opengl::GeometryGL>();
    if (!bands)
        return false;
    pieces.push_back(bands);
    // Three discs, three pixels in radius, one in each coordinate plane, so at least one faces any
    // camera direction.
    const double r = 3.0 / m_pixelsPerMeter;
    bands->AddDisc(m_originMarker, {r, 0, 0}, {0, r, 0}, kOriginColour, 13);
    bands->AddDisc(m_originMarker, {0, r, 0}, {0, 0, r}, kOriginColour, 13);
    bands->AddDisc(m_originMarker, {0, 0, r}, {r, 0, 0}, kOriginColour, 13);
    // R and U run 10000 m along the grid's right and up edges, so each band reaches far past the
    // grid. The four one-sided quads cover top, bottom, right and left, overlapping at the
    // corners.
    const Vec3 R = Normalized(P[2] - P[3]) * 10000.0;
    const Vec3 U = Normalized(P[0] - P[3]) * 10000.0;
    const Vec3 N = m_depthOffset;
    const QColor& m = m_marginColor;
    bands->AddQuad(P[0] - R + N, P[1] + R + N, P[1] + R + U + N, P[0] - R + U + N, m, false);
    bands->AddQuad(P[3] - R + N, P[3] - R - U + N, P[2] + R - U + N, P[2] + R + N, m, false);
    bands->AddQuad(P[1] + R + U + N, P[1] + U + N, P[2] - U + N, P[2] + R - U + N, m, false);
    bands->AddQuad(P[0] + U + N, P[0] - R + U + N, P[3] - R - U + N, P[3] - U + N, m, false);

    if (m_labels)
        pieces.push_back(m_labels);
    return true;
}

} // namespace quanvel::view
