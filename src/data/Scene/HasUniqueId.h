#pragma once

#include <atomic>
#include <cstdint>

namespace quanvel {

// One process-wide counter numbers scene nodes, view entities, views and field
// chunks alike, so an identifier is unique across all of them for the life of
// the process. Identifiers are never reused and never stored in files.
class HasUniqueId
{
public:
    HasUniqueId() : id_(nextId()) {}
    // A copy is a different object and gets an identifier of its own.
    HasUniqueId(const HasUniqueId&) : id_(nextId()) {}
    HasUniqueId& operator=(const HasUniqueId&) { return *this; }

    std::uint64_t id() const { return id_; }

    // Takes the next identifier; the first one of the process is 0.
    static std::uint64_t nextId();

private:
    std::uint64_t id_;
};

// Counts constructed and destroyed instances of T.
template <typename T>
class AllocationCounter
{
public:
    AllocationCounter() { ++constructed; }
    AllocationCounter(const AllocationCounter&) { ++constructed; }
    AllocationCounter& operator=(const AllocationCounter&) = default;
    ~AllocationCounter() { ++destroyed; }

    static inline std::atomic<std::int32_t> constructed{0};
    static inline std::atomic<std::int32_t> destroyed{0};
};

} // namespace quanvel
