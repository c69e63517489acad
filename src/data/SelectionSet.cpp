/*
 * Keeps one selected flag per known entity identifier in an ordered map.
 */
#include "src/data/SelectionSet.h"

#include <algorithm>

namespace quanvel {

void SelectionSet::Add(Identifier id)
{
    // operator[] inserts a new entry or overwrites an existing one, so a repeated Add clears the
    // selection.
    m_entries[id] = false;
}

void SelectionSet::SetSelected(Identifier id, bool selected)
{
    const auto it = m_entries.find(id);
    if (it != m_entries.end())
        it->second = selected;
}

std::size_t SelectionSet::Remove(Identifier id)
{
    return m_entries.erase(id);
}

int SelectionSet::CountSelected() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](const auto& entry) { return entry.second; }));
}

std::vector<SelectionSet::Identifier> SelectionSet::Selected() const
{
    std::vector<Identifier> result;
    // The map iterates in key order, which fixes the order of the result.
    for (const auto& [id, selected] : m_entries)
        if (selected)
            result.push_back(id);
    return result;
}

} // namespace quanvel
