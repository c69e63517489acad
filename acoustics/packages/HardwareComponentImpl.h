#pragma once

#include "acoustics/packages/HardwareComponent.h"
#include "src/math/Matrix4T.h"

namespace quanvel::acoustics {

class HardwareComponentImpl : public virtual HardwareComponent
{
public:
    HardwareComponentImpl() = default;
    HardwareComponentImpl(const HardwareComponentImpl& other);
    ~HardwareComponentImpl() override = default;

    const std::string& getName() const override { return name; }
    const std::string& getFamily() const override { return family; }
    const std::string& getDescription() const override { return description; }
    double getComponentValue() const override { return componentValue; }
    math::BBoxT<double> getBoundingBox() const override;
    double getHeight() const override { return box.max.z - box.min.z; }
    double getWidth() const override { return box.max.x - box.min.x; }
    double getDepth() const override { return box.max.y - box.min.y; }
    const math::Vec3& getComponentVector() const override { return componentVector; }
    const std::vector<DXFFace>& getFaces() const override { return faces; }
    const ConnectionSet& getConnections() const override { return connections; }
    const BOM& getBOM() const override { return bom; }

    /// Replaces the outline, moved down by half its height in the module frame,
    /// and moves the component's placed descendants the same way. The outline's
    /// middle comes to where its lowest point was: one that starts at z = 0 ends
    /// centred on z = 0, one from -h/2 to h/2 (the standard module's) hangs
    /// below the module frame's origin.
    virtual void setFaces(const std::vector<DXFFace>& faces);

    // Filled by the package loader while the prototype is built.
    void setName(const std::string& value) { name = value; }
    void setFamily(const std::string& value) { family = value; }
    void setDescription(const std::string& value) { description = value; }
    void setComponentValue(double value) { componentValue = value; }
    void setConnections(const ConnectionSet& value) { connections = value; }
    void setBOM(const BOM& value) { bom = value; }

    /// The move setFaces made, in the module frame; the transducers are placed by it too.
    const math::Matrix4T& getCentringMatrix() const { return centring; }

private:
    std::string name;
    std::string family;
    std::string description;
    double componentValue = 0.0;
    math::Matrix4T centring;
    math::BBoxT<double> box;
    math::Vec3 componentVector{};
    std::vector<DXFFace> faces;
    ConnectionSet connections;
    BOM bom;
};

/// The box of a set of points, starting from the zero box: while both corners are
/// zero the next point replaces them (so a first point at the origin does not count).
math::BBoxT<double> boundingBoxOf(const std::vector<DXFFace>& faces);

} // namespace quanvel::acoustics
