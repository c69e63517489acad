/*
 * Keeps a list of shared loudspeaker arrays, each listed at most once. Each method holds the
 * recursive lock for its whole body. snapshot returns a copy, so callers can walk the arrays
 * without holding the lock.
 */
#include "acoustics/engine/Clusters.h"

#include <algorithm>

namespace quanvel {
namespace acoustics {

void Clusters::add(const std::shared_ptr<LoudspeakerCluster>& cluster)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    // Duplicates are found by pointer identity, so each add scans the whole list.
    if (!cluster || std::find(m_clusters.begin(), m_clusters.end(), cluster) != m_clusters.end())
        return;
    m_clusters.push_back(cluster);
}

void Clusters::remove(const std::shared_ptr<LoudspeakerCluster>& cluster)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    // Because add keeps entries unique, erasing the first match removes the only one.
    const auto found = std::find(m_clusters.begin(), m_clusters.end(), cluster);
    if (found != m_clusters.end())
        m_clusters.erase(found);
}

void Clusters::clear()
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    m_clusters.clear();
}

bool Clusters::empty() const
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    return m_clusters.empty();
}

Clusters::List Clusters::snapshot() const
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    return m_clusters;
}

} // namespace acoustics
} // namespace quanvel
