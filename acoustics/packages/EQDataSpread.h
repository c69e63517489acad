#pragma once

#include "acoustics/packages/IEQData.h"

#include <map>

namespace juce {
class XmlElement;
}

namespace quanvel::acoustics {

/// EQ table of the symmetric spread algorithm: shading -> module count -> angle
/// (degrees, ascending) -> values, interpolated linearly between angles.
class EQDataSpread : public IEQData
{
public:
    using AngleRows = std::map<double, EQValues>;
    using Table = std::map<bool, std::map<int32_t, AngleRows>>;

    void load(const juce::XmlElement& root);
    void loadShading(const juce::XmlElement& root, bool shading);
    EQValues getEQ(const IEQRequestData& request) const override;

    const Table& getTable() const { return table; }

private:
    Table table;
};

} // namespace quanvel::acoustics
