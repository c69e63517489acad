/*
 * Builds the spread algorithm's EQ table from an XML root and answers requests from it. load
 * clears the table, then reads the ShadingOn half and the ShadingOff half, each made of Modules
 * elements that hold Angle rows. Every number is parsed from the leading part of an attribute or
 * child text, and a missing one is read from its fallback. getEQ matches the shading and the
 * module count exactly, then interpolates between the angle rows around the request, holding the
 * end rows outside the table.
 */
#include "acoustics/packages/EQDataSpread.h"

#include "acoustics/packages/TextNumbers.h"
#include "acoustics/packages/XmlQueries.h"
#include "src/math/FloatCompare.h"

#include <iterator>

namespace quanvel::acoustics {

namespace {
double interpolate(double x, double x0, double x1, double y0, double y1)
{
    // The two keys are distinct map keys, so x1 - x0 is never zero; e.g. x = 15 between (10, 2)
    // and (20, 6) gives 2 + 5 * 4 / 10 = 4.
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

int32_t intAttribute(const juce::XmlElement& element, const char* name, const char* fallback)
{
    return parseLeadingInt(element.getStringAttribute(name, fallback).toStdString());
}

double decimalChild(const juce::XmlElement& parent, const char* name)
{
    return parseLeadingDouble(trimmed(childText(&parent, name, "0")));
}
} // namespace

void EQDataSpread::load(const juce::XmlElement& root)
{
    table.clear();
    loadShading(root, true);
    loadShading(root, false);
}

void EQDataSpread::loadShading(const juce::XmlElement& root, bool shading)
{
    const auto* half = firstChild(&root, shading ? "ShadingOn" : "ShadingOff");
    if (half == nullptr)
        return;
    for (const auto* modulesElement : childrenNamed(half, "Modules"))
    {
        const int32_t modules = intAttribute(*modulesElement, "count", "1");
        for (const auto* angleElement : childrenNamed(modulesElement, "Angle"))
        {
            // The degree attribute is parsed as an integer, then used as a double map key.
            const double angle = intAttribute(*angleElement, "deg", "0");
            EQValues values;
            values.lowCutFreq = decimalChild(*angleElement, "LowCutFreq");
            values.tilt = decimalChild(*angleElement, "Tilt");
            values.boostOrCut = decimalChild(*angleElement, "BoostOrCut");
            // A later row with the same shading, module count and angle replaces the earlier one.
            table[shading][modules][angle] = values;
        }
    }
}

EQValues EQDataSpread::getEQ(const IEQRequestData& request) const
{
    const auto* spread = dynamic_cast<const EQRequestDataSpread*>(&request);
    if (spread == nullptr)
        return {};
    // A missing shading half or module count gives zeros; there is no fallback to a nearby module
    // count.
    const auto half = table.find(spread->shading);
    if (half == table.end())
        return {};
    const auto rowsIt = half->second.find(spread->modules);
    if (rowsIt == half->second.end() || rowsIt->second.empty())
        return {};
    const AngleRows& rows = rowsIt->second;
    const double a = spread->angle;

    const auto lb = rows.lower_bound(a);
    // Above the largest angle, the last row is held rather than extrapolated.
    if (lb == rows.end())
        return std::prev(lb)->second;
    // An angle within AlmostEqual tolerance of a row, or one below the smallest row, returns that
    // row unchanged.
    if (math::AlmostEqual(lb->first, a) || lb == rows.begin())
        return lb->second;
    // Between two rows, each value is interpolated on its own; rows at 10° and 20° with a request
    // of 15° give the midpoint of every value.
    const auto pr = std::prev(lb);
    EQValues v;
    v.lowCutFreq = interpolate(a, pr->first, lb->first, pr->second.lowCutFreq, lb->second.lowCutFreq);
    v.tilt = interpolate(a, pr->first, lb->first, pr->second.tilt, lb->second.tilt);
    v.boostOrCut = interpolate(a, pr->first, lb->first, pr->second.boostOrCut, lb->second.boostOrCut);
    return v;
}

} // namespace quanvel::acoustics
