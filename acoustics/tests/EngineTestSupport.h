#pragma once

// Shared fixtures of the engine facade tests: a recording calculation listener
// with generous waits, surfaces with fixed answers, field-point grids and
// arrays of the standard module.

#include "acoustics/engine/CalcListener.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/ISurface.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quanvel::acoustics {

class FieldPointsData;
class LoudspeakerCluster;

namespace testing {

// Records every call in order; waits are generous, never measurements.
class RecordingListener : public CalcListener
{
public:
    enum class Kind { Started, Finished, Cancelled, Ready };
    struct Call
    {
        Kind kind;
        std::uint64_t id;
        std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
    };

    void calculationStarted() override { record({Kind::Started, 0}); }
    void calculationFinished(bool cancelled) override
    {
        record({cancelled ? Kind::Cancelled : Kind::Finished, 0});
    }
    void resultReady(std::uint64_t id) override { record({Kind::Ready, id}); }

    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return calls_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(lock_);
        calls_.clear();
    }
    std::size_t count(Kind kind) const;
    // True once a call of this kind has been recorded (within a minute).
    bool waitFor(Kind kind, std::size_t times = 1) const;
    // True once holds() answers true, asked now and again after each call
    // recorded (within a minute). It is asked without the listener's lock,
    // so it may ask the engine, which calls the listener under its own.
    bool waitUntil(const std::function<bool()>& holds) const;
    // The calls as text, for failure messages: "S R5 F".
    std::string describe() const;

private:
    void record(const Call& call)
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            calls_.push_back(call);
        }
        changed_.notify_all();
    }

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<Call> calls_;
};

// A surface hit at a fixed distance along every ray, or one that fails.
class FixedSurface : public ISurface
{
public:
    explicit FixedSurface(double hitDistance, bool fails = false);
    bool intersects(const math::Ray& ray, double maxDistance) const override;

private:
    double hitDistance_;
    bool fails_;
};

// A grid of nx x ny points at height z, spaced by step from (x0, y0), with
// identifiers from firstId on.
std::shared_ptr<FieldPoints> grid(double x0, double y0, double z, int nx, int ny, double step,
                                  std::uint64_t firstId = 1);

// An array of modules of the standard package, with beams, at a position,
// facing +y. Empty when the package is not available.
std::shared_ptr<LoudspeakerCluster> standardArray(int modules, int beams, double x, double y, double z);

// The dB values of set id's latest result for all bands, or empty.
std::vector<double> levels(const std::shared_ptr<FieldPointsData>& result);

// Whether two sets of levels are the same up to rounding: as many, each
// within 1e-9 of the other (relative). The engine may take a sum in another
// order (by arrays, or from the parts of its last sum) than a sum from scratch.
bool sameLevels(const std::vector<double>& a, const std::vector<double>& b);

// The levels of a set summed straight from its arrivals, without the engine's
// planning and jobs: what every calculation of that scene must give.
std::vector<double> fromScratch(const std::vector<std::shared_ptr<LoudspeakerCluster>>& arrays,
                                const std::vector<std::shared_ptr<ISurface>>& blockers, const FieldPoints& points);

} // namespace testing
} // namespace quanvel::acoustics
