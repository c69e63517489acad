/*
 * Builds the spiral algorithm's four-level EQ table from an XML root and answers requests by
 * nearest key. load clears the table and walks Modules, IncidentAngle, OpenAngle and Distance
 * elements; the module count and the distance come from attributes, and the two angles from
 * element text, each parsed as a leading integer. getEQ needs an exact module count, then takes
 * the nearest incident angle, the nearest open angle under it and the nearest distance under that,
 * without interpolation.
 */
#include "acoustics/packages/EQSpiral.h"

#include "acoustics/packages/NearestKey.h"
#include "acoustics/packages/TextNumbers.h"
#include "acoustics/packages/XmlQueries.h"

namespace quanvel::acoustics {

namespace {
double decimalChild(const juce::XmlElement& parent, const char* name)
{
    return parseLeadingDouble(trimmed(childText(&parent, name, "0")));
}

int32_t leadingIntOfText(const juce::XmlElement& element)
{
    return parseLeadingInt(allText(&element));
}
} // namespace

void EQSpiral::load(const juce::XmlElement& root)
{
    table.clear();
    for (const auto* modulesElement : childrenNamed(&root, "Modules"))
    {
        // A Modules element without a count attribute is filed under 1.
        const int32_t modules = parseLeadingInt(modulesElement->getStringAttribute("count", "1").toStdString());
        for (const auto* incidentElement : childrenNamed(modulesElement, "IncidentAngle"))
        {
            const double incident = leadingIntOfText(*incidentElement);
            for (const auto* openElement : childrenNamed(incidentElement, "OpenAngle"))
            {
                const double open = leadingIntOfText(*openElement);
                for (const auto* distanceElement : childrenNamed(openElement, "Distance"))
                {
                    // A Distance without a meter attribute is filed at distance 0.
                    const double distance =
                        parseLeadingInt(distanceElement->getStringAttribute("meter", "0").toStdString());
                    EQValues values;
                    values.lowCutFreq = decimalChild(*distanceElement, "LowCutFreq");
                    values.tilt = decimalChild(*distanceElement, "Tilt");
                    values.boostOrCut = decimalChild(*distanceElement, "BoostOrCut");
                    // A later element with the same four keys replaces the earlier values.
                    table[modules][incident][open][distance] = values;
                }
            }
        }
    }
}

EQValues EQSpiral::getEQ(const IEQRequestData& request) const
{
    const auto* spiral = dynamic_cast<const EQRequestDataSpiral*>(&request);
    if (spiral == nullptr)
        return {};
    const auto modules = table.find(spiral->modules);
    // An unknown module count gives zeros.
    if (modules == table.end() || modules->second.empty())
        return {};
    const auto& incidents = modules->second;
    // Each level is checked for emptiness before the lookup, because nearestKey returns the
    // request itself on an empty map and at() would then throw; e.g. keys 0 and 10 with a request
    // of 5 take 10.
    const auto& opens = incidents.at(nearestKey(incidents, spiral->incidentAngle));
    if (opens.empty())
        return {};
    const auto& distances = opens.at(nearestKey(opens, spiral->openAngle));
    if (distances.empty())
        return {};
    return distances.at(nearestKey(distances, spiral->distance));
}

} // namespace quanvel::acoustics
