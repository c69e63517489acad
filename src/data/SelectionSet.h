#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace quanvel {

// Which view entities of a workspace tab exist and which are selected, by
// entity identifier.
class SelectionSet
{
public:
    using Identifier = std::uint64_t;

    // Enters the entity as not selected (an entity already known is reset).
    void Add(Identifier id);
    // Sets the flag of a known entity; unknown identifiers are ignored.
    void SetSelected(Identifier id, bool selected);
    // Number of entries removed (0 or 1).
    std::size_t Remove(Identifier id);
    int CountSelected() const;
    // The selected identifiers in ascending order, which is creation order.
    std::vector<Identifier> Selected() const;

private:
    std::map<Identifier, bool> m_entries;
};

} // namespace quanvel
