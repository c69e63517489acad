/*
 * Declares a fake engine that counts add and remove calls and keeps raw pointers to the registered
 * surfaces and clusters, plus a holder that installs it as the application's engine. Calculation
 * methods do nothing and answer disabled, idle and no result.
 */
#pragma once

// Test double of the engine facade: records which surfaces and arrays are
// registered, so the scene nodes' attach and detach calls can be checked
// without running calculations.

#include "acoustics/engine/IVelkorAcoustics.h"
#include "src/data/Scene/AcousticsEngineHolder.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quanvel::test {

class FakeEngine : public acoustics::IVelkorAcoustics
{
public:
    Version getVersion() const override { return {1, 0, 2, 0}; }
    void resume() override {}
    void pause() override {}
    void addSurface(const std::weak_ptr<acoustics::ISurface>& surface) override
    {
        ++surfaceAdds;
        // lock() gives null if the surface is already gone. The vector owns nothing; its pointers
        // serve only for comparison.
        surfaces.push_back(surface.lock().get());
    }
    void removeSurface(const std::weak_ptr<acoustics::ISurface>& surface) override
    {
        ++surfaceRemoves;
        auto* s = surface.lock().get();
        surfaces.erase(std::remove(surfaces.begin(), surfaces.end(), s), surfaces.end());
    }
    void addLoudspeakerCluster(const std::shared_ptr<acoustics::LoudspeakerCluster>& cluster) override
    {
        // Counts every call but lists each cluster once, so clusterAdds can exceed the size of
        // clusters when a cluster is added twice.
        ++clusterAdds;
        if (std::find(clusters.begin(), clusters.end(), cluster.get()) == clusters.end())
            clusters.push_back(cluster.get());
    }
    void removeLoudspeakerCluster(const std::shared_ptr<acoustics::LoudspeakerCluster>& cluster) override
    {
        ++clusterRemoves;
        // Erases every entry equal to the pointer. Removing a cluster that was never added changes
        // only the counter.
        clusters.erase(std::remove(clusters.begin(), clusters.end(), cluster.get()), clusters.end());
    }
    void setFieldPoints(std::uint64_t, const std::shared_ptr<acoustics::FieldPoints>&) override {}
    void removeFieldPoints(std::uint64_t) override {}
    void setEnabled(bool) override {}
    bool isEnabled() const override { return false; }
    void recalculate(bool) override {}
    std::shared_ptr<acoustics::FieldPointsData> getResult(std::uint64_t) override { return nullptr; }
    void addCalcListener(acoustics::CalcListener*) override {}
    void removeCalcListener(acoustics::CalcListener*) override {}
    bool isCalculating() const override { return false; }

    int surfaceAdds = 0;
    int surfaceRemoves = 0;
    int clusterAdds = 0;
    int clusterRemoves = 0;
    std::vector<const acoustics::ISurface*> surfaces;
    std::vector<const acoustics::LoudspeakerCluster*> clusters;
};

// An engine holder with a fake engine for the life of a test.
struct AppWithFakeEngine
{
    // Both members exist before the body runs, so the holder receives the fake before any test
    // code uses it.
    AppWithFakeEngine() { app.setEngine(engine); }
    AcousticsEngineHolder app;
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
};

} // namespace quanvel::test
