#pragma once

// A four-cornered venue surface, typically an audience area. While it is in
// the tree it is also an occluding surface of the calculation engine.

#include "acoustics/engine/ISurface.h"
#include "src/data/Scene/SurfaceNode.h"
#include "src/math/BBoxT.h"
#include "src/math/Vector3T.h"

#include <QColor>

#include <mutex>

namespace quanvel {

class QuadNode : public SurfaceNode, public acoustics::ISurface
{
public:
    static constexpr const char* kLocked = "Locked";
    static constexpr const char* kVisible = "Visible";
    static constexpr const char* kTransparent = "Transparent";
    static constexpr const char* kRotationZ = "RotationZ";
    static constexpr const char* kListenerHeight = "ListenerHeight";
    static constexpr const char* kListenerHeightEnabled = "ListenerHeightEnabled";
    static constexpr const char* kColor = "Color";
    static constexpr const char* kP1 = "P1";
    static constexpr const char* kP2 = "P2";
    static constexpr const char* kP3 = "P3";
    static constexpr const char* kP4 = "P4";

    QuadNode(const std::string& name, const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3,
             const math::Vec3& p4, const QColor& colour, double listenerHeight, double rotationZ);
    ~QuadNode() override;

    static std::shared_ptr<QuadNode> create(const std::string& name, const math::Vec3& p1, const math::Vec3& p2,
                                            const math::Vec3& p3, const math::Vec3& p4, const QColor& colour,
                                            double listenerHeight, double rotationZ);
    // The node factory's reader: empty when a key is missing or unreadable.
    static std::shared_ptr<Node> read(const PropertyMap& map);

    void onAttached(const Ptr& self) override;
    void onDetached(const Ptr& self) override;
    std::string typeName() const override;
    void getProperties(PropertyMap& map) const override;
    bool setProperties(const PropertyMap& map) override;
    void setTransform(const math::Matrix4T& m) override;
    std::shared_ptr<HitPoint> hitTest(const math::Ray& ray, const math::Matrix4T& worldToScreen,
                                      const math::Matrix4T& worldToLocal) const override;

    // True when the ray (venue frame) meets the surface strictly nearer than maxDistance.
    bool intersects(const math::Ray& ray, double maxDistance) const override;
    // The corners and the transform, for the engine to test without asking again.
    bool getQuad(acoustics::QuadGeometry& quad) const override;

    bool isLocked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool isTransparent() const { return transparent_; }
    void setTransparent(bool transparent) { transparent_ = transparent; }
    const QColor& color() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }
    double listenerHeight() const { return listenerHeight_; }
    // Refuses (logs, keeps the old value) a non-finite height.
    void setListenerHeight(double height);
    bool isListenerHeightEnabled() const { return listenerHeightEnabled_; }
    void setListenerHeightEnabled(bool enabled) { listenerHeightEnabled_ = enabled; }
    double rotationZ() const { return rotationZ_; }
    void setRotationZ(double rotation);

    const math::Vec3& p1() const { return corners_[0]; }
    const math::Vec3& p2() const { return corners_[1]; }
    const math::Vec3& p3() const { return corners_[2]; }
    const math::Vec3& p4() const { return corners_[3]; }
    void setP1(const math::Vec3& p) { setCorner(0, p); }
    void setP2(const math::Vec3& p) { setCorner(1, p); }
    void setP3(const math::Vec3& p) { setCorner(2, p); }
    void setP4(const math::Vec3& p) { setCorner(3, p); }
    // The box of the four corners placed by the surface's transform.
    math::BBox worldBox() const;

private:
    void setCorner(int index, const math::Vec3& p);

    bool locked_ = false;
    bool visible_ = true;
    bool transparent_ = false;
    QColor color_;
    double listenerHeight_;
    bool listenerHeightEnabled_ = true;
    math::Vec3 corners_[4];
    double rotationZ_;
    // The engine's workers test the corners and the transform while the
    // user-interface thread may edit them; each test sees one or the other.
    mutable std::mutex geometryMutex_;
    // The inverse transform, made by the first occlusion test after a
    // transform change rather than once per ray; guarded by geometryMutex_.
    mutable math::Matrix4T inverseTransform_;
    mutable bool inverseValid_ = false;
};

} // namespace quanvel
