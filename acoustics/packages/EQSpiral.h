#pragma once

#include "acoustics/packages/IEQData.h"

#include <map>

namespace juce {
class XmlElement;
}

namespace quanvel::acoustics {

/// EQ table of the spiral algorithm: module count -> incident angle -> open angle
/// -> distance -> values; a request takes the nearest key at each level.
class EQSpiral : public IEQData
{
public:
    using Distances = std::map<double, EQValues>;
    using OpenAngles = std::map<double, Distances>;
    using IncidentAngles = std::map<double, OpenAngles>;
    using Table = std::map<int32_t, IncidentAngles>;

    void load(const juce::XmlElement& root);
    EQValues getEQ(const IEQRequestData& request) const override;

    const Table& getTable() const { return table; }

private:
    Table table;
};

} // namespace quanvel::acoustics
