#pragma once

#include "acoustics/core/Node.h"
#include "acoustics/core/Placement.h"
#include "acoustics/packages/BOM.h"
#include "acoustics/packages/ConnectionSet.h"
#include "acoustics/packages/DXFFace.h"
#include "src/math/BBoxT.h"
#include "src/math/Vector3T.h"

#include <string>
#include <vector>

namespace quanvel::acoustics {

/// One physical part of a loudspeaker system: named, placed, with an outline,
/// mounting points and bill-of-materials rows.
class HardwareComponent : public virtual Node, public virtual Placement
{
public:
    ~HardwareComponent() override = default;

    virtual const std::string& getName() const = 0;
    virtual const std::string& getFamily() const = 0;
    virtual const std::string& getDescription() const = 0;
    virtual double getComponentValue() const = 0;
    /// The outline's box mapped by the component's placement (two corners only).
    virtual math::BBoxT<double> getBoundingBox() const = 0;
    virtual double getHeight() const = 0;
    virtual double getWidth() const = 0;
    virtual double getDepth() const = 0;
    virtual const math::Vec3& getComponentVector() const = 0;
    virtual const std::vector<DXFFace>& getFaces() const = 0;
    virtual const ConnectionSet& getConnections() const = 0;
    virtual const BOM& getBOM() const = 0;
};

} // namespace quanvel::acoustics
