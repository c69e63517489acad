#pragma once

#include "src/views/Render/Entity.h"

#include <QColor>

namespace quanvel::view {

// One venue surface: a four-cornered area drawn as a grey face (see-through
// when transparent) with an outline in the surface colour. p4-p1 is the front
// edge; its midpoint is the surface's reference point and the rotation pivot.
class QuadEntity : public Entity
{
    Q_OBJECT
    Q_PROPERTY(quanvel::math::Vec3 p1 READ p1 WRITE setP1 NOTIFY p1Changed)
    Q_PROPERTY(quanvel::math::Vec3 p2 READ p2 WRITE setP2 NOTIFY p2Changed)
    Q_PROPERTY(quanvel::math::Vec3 p3 READ p3 WRITE setP3 NOTIFY p3Changed)
    Q_PROPERTY(quanvel::math::Vec3 p4 READ p4 WRITE setP4 NOTIFY p4Changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    // Pick tolerance around the edges, in pixels.
    static constexpr double kEdgePickPixels = 5.0;

    QuadEntity(const std::string& name, const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3,
               const math::Vec3& p4, const QColor& color, double listenerHeight, double rotation);

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter) override;
    math::BBox BoundingBox() override;
    void OnSelectionChanged() override { markDirty(); }
    bool RebuildGeometry() override;

    const math::Vec3& p1() const { return m_p[0]; }
    const math::Vec3& p2() const { return m_p[1]; }
    const math::Vec3& p3() const { return m_p[2]; }
    const math::Vec3& p4() const { return m_p[3]; }
    void setP1(const math::Vec3& p) { setCorner(0, p); }
    void setP2(const math::Vec3& p) { setCorner(1, p); }
    void setP3(const math::Vec3& p) { setCorner(2, p); }
    void setP4(const math::Vec3& p) { setCorner(3, p); }

    const QColor& color() const { return m_color; }
    void setColor(const QColor& c);
    double rotation() const { return m_rotation; }
    void setRotation(double angle);
    double listenerHeight() const { return m_listenerHeight; }
    void setListenerHeight(double metres);
    bool isListenerHeightEnabled() const { return m_listenerHeightEnabled; }
    void setListenerHeightEnabled(bool enabled);
    // How opaque the surface is drawn while transparent; the caller marks it dirty.
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }

signals:
    void p1Changed();
    void p2Changed();
    void p3Changed();
    void p4Changed();
    void colorChanged(QColor color);

private:
    void setCorner(int index, const math::Vec3& p);

    double m_opacity = 0.5;
    math::Vec3 m_p[4];
    QColor m_color;
    double m_rotation = 0.0;
    double m_listenerHeight = 1.0;
    bool m_listenerHeightEnabled = true;
    bool m_singularReported = false;
};

} // namespace quanvel::view
