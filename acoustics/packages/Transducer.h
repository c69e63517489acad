#pragma once

#include "acoustics/core/Node.h"
#include "acoustics/core/Placement.h"

#include <memory>
#include <string>

namespace quanvel::acoustics {

class Polar;

/// One driver of a module: placed in the module's frame (+x its axis), fed by one
/// transformer, radiating by one directivity table.
class Transducer : public Node, public Placement
{
public:
    Transducer(std::string name, int index, int transformerId, int polarId);
    Transducer(const Transducer& other) = default;

    const std::string& getName() const { return name; }
    int getIndex() const { return index; }
    double getGainFactor() const { return gainFactor; }
    void setGainFactor(double value) { gainFactor = value; }
    int getPolarId() const { return polarId; }
    int getTransformerId() const { return transformerId; }

    /// The directivity table; lock it for each use (the module's list owns it).
    std::weak_ptr<Polar> getPolar() const { return polar; }
    void setPolar(const std::shared_ptr<Polar>& table) { polar = table; }

private:
    std::string name;
    int index = 0;
    double gainFactor = 1.0;
    int polarId = 0;
    int transformerId = 0;
    std::weak_ptr<Polar> polar;
};

} // namespace quanvel::acoustics
