#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace quanvel {
namespace acoustics {

class LoudspeakerCluster;

// The engine's loudspeaker arrays, in insertion order, kept alive while listed.
class Clusters
{
public:
    using List = std::vector<std::shared_ptr<LoudspeakerCluster>>;

    // Null pointers and arrays already listed are ignored.
    void add(const std::shared_ptr<LoudspeakerCluster>& cluster);

    // Removes the array, keeping the order of the others; absent is ignored.
    void remove(const std::shared_ptr<LoudspeakerCluster>& cluster);

    void clear();

    bool empty() const;

    // A copy of the list: the calculation walks it while the user-interface
    // thread may add or remove arrays, and each array stays alive as long as
    // the copy holds it.
    List snapshot() const;

private:
    mutable std::recursive_timed_mutex m_lock;
    List m_clusters;
};

} // namespace acoustics
} // namespace quanvel
