/*
 * Keeps a bill of materials as distinct rows, counting rows equal by name, SKU and description
 * together instead of repeating them.
 */
#include "acoustics/packages/BOM.h"

#include <utility>

namespace quanvel::acoustics {

BOMInfo::BOMInfo(std::string name_, std::string sku_, std::string description_, int count_)
    : name(std::move(name_)), sku(std::move(sku_)), description(std::move(description_)), count(count_)
{
}

bool BOMInfo::operator==(const BOMInfo& other) const
{
    return name == other.name && sku == other.sku && description == other.description;
}

BOMInfo* BOM::find(const BOMInfo& row)
{
    for (auto& r : rows)
        if (r == row)
            return &r;
    return nullptr;
}

void BOM::add(const BOMInfo& row)
{
    // An existing row rises by one, whatever count the given row carries.
    if (auto* existing = find(row))
        ++existing->count;
    else
        rows.push_back(row);
}

void BOM::merge(const BOM& other)
{
    // A merge with itself returns at once, leaving every count as it was.
    if (&other == this)
        return;
    for (unsigned i = 0; i < other.size(); ++i)
    {
        const BOMInfo& r = other.at(i);
        // A merged row adds its whole count; find is a linear search.
        if (auto* existing = find(r))
            existing->count += r.count;
        else
            rows.push_back(r);
    }
}

const BOMInfo& BOM::at(unsigned index) const
{
    static const BOMInfo empty;
    return index < rows.size() ? rows[index] : empty;
}

} // namespace quanvel::acoustics
