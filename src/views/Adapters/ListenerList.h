#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quanvel {

// The registered listeners of a broadcaster, in registration order, without
// nulls or duplicates. Not owning.
template <typename Listener>
class ListenerList
{
public:
    // A null pointer or one already registered is ignored.
    void add(Listener* listener)
    {
        if (listener == nullptr || std::find(m_items.begin(), m_items.end(), listener) != m_items.end())
            return;
        m_items.push_back(listener);
    }

    // A null pointer or one not registered changes nothing; the others keep their order.
    void remove(Listener* listener)
    {
        const auto it = std::find(m_items.begin(), m_items.end(), listener);
        if (listener != nullptr && it != m_items.end())
            m_items.erase(it);
    }

    // Calls call(listener) for each listener in registration order. The walk
    // stops at the end the list had when it began; a listener that removes
    // others during the walk must not make it read past the list.
    template <typename Call>
    void forEach(Call&& call) const
    {
        const std::size_t end = m_items.size();
        for (std::size_t i = 0; i < end && i < m_items.size(); ++i)
            call(m_items[i]);
    }

    std::size_t size() const { return m_items.size(); }

private:
    std::vector<Listener*> m_items;
};

} // namespace quanvel
