#pragma once

#include "src/views/Render/Entity.h"

#include <QColor>

#include <array>
#include <functional>
#include <vector>

namespace quanvel::view {

// The solid outline of a loudspeaker array's module, placed by a transform
// made of a position, a rotation about z and a pitch.
class SpeakerEntity : public Entity
{
    Q_OBJECT
    Q_PROPERTY(QColor selectedColor READ selectedColor WRITE setSelectedColor)
    Q_PROPERTY(QColor unselectedColor READ unselectedColor WRITE setUnselectedColor)
    Q_PROPERTY(quanvel::math::Vec3 centerPt READ centerPt)
    Q_PROPERTY(double rotation READ rotation WRITE setRotation)

public:
    struct OutlineFace
    {
        std::array<math::Vec3, 4> corners;
    };
    // (face index, corner index) -> corner of that face in the module's frame.
    using OutlineFunction = std::function<math::Vec3(int, int)>;

    SpeakerEntity(const std::string& name, const math::Vec3& centre, double rotation, double pitch, int faceCount,
                  const OutlineFunction& outline);

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter) override;
    math::BBox BoundingBox() override;

    const std::vector<OutlineFace>& outline() const { return m_outline; }
    const math::BBox& outlineBox() const { return m_outlineBox; }
    const math::BBox& localBox() const { return m_localBox; }
    const QColor& selectedColor() const { return m_selectedColor; }
    const QColor& unselectedColor() const { return m_unselectedColor; }
    double clusterGain() const { return m_clusterGain; }
    double clusterDelay() const { return m_clusterDelay; }
    void setClusterDelay(double ms) { m_clusterDelay = ms; }

public slots:
    math::Vec3 centerPt() const { return {}; }
    void translateCenterPt(const math::Vec3& delta);
    double rotation() const { return m_rotation; }
    void setRotation(double r);
    double pitch() const { return m_pitch; }
    void setPitch(double p);
    bool RebuildGeometry() override;
    void setSelectedColor(const QColor& c);
    void setUnselectedColor(const QColor& c);

protected:
    // Appends one module copy moved by offset.
    void addModuleCopy(const math::Vec3& offset);
    // The box of the module copies the entity draws, known before it is
    // drawn: its bounding box, and so the planes of the SPL maps that span
    // the scene, must not depend on whether a view has drawn it yet.
    void setLocalBox(const math::BBox& box) { m_localBox = box; }
    void setClusterGain(double dB) { m_clusterGain = dB; }

private:
    // Turns the array from its current pitch and rotation to the given ones.
    void turnTo(double pitch, double rotation);

    QColor m_selectedColor;
    QColor m_unselectedColor;
    std::vector<OutlineFace> m_outline;
    math::BBox m_outlineBox;
    math::BBox m_localBox;
    double m_rotation = 0.0;
    double m_clusterGain = 0.0;
    double m_clusterDelay = 0.0;
    double m_pitch = 0.0;
    bool m_singularReported = false;
};

} // namespace quanvel::view
