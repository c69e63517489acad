#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quanvel::acoustics
{

// One place where a level is wanted: world coordinates in metres and the
// caller's identifier, which the result carries back.
struct FieldPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::uint64_t id = 0;
};

// The field points of one map chunk, shared between the SPL map pipeline, which
// fills it, and the engine, which copies it. Every access takes the set's own
// lock; copying and comparing take the locks of both sets together.
class FieldPoints
{
public:
    // The array filter that lets the sound of every array through.
    static constexpr std::uint64_t AllArrays = ~std::uint64_t(0);

    // Change time now, no points, every array.
    FieldPoints();
    FieldPoints(const FieldPoints& other);
    // Copies change time, points and array filter; assigning a set to itself does nothing.
    FieldPoints& operator=(const FieldPoints& other);

    // Equal when they hold the same points (positions within the float
    // tolerance, identifiers exactly) in the same order and the same array
    // filter. Change times take no part: a set handed in again with the same
    // content is not a change. A set always equals itself.
    bool operator==(const FieldPoints& other) const;
    bool operator!=(const FieldPoints& other) const { return !(*this == other); }

    // Steady-clock milliseconds of the version this set was made from.
    std::int64_t getChangeTime() const;

    std::vector<FieldPoint> getPoints() const;
    void setPoints(std::vector<FieldPoint> points);
    void addPoint(const FieldPoint& point);
    // Throws std::out_of_range for an index beyond the set.
    FieldPoint getPoint(std::size_t index) const;
    std::size_t size() const;
    bool empty() const;

    // Engine node identifier of the one array wanted at these points, or AllArrays.
    std::uint64_t getArrayFilter() const;
    void setArrayFilter(std::uint64_t arrayId);

    // For reading several fields as one consistent state.
    std::recursive_timed_mutex& getLock() const { return lock_; }

private:
    std::int64_t changeTime_ = 0;
    mutable std::recursive_timed_mutex lock_;
    std::vector<FieldPoint> points_;
    std::uint64_t arrayFilter_ = AllArrays;
};

} // namespace quanvel::acoustics
