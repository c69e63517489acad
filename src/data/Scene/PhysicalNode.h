#pragma once

#include "src/data/Scene/HitPoint.h"
#include "src/data/Scene/Node.h"
#include "src/math/Matrix4T.h"
#include "src/math/Ray.h"

namespace quanvel {

// A node with a local transform: for a child of the venue root it places the
// node's local frame in the venue frame.
class PhysicalNode : public Node
{
public:
    static constexpr const char* kTransform = "Transform";

    PhysicalNode();
    ~PhysicalNode() override;

    std::string typeName() const override;
    void getProperties(PropertyMap& map) const override;
    bool setProperties(const PropertyMap& map) override;

    virtual void setTransform(const math::Matrix4T& m);
    // A plain physical node is never hit.
    virtual std::shared_ptr<HitPoint> hitTest(const math::Ray& ray, const math::Matrix4T& worldToScreen,
                                              const math::Matrix4T& worldToLocal) const;

    const math::Matrix4T& localTransform() const { return localTransform_; }

private:
    math::Matrix4T localTransform_;
};

} // namespace quanvel
