#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace quanvel {
namespace acoustics {

class ISurface;
class LoudspeakerCluster;
class FieldPoints;
class FieldPointsData;
class CalcListener;

// The one object through which the rest of the system uses the acoustics
// engine: it holds the scene (occluding surfaces, loudspeaker arrays, field
// point sets), replans a calculation on every change when enabled, keeps the
// latest result per field-point set and tells the registered listeners.
// Obtained from the registry (AcousticsRegistry.h), held by shared pointer.
class IVelkorAcoustics
{
public:
    using Version = std::array<std::int32_t, 4>;

    virtual ~IVelkorAcoustics() = default;

    // Engine version: major, minor, build, revision.
    virtual Version getVersion() const = 0;

    // Resume and pause the engine thread: while paused, jobs stay queued in
    // the engine thread; jobs already on the worker pool run on.
    virtual void resume() = 0;
    virtual void pause() = 0;

    virtual void addSurface(const std::weak_ptr<ISurface>& surface) = 0;
    virtual void removeSurface(const std::weak_ptr<ISurface>& surface) = 0;

    // Only the engine's own array implementation is taken; others are ignored.
    virtual void addLoudspeakerCluster(const std::shared_ptr<LoudspeakerCluster>& cluster) = 0;
    virtual void removeLoudspeakerCluster(const std::shared_ptr<LoudspeakerCluster>& cluster) = 0;

    // The engine keeps its own copy of the set; an empty set removes the
    // stored one (its last result stays available).
    virtual void setFieldPoints(std::uint64_t id, const std::shared_ptr<FieldPoints>& points) = 0;
    // Forgets the set and its last result; a calculation of it that is
    // running stores no result.
    virtual void removeFieldPoints(std::uint64_t id) = 0;

    // Automatic calculation on every change.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;

    // Plans a calculation now (without waiting for quiet when disabled); with
    // wait true returns once every job of the plan has finished or was cancelled.
    virtual void recalculate(bool wait) = 0;

    // The latest result of set id that ran to its end, or empty.
    virtual std::shared_ptr<FieldPointsData> getResult(std::uint64_t id) = 0;

    // Listeners are not owned; remove one before it is destroyed.
    virtual void addCalcListener(CalcListener* listener) = 0;
    virtual void removeCalcListener(CalcListener* listener) = 0;

    // True while the worker pool holds a queued or running job.
    virtual bool isCalculating() const = 0;
};

} // namespace acoustics
} // namespace quanvel
