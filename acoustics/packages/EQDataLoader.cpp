/*
 * Loads an EQ table from a package entry and looks through a loaded table for values a calculation
 * cannot use. Kind 1 gives a spread table and kind 3 a spiral table, each loaded from the parsed
 * root; findUnusableEQValue walks the nested maps of either and returns the first reason it finds.
 */
#include "acoustics/packages/EQDataLoader.h"

#include "acoustics/packages/EQDataSpread.h"
#include "acoustics/packages/EQSpiral.h"
#include "acoustics/packages/XmlQueries.h"

#include <cmath>
#include <sstream>

namespace quanvel::acoustics {

std::shared_ptr<IEQData> loadEQData(int kind, std::unique_ptr<ZipFile::ZipStream> stream)
{
    // Kinds 0 and 2, like any kind other than 1 and 3, give no table.
    if (kind == 0 || kind == 2 || !stream)
        return nullptr;
    const auto root = parseRootDocument(stream->readString());
    // The stream is released as soon as its text is read, before the parse result is looked at.
    stream.reset();
    if (!root)
        return nullptr;
    if (kind == 1)
    {
        auto table = std::make_shared<EQDataSpread>();
        table->load(*root);
        return table;
    }
    if (kind == 3)
    {
        auto table = std::make_shared<EQSpiral>();
        table->load(*root);
        return table;
    }
    return nullptr;
}

namespace {
std::string checkValues(const EQValues& v)
{
    std::ostringstream why;
    // Finiteness is tested first, since a NaN tilt would pass both range comparisons below.
    if (!std::isfinite(v.lowCutFreq) || !std::isfinite(v.boostOrCut) || !std::isfinite(v.tilt))
        why << "EQ value is not a finite number";
    else if (v.tilt < 0.0 || v.tilt > 10.0)
        why << "EQ Tilt " << v.tilt << " outside 0 to 10";
    // Empty when the values are usable.
    return why.str();
}
} // namespace

std::string findUnusableEQValue(const IEQData& data)
{
    if (const auto* spread = dynamic_cast<const EQDataSpread*>(&data))
    {
        for (const auto& [shading, byModules] : spread->getTable())
            for (const auto& [modules, rows] : byModules)
                for (const auto& [angle, values] : rows)
                    if (auto why = checkValues(values); !why.empty())
                        return why;
    }
    else if (const auto* spiral = dynamic_cast<const EQSpiral*>(&data))
    {
        for (const auto& [modules, incidents] : spiral->getTable())
            for (const auto& [incident, opens] : incidents)
                for (const auto& [open, distances] : opens)
                    for (const auto& [distance, values] : distances)
                        if (auto why = checkValues(values); !why.empty())
                            return why;
    }
    // Empty when every value is usable or the table is neither a spread nor a spiral table.
    return {};
}

} // namespace quanvel::acoustics
