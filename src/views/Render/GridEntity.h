#pragma once

#include "src/views/Render/Entity.h"
#include "src/views/Render/TextQP.h"

#include <QColor>
#include <QMargins>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

namespace quanvel::view {

class Viewport;

// The measuring grid behind a view's scene: lines at even metric or imperial
// steps, an outline, tick labels, axis names and title, an origin marker, and
// opaque margin bands that keep the scene out from under the labels.
class GridEntity : public Entity
{
    Q_OBJECT

public:
    GridEntity(const std::string& name, const QString& fontFamily, double labelPointSize, double secondSize);

    // Axis names are shown with a space on either side.
    void setLabels(const std::string& horizontalAxis, const std::string& verticalAxis, const std::string& title);
    void setColors(const QColor& line, const QColor& text, const QColor& margin);
    void setGridMode(bool metric);
    // Lays the grid out for the viewport's window, zoom and camera.
    void UpdateLabels(Viewport& viewport);

    math::BBox BoundingBox() override;
    bool RebuildGeometry() override;

    bool labelsReady() const { return m_labelsReady; }
    bool metricGrid() const { return m_metricGrid; }
    const std::shared_ptr<qpainter::TextQP>& labels() const { return m_labels; }
    // Grid corners in world coordinates: top left, top right, bottom right, bottom left.
    const math::Vec3& corner(int i) const { return m_corners[i]; }
    double verticalStep() const { return m_verticalStep; }
    double horizontalStep() const { return m_horizontalStep; }
    int verticalCount() const { return m_verticalCount; }
    int horizontalCount() const { return m_horizontalCount; }
    double verticalFirst() const { return m_verticalFirst; }
    double horizontalFirst() const { return m_horizontalFirst; }
    QMargins margins() const { return {m_marginLeft, m_marginTop, m_marginRight, m_marginBottom}; }
    // The grid area in view pixels, from its top-left to its bottom-right
    // corner, as last laid out; empty before the first layout.
    QRect screenRect() const { return m_screenRect; }
    // How many times the grid was laid out: each one measures every label.
    std::uint64_t layoutCount() const { return m_layoutCount; }

private:
    bool m_labelsReady = false;
    QString m_fontFamily;
    double m_labelPointSize;
    QString m_horizontalAxisLabel;
    QString m_verticalAxisLabel;
    QString m_title;
    QColor m_lineColor;
    QColor m_textColor;
    QColor m_marginColor;
    bool m_metricGrid = true;
    math::Vec3 m_corners[4];
    math::Vec3 m_depthOffset;
    double m_verticalFirst = 1, m_verticalStep = 1;
    int m_verticalCount = 1;
    double m_horizontalFirst = 1, m_horizontalStep = 1;
    int m_horizontalCount = 1;
    math::Vec3 m_originMarker;
    std::shared_ptr<qpainter::TextQP> m_labels;
    double m_pixelsPerMeter = 1;
    int m_marginLeft = 0, m_marginTop = 0, m_marginRight = 0, m_marginBottom = 0;
    QRect m_screenRect;
    std::uint64_t m_layoutCount = 0;
};

} // namespace quanvel::view
