// The engine reuses buffers from calculation to calculation and reads each
// array once per calculation: after any change that alters arrivals, even one
// that sends the engine no notice, and after a cancelled calculation, the next
// calculation must equal one made from scratch by a new engine.

#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/tests/EngineTestSupport.h"
#include "src/math/FloatCompare.h"
#include "src/math/Ray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quanvel::acoustics {
namespace {

// A horizontal wall at a height that can change without telling anyone:
// blocks the rays that cross z = height within |x| <= 100, |y| <= 100.
class MovableCeiling : public ISurface
{
public:
    explicit MovableCeiling(double height) : height_(height) {}
    void moveTo(double height) { height_ = height; }

    bool intersects(const math::Ray& ray, double maxDistance) const override
    {
        const double h = height_;
        const auto& o = ray.getOrigin();
        const auto& d = ray.getDirection();
        if (d.z == 0.0)
            return false;
        const double t = (h - o.z) / d.z;
        if (!(t > 0.0) || !(t < maxDistance))
            return false;
        return std::abs(o.x + t * d.x) <= 100.0 && std::abs(o.y + t * d.y) <= 100.0;
    }

private:
    std::atomic<double> height_;
};

struct FreshnessScene
{
    std::vector<std::shared_ptr<LoudspeakerCluster>> arrays;
    std::shared_ptr<MovableCeiling> ceiling = std::make_shared<MovableCeiling>(50.0);
    std::shared_ptr<FieldPoints> points = testing::grid(-4.0, 2.0, 1.2, 9, 8, 1.5);

    std::shared_ptr<VelkorAcousticsImpl> engine() const
    {
        auto e = std::make_shared<VelkorAcousticsImpl>();
        e->addSurface(ceiling);
        for (const auto& array : arrays)
            e->addLoudspeakerCluster(array);
        e->setFieldPoints(1, points);
        return e;
    }
};

// Every band of every point: the levels of the set's latest result.
std::vector<double> calculated(VelkorAcousticsImpl& engine)
{
    engine.recalculate(true);
    return testing::levels(engine.getResult(1));
}

std::vector<double> fromScratch(const FreshnessScene& scene)
{
    auto fresh = scene.engine();
    auto levels = calculated(*fresh);
    for (const auto& array : scene.arrays)
        fresh->removeLoudspeakerCluster(array);
    return levels;
}

std::shared_ptr<LoudspeakerImpl> module(const std::shared_ptr<LoudspeakerCluster>& array, std::size_t index)
{
    const auto modules = std::dynamic_pointer_cast<LoudspeakerClusterImpl>(array)->getChildren<LoudspeakerImpl>();
    return *std::next(modules.begin(), static_cast<std::ptrdiff_t>(index));
}

struct Change
{
    std::string name;
    std::function<void(FreshnessScene&)> apply;
};

// Named in test output by its name, not by its bytes.
void PrintTo(const Change& change, std::ostream* out)
{
    *out << change.name;
}

class AfterAChange : public ::testing::TestWithParam<Change>
{
};

TEST_P(AfterAChange, TheNextCalculationEqualsOneFromScratch)
{
    FreshnessScene scene;
    scene.arrays = {testing::standardArray(3, 2, 0.0, -2.0, 5.0), testing::standardArray(2, 1, 6.0, -2.0, 4.0)};
    ASSERT_TRUE(scene.arrays[0] && scene.arrays[1]);
    auto engine = scene.engine();
    const auto before = calculated(*engine);
    ASSERT_FALSE(before.empty());

    GetParam().apply(scene);
    const auto after = calculated(*engine);
    const auto expected = fromScratch(scene);
    EXPECT_NE(after, before) << "the change must alter the result for the test to mean anything";
    EXPECT_EQ(after, expected);
    for (const auto& array : scene.arrays)
        engine->removeLoudspeakerCluster(array);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AfterAChange,
    ::testing::Values(
        Change{"MutingOneModule", [](FreshnessScene& s) { module(s.arrays[0], 1)->setMuted(true); }},
        // The engine hears nothing of a surface moving.
        Change{"MovingASurface", [](FreshnessScene& s) { s.ceiling->moveTo(3.0); }},
        // The modules after the removed one are numbered anew, and the beams'
        // filters follow their new numbers.
        Change{"RemovingAModuleRenumbersTheOthers",
               [](FreshnessScene& s) { s.arrays[0]->removeComponent(module(s.arrays[0], 0)); }},
        Change{"AddingAModule",
               [](FreshnessScene& s) {
                   s.arrays[1]->connectComponent(LoudspeakerRegistry::getInstance().createLoudspeaker("Pyxo10"));
               }},
        // Reading the package again gives the registry new models; the
        // modules built from the earlier ones keep or lose their directivity
        // by what they still hold, and a new module comes from the new model.
        Change{"ReloadingThePackage",
               [](FreshnessScene& s) {
                   LoudspeakerRegistry::getInstance().loadFolder(QUANVEL_LPK_STANDARD_DIR);
                   s.arrays[1]->connectComponent(LoudspeakerRegistry::getInstance().createLoudspeaker("Pyxo10"));
               }}),
    [](const ::testing::TestParamInfo<Change>& info) { return info.param.name; });

// Calculations cancelled part-way by the next one leave nothing behind in the
// buffers the workers reuse: the calculation that runs to its end equals one
// from scratch.
TEST(CancelledCalculation, LeavesNothingHalfWritten)
{
    FreshnessScene scene;
    scene.arrays = {testing::standardArray(3, 2, 0.0, -2.0, 5.0), testing::standardArray(3, 2, 6.0, -2.0, 4.0)};
    ASSERT_TRUE(scene.arrays[0] && scene.arrays[1]);
    scene.points = testing::grid(-4.0, 2.0, 1.2, 40, 30, 0.5);
    auto engine = scene.engine();
    testing::RecordingListener listener;
    engine->addCalcListener(&listener);
    for (int round = 0; round < 3; ++round)
    {
        listener.clear();
        engine->recalculate(false);
        ASSERT_TRUE(listener.waitFor(testing::RecordingListener::Kind::Started));
        // Planning anew cancels the running calculation.
        scene.arrays[round % 2]->setGain(-1.0 - round);
    }
    const auto last = calculated(*engine);
    engine->removeCalcListener(&listener);
    EXPECT_EQ(last, fromScratch(scene));
    for (const auto& array : scene.arrays)
        engine->removeLoudspeakerCluster(array);
}

} // namespace
} // namespace quanvel::acoustics
