/*
 * Tests Surfaces, a list of blocking surfaces that FakeSurface stands in for. Its snapshot()
 * answers whether a ray is blocked within a distance. The tests check the order in which surfaces
 * are asked, how entries whose surface has been freed are handled, how remove picks entries, that
 * a throwing surface blocks nothing, and that taking snapshots on worker threads while the list is
 * edited finishes with an empty list.
 */
#include "acoustics/engine/Surfaces.h"

#include "acoustics/engine/SurfaceSnapshot.h"
#include "src/math/Ray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace quanvel;
using namespace quanvel::acoustics;

namespace {

// A surface that is hit at a fixed distance along every ray, or that fails.
class FakeSurface : public ISurface
{
public:
    explicit FakeSurface(double hitDistance, bool fails = false)
        : hitDistance_(hitDistance), fails_(fails)
    {
    }

    // Counts every call, even one that throws, so the tests can see which surfaces were asked. A
    // hit exactly at maxDistance does not block, because the test is strict.
    bool intersects(const math::Ray&, double maxDistance) const override
    {
        ++calls;
        if (fails_)
            throw std::domain_error("Inverting a singular matrix");
        return hitDistance_ < maxDistance;
    }

    // Atomic and mutable because intersects is const and runs on worker threads in
    // EditsWhileWorkersTest.
    mutable std::atomic<int> calls{0};

private:
    double hitDistance_;
    bool fails_;
};

// One ray from the origin along +x, shared by every test; FakeSurface ignores its geometry.
const math::Ray kRay(math::Vec3(0, 0, 0), math::Vec3(1, 0, 0));

} // namespace

TEST(Surfaces, EmptyListBlocksNothing)
{
    Surfaces surfaces;
    EXPECT_FALSE(surfaces.snapshot()->intersects(kRay, 100.0));
}

TEST(Surfaces, StopsAtTheFirstSurfaceThatBlocks)
{
    auto far = std::make_shared<FakeSurface>(50.0);
    auto nearer = std::make_shared<FakeSurface>(5.0);
    auto last = std::make_shared<FakeSurface>(1.0);
    Surfaces surfaces;
    surfaces.add(far);
    surfaces.add(nearer);
    surfaces.add(last);

    // At 10: far (50) misses, nearer (5) hits, and the search stops, so last is never asked.
    EXPECT_TRUE(surfaces.snapshot()->intersects(kRay, 10.0));
    EXPECT_EQ(far->calls, 1);
    EXPECT_EQ(nearer->calls, 1);
    EXPECT_EQ(last->calls, 0);
    // At 0.5 no surface hits, so all three are asked, last for the first time.
    EXPECT_FALSE(surfaces.snapshot()->intersects(kRay, 0.5));
    EXPECT_EQ(last->calls, 1);
}

TEST(Surfaces, DroppedSurfaceNoLongerBlocksAndExpiredRemoveClearsIt)
{
    auto kept = std::make_shared<FakeSurface>(100.0);
    auto dropped = std::make_shared<FakeSurface>(1.0);
    Surfaces surfaces;
    surfaces.add(dropped);
    surfaces.add(kept);
    surfaces.add(dropped);
    std::weak_ptr<ISurface> expired = dropped;
    ASSERT_TRUE(surfaces.snapshot()->intersects(kRay, 10.0));

    // The list does not keep the surface alive: once the only strong owner is gone, its two
    // entries stay counted but block nothing.
    dropped.reset();
    EXPECT_FALSE(surfaces.snapshot()->intersects(kRay, 10.0));
    EXPECT_EQ(surfaces.size(), 3u);

    // An expired weak pointer removes every expired entry, here both copies of dropped, and leaves
    // kept.
    surfaces.remove(expired);
    EXPECT_EQ(surfaces.size(), 1u);
    surfaces.remove(std::weak_ptr<ISurface>()); // nothing expired is left
    EXPECT_EQ(surfaces.size(), 1u);
}

TEST(Surfaces, RemoveTakesEveryEntryOfThatSurfaceOnly)
{
    auto a = std::make_shared<FakeSurface>(1.0);
    auto b = std::make_shared<FakeSurface>(100.0);
    Surfaces surfaces;
    surfaces.add(a);
    surfaces.add(b);
    surfaces.add(a);
    surfaces.remove(a);
    EXPECT_EQ(surfaces.size(), 1u);
    EXPECT_FALSE(surfaces.snapshot()->intersects(kRay, 10.0));
    surfaces.remove(a); // absent: ignored
    surfaces.remove(std::weak_ptr<ISurface>()); // nothing expired: ignored
    EXPECT_EQ(surfaces.size(), 1u);
    surfaces.clear();
    EXPECT_EQ(surfaces.size(), 0u);
}

// A surface made where a removed one stood shares its address: removing it
// leaves the other's expired entry, and removing expired entries leaves it.
TEST(Surfaces, SurfaceAtTheAddressOfAnExpiredOneIsRemovedApart)
{
    FakeSurface place(1.0);
    // A no-op deleter lets several independent owners point at the same stack object, so one
    // address can stand for an expired entry and a live one at once.
    const auto keep = [](ISurface*) {};
    std::shared_ptr<ISurface> gone(&place, keep);
    Surfaces surfaces;
    surfaces.add(gone);
    gone.reset();
    std::shared_ptr<ISurface> live(&place, keep);
    surfaces.add(live);
    ASSERT_EQ(surfaces.size(), 2u);

    // Removing with an empty weak pointer clears only the expired entry; the live one at the same
    // address still blocks.
    surfaces.remove(std::weak_ptr<ISurface>());
    EXPECT_EQ(surfaces.size(), 1u);
    EXPECT_TRUE(surfaces.snapshot()->intersects(kRay, 10.0));

    std::shared_ptr<ISurface> again(&place, keep);
    surfaces.add(again);
    again.reset();
    // Removing by the live owner leaves the expired entry at that address, which a later
    // expired-removal clears.
    surfaces.remove(live);
    EXPECT_EQ(surfaces.size(), 1u); // the expired entry stays
    EXPECT_FALSE(surfaces.snapshot()->intersects(kRay, 10.0));
    surfaces.remove(std::weak_ptr<ISurface>());
    EXPECT_EQ(surfaces.size(), 0u);
}

TEST(Surfaces, FailingSurfaceBlocksNothingAndOthersAreStillTested)
{
    auto failing = std::make_shared<FakeSurface>(1.0, true);
    auto behind = std::make_shared<FakeSurface>(2.0);
    Surfaces surfaces;
    surfaces.add(failing);
    EXPECT_NO_THROW(EXPECT_FALSE(surfaces.snapshot()->intersects(kRay, 10.0)));
    surfaces.add(behind);
    EXPECT_TRUE(surfaces.snapshot()->intersects(kRay, 10.0));
    // The failing surface is asked again on the second call, before behind, so an exception does
    // not drop it from the list.
    EXPECT_EQ(failing->calls, 2);
}

TEST(Surfaces, EditsWhileWorkersTest)
{
    Surfaces surfaces;
    auto blocker = std::make_shared<FakeSurface>(1.0);
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    std::atomic<int> tests{0};
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&] {
            while (!stop)
            {
                surfaces.snapshot()->intersects(kRay, 10.0);
                ++tests;
            }
        });
    // Keep editing until the workers have tested often enough to overlap.
    for (int i = 0; i < 2000 || tests < 1000; ++i)
    {
        auto transient = std::make_shared<FakeSurface>(5.0);
        surfaces.add(transient);
        surfaces.add(blocker);
        surfaces.remove(transient);
        surfaces.remove(blocker);
    }
    stop = true;
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(surfaces.size(), 0u);
}
