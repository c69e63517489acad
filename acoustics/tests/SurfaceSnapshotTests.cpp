// The line-of-sight test of a calculation reads the surfaces once, as plain
// data in a tree of boxes, and must answer every ray exactly as the surfaces'
// own tests, asked one after the other, do. A surface moved after that
// reading still gets the next calculation's levels right.

#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/QuadGeometry.h"
#include "acoustics/engine/SurfaceSnapshot.h"
#include "acoustics/engine/Surfaces.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/tests/EngineTestSupport.h"
#include "src/math/FloatCompare.h"
#include "src/math/Ray.h"
#include "src/math/RayTriangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace quanvel::acoustics {
namespace {

using math::Vec3;

// A quad surface as the venue's surfaces make one: corners in its own frame
// (or the venue's, unplaced), a placement, a lock of its own, and the test
// written out here as those surfaces have always made it.
class TestQuad : public ISurface
{
public:
    TestQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const math::Matrix4T* placement,
             bool plain = true)
        : corners_{a, b, c, d}, plain_(plain)
    {
        if (placement)
            setPlacement(*placement);
    }

    void place(const math::Matrix4T& placement)
    {
        std::lock_guard<std::mutex> guard(lock_);
        setPlacement(placement);
    }

    bool intersects(const math::Ray& ray, double maxDistance) const override
    {
        if (math::IsNearlyZero(maxDistance))
            return false;
        std::lock_guard<std::mutex> guard(lock_);
        if (placed_ && !invertible_)
            throw std::domain_error("Inverting a singular matrix");
        const math::Ray local = placed_ ? ray.transformed(toLocal_) : ray;
        double t = 0.0;
        const Vec3& o = local.getOrigin();
        const Vec3& d = local.getDirection();
        const bool hit = math::IntersectRayTriangle(o, d, corners_[0], corners_[1], corners_[2], nullptr, &t)
                      || math::IntersectRayTriangle(o, d, corners_[2], corners_[3], corners_[0], nullptr, &t);
        return hit && maxDistance > t;
    }

    bool getQuad(QuadGeometry& quad) const override
    {
        if (!plain_)
            return false;
        std::lock_guard<std::mutex> guard(lock_);
        for (int i = 0; i < 4; ++i)
            quad.corners[i] = corners_[i];
        quad.placed = placed_;
        quad.toWorld = toWorld_;
        return true;
    }

    // A point of the quad in the venue: s, t in [0, 1] across its first
    // triangle's edges.
    Vec3 pointAt(double s, double t) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        const Vec3 local = corners_[0] + (corners_[1] - corners_[0]) * s + (corners_[2] - corners_[1]) * (s * t);
        return placed_ ? math::TransformPoint(toWorld_, local) : local;
    }

private:
    void setPlacement(const math::Matrix4T& placement)
    {
        toWorld_ = placement;
        placed_ = true;
        try
        {
            toLocal_ = math::Inverse(placement);
            invertible_ = true;
        }
        catch (const std::domain_error&)
        {
            invertible_ = false;
        }
    }

    Vec3 corners_[4];
    bool placed_ = false;
    bool invertible_ = true;
    bool plain_;
    math::Matrix4T toWorld_;
    math::Matrix4T toLocal_;
    mutable std::mutex lock_;
};

// A surface that fails on every ray, as one whose placement cannot be
// inverted does.
class FailingSurface : public ISurface
{
public:
    bool intersects(const math::Ray&, double) const override
    {
        throw std::domain_error("Inverting a singular matrix");
    }
};

// The surfaces' own tests, asked one after the other, a failing one blocking
// nothing: the answer a snapshot of them must give.
bool ownTestsBlock(const std::vector<std::shared_ptr<ISurface>>& surfaces, const math::Ray& ray, double maxDistance)
{
    return std::any_of(surfaces.begin(), surfaces.end(),
                       [&](const std::shared_ptr<ISurface>& s) { return blocksRay(s, ray, maxDistance); });
}

math::Matrix4T translation(const Vec3& at)
{
    math::Matrix4T m;
    m(0, 3) = at.x;
    m(1, 3) = at.y;
    m(2, 3) = at.z;
    return m;
}

// A turn by angle about the unit axis, then a move to at.
math::Matrix4T placement(const Vec3& axis, double angle, const Vec3& at)
{
    const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
    const double x = axis.x, y = axis.y, z = axis.z;
    math::Matrix4T m({x * x * k + c, x * y * k - z * s, x * z * k + y * s, at.x,
                      y * x * k + z * s, y * y * k + c, y * z * k - x * s, at.y,
                      z * x * k - y * s, z * y * k + x * s, z * z * k + c, at.z,
                      0.0, 0.0, 0.0, 1.0});
    return m;
}

std::shared_ptr<TestQuad> unitSquare(const math::Matrix4T* where, bool plain = true)
{
    return std::make_shared<TestQuad>(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0), where, plain);
}

struct Case
{
    std::string name;
    std::shared_ptr<ISurface> surface;
    math::Ray ray;
    double maxDistance;
    bool blocked;
};

TEST(SurfaceSnapshot, AnswersEachCaseAsTheSurfacesOwnTests)
{
    const math::Matrix4T raised = translation(Vec3(10, 0, 2));
    // Stands upright in x = 5, from z = -1 to 0.
    const math::Matrix4T turned = placement(Vec3(0, 1, 0), 0.5 * M_PI, Vec3(5, 5, 0));
    math::Matrix4T flattened = translation(Vec3(0, 0, 0));
    flattened(2, 2) = 0.0;
    math::Matrix4T singular;
    for (int i = 0; i < 16; ++i)
        singular[i] = 0.0;
    const Vec3 down(0, 0, -1);
    const std::vector<Case> cases = {
        {"Through the middle", unitSquare(nullptr), math::Ray(Vec3(0.5, 0.5, 1), down), 2.0, true},
        {"Hit exactly at the distance", unitSquare(nullptr), math::Ray(Vec3(0.5, 0.5, 1), down), 1.0, false},
        {"Hit just nearer than the distance", unitSquare(nullptr), math::Ray(Vec3(0.5, 0.5, 1), down),
         1.0 + 1e-12, true},
        {"Through a corner", unitSquare(nullptr), math::Ray(Vec3(1, 1, 1), down), 2.0, true},
        {"Along the diagonal the triangles share", unitSquare(nullptr), math::Ray(Vec3(0.3, 0.3, 1), down), 2.0,
         true},
        {"Beside the quad", unitSquare(nullptr), math::Ray(Vec3(1.5, 0.5, 1), down), 2.0, false},
        {"Away from the quad", unitSquare(nullptr), math::Ray(Vec3(0.5, 0.5, 1), Vec3(0, 0, 1)), 2.0, false},
        {"In the quad's plane", unitSquare(nullptr), math::Ray(Vec3(-1, 0.5, 0), Vec3(1, 0, 0)), 5.0, false},
        {"A distance of nearly zero", unitSquare(nullptr), math::Ray(Vec3(0.5, 0.5, 1e-20), down), 1e-16, false},
        {"Placed: through it", unitSquare(&raised), math::Ray(Vec3(10.5, 0.5, 3), down), 2.0, true},
        {"Placed: where it was before its move", unitSquare(&raised), math::Ray(Vec3(0.5, 0.5, 1), down), 2.0,
         false},
        {"Placed upright: through it", unitSquare(&turned), math::Ray(Vec3(0, 5.5, -0.5), Vec3(1, 0, 0)), 10.0,
         true},
        {"Placed upright: short of it", unitSquare(&turned), math::Ray(Vec3(0, 5.5, -0.5), Vec3(1, 0, 0)), 4.0,
         false},
        {"Flattened placement: blocks nothing", unitSquare(&flattened), math::Ray(Vec3(0.5, 0.5, 1), down), 2.0,
         false},
        {"Singular placement: blocks nothing", unitSquare(&singular), math::Ray(Vec3(0.5, 0.5, 1), down), 2.0,
         false},
        {"Without a plain form: asked itself", unitSquare(nullptr, false), math::Ray(Vec3(0.5, 0.5, 1), down), 2.0,
         true},
        {"Failing: blocks nothing", std::make_shared<FailingSurface>(), math::Ray(Vec3(0.5, 0.5, 1), down), 2.0,
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Surfaces surfaces;
        surfaces.add(c.surface);
        EXPECT_EQ(ownTestsBlock({c.surface}, c.ray, c.maxDistance), c.blocked);
        EXPECT_EQ(surfaces.snapshot()->intersects(c.ray, c.maxDistance), c.blocked);
    }
}

TEST(SurfaceSnapshot, LeavesOutSurfacesGoneBeforeItIsTakenAndKeepsWhatItTook)
{
    Surfaces surfaces;
    auto gone = unitSquare(nullptr);
    auto kept = std::make_shared<TestQuad>(Vec3(5, 0, 0), Vec3(6, 0, 0), Vec3(6, 1, 0), Vec3(5, 1, 0), nullptr);
    surfaces.add(gone);
    surfaces.add(kept);
    gone.reset();
    const auto snapshot = surfaces.snapshot();
    EXPECT_EQ(snapshot->quadCount(), 1u);
    EXPECT_FALSE(snapshot->intersects(math::Ray(Vec3(0.5, 0.5, 1), Vec3(0, 0, -1)), 2.0));
    EXPECT_TRUE(snapshot->intersects(math::Ray(Vec3(5.5, 0.5, 1), Vec3(0, 0, -1)), 2.0));

    // Moved after the snapshot: the snapshot answers as the calculation that
    // took it saw the scene; the next snapshot sees the move.
    kept->place(translation(Vec3(0, 10, 0)));
    EXPECT_TRUE(snapshot->intersects(math::Ray(Vec3(5.5, 0.5, 1), Vec3(0, 0, -1)), 2.0));
    EXPECT_FALSE(surfaces.snapshot()->intersects(math::Ray(Vec3(5.5, 0.5, 1), Vec3(0, 0, -1)), 2.0));
    EXPECT_TRUE(surfaces.snapshot()->intersects(math::Ray(Vec3(5.5, 10.5, 1), Vec3(0, 0, -1)), 2.0));
}

// A venue of many surfaces of every kind the list can hold, and rays of every
// kind: at random, and aimed at a random point of a random surface (inside,
// on an edge, at a corner) with a distance just short of, at, or just past it.
TEST(SurfaceSnapshot, AnswersRandomRaysInAVenueOfManySurfacesAsTheSurfacesOwnTests)
{
    std::mt19937_64 random(20261215);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto unitVector = [&uniform]() {
        for (;;)
        {
            const Vec3 v(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
            const double length = std::sqrt(v.squaredLength());
            if (length > 0.1 && length <= 1.0)
                return v * (1.0 / length);
        }
    };

    std::vector<std::shared_ptr<ISurface>> owned;
    std::vector<std::shared_ptr<TestQuad>> quads;
    Surfaces surfaces;
    for (int i = 0; i < 800; ++i)
    {
        const double w = uniform(0.2, 12.0), h = uniform(0.2, 8.0);
        const Vec3 at(uniform(-10, 70), uniform(-10, 50), uniform(-2, 15));
        const int kind = static_cast<int>(uniform(0, 100));
        std::shared_ptr<TestQuad> quad;
        if (kind < 60) // moved and turned, as the venue's surfaces are
        {
            const math::Matrix4T where = placement(unitVector(), uniform(0, 2 * M_PI), at);
            quad = std::make_shared<TestQuad>(Vec3(0, 0, 0), Vec3(w, 0, 0), Vec3(w, h, 0), Vec3(0, h, 0), &where);
        }
        else if (kind < 72) // level and only moved, as most floors are
        {
            const math::Matrix4T where = translation(at);
            quad = std::make_shared<TestQuad>(Vec3(0, 0, 0), Vec3(w, 0, 0), Vec3(w, h, 0), Vec3(0, h, 0), &where);
        }
        else if (kind < 84) // corners in the venue's frame, not flat
            quad = std::make_shared<TestQuad>(at, at + Vec3(w, 0, uniform(-1, 1)), at + Vec3(w, h, uniform(-1, 1)),
                                              at + Vec3(0, h, uniform(-1, 1)), nullptr);
        else if (kind < 90) // stretched and skewed
        {
            math::Matrix4T where = placement(unitVector(), uniform(0, 2 * M_PI), at);
            where(0, 0) *= uniform(0.3, 3.0);
            where(1, 0) += uniform(-0.5, 0.5);
            quad = std::make_shared<TestQuad>(Vec3(0, 0, 0), Vec3(w, 0, 0), Vec3(w, h, 0), Vec3(0, h, 0), &where);
        }
        else if (kind < 93) // cannot be placed
        {
            math::Matrix4T where = translation(at);
            where(2, 2) = 0.0;
            quad = std::make_shared<TestQuad>(Vec3(0, 0, 0), Vec3(w, 0, 0), Vec3(w, h, 0), Vec3(0, h, 0), &where);
        }
        else // without a plain form
        {
            const math::Matrix4T where = placement(unitVector(), uniform(0, 2 * M_PI), at);
            quad = std::make_shared<TestQuad>(Vec3(0, 0, 0), Vec3(w, 0, 0), Vec3(w, h, 0), Vec3(0, h, 0), &where,
                                              false);
        }
        quads.push_back(quad);
        owned.push_back(quad);
        surfaces.add(quad);
        if (i % 97 == 0)
        {
            auto failing = std::make_shared<FailingSurface>();
            owned.push_back(failing);
            surfaces.add(failing);
        }
        if (i % 101 == 0)
            surfaces.add(std::make_shared<TestQuad>(at, at + Vec3(w, 0, 0), at + Vec3(w, h, 0), at + Vec3(0, h, 0),
                                                    nullptr)); // gone at once
    }
    const auto snapshot = surfaces.snapshot();
    ASSERT_GT(snapshot->quadCount(), 600u);

    int blocked = 0, mismatches = 0;
    const int rays = 20000;
    for (int r = 0; r < rays; ++r)
    {
        Vec3 origin(uniform(-15, 75), uniform(-15, 55), uniform(-5, 20));
        Vec3 direction = unitVector();
        double maxDistance = uniform(0.0, 90.0);
        if (r % 2 == 1)
        {
            // At a point of a quad: inside, on an edge or at a corner.
            const auto& quad = quads[static_cast<std::size_t>(uniform(0, static_cast<double>(quads.size())))];
            const int where = static_cast<int>(uniform(0, 4));
            const double s = where >= 2 ? 1.0 : uniform(0, 1);
            const double t = where == 1 ? 0.0 : where == 3 ? static_cast<double>((r / 2) % 2) : uniform(0, 1);
            const Vec3 target = quad->pointAt(s, t);
            const Vec3 d = target - origin;
            const double distance = std::sqrt(d.squaredLength());
            if (distance < 1e-3)
                continue;
            direction = d * (1.0 / distance);
            const double nudges[] = {0.0, 1e-12, -1e-12, 1e-7, -1e-7, 0.5, -0.5};
            maxDistance = distance * (1.0 + nudges[r % 7]) + (r % 5 == 0 ? 1e-9 : 0.0);
        }
        const math::Ray ray(origin, direction);
        const bool expected = ownTestsBlock(owned, ray, maxDistance);
        blocked += expected ? 1 : 0;
        if (snapshot->intersects(ray, maxDistance) != expected && ++mismatches <= 5)
            ADD_FAILURE() << "ray from (" << origin.x << ", " << origin.y << ", " << origin.z << ") towards ("
                          << direction.x << ", " << direction.y << ", " << direction.z << ") up to " << maxDistance
                          << ": the surfaces say " << (expected ? "blocked" : "clear");
    }
    EXPECT_EQ(mismatches, 0);
    // Both answers must be common for the comparison to mean anything.
    EXPECT_GT(blocked, rays / 10);
    EXPECT_LT(blocked, rays * 9 / 10);
}

// A surface moved after a calculation took the scene, while it ran: the map
// of that surface changes with it (its points follow the surface), and the
// calculation that change starts gives every set the levels of a new engine
// that sees the surface where it now is, also the sets whose points did not
// change but whose line of sight did.
TEST(SurfaceSnapshot, ASurfaceMovedAfterTheSceneWasTakenGetsTheNextCalculationRight)
{
    const auto array = testing::standardArray(3, 2, 0.0, -2.0, 5.0);
    ASSERT_TRUE(array);
    const auto audience = testing::grid(-4.0, 2.0, 1.2, 9, 8, 1.0);
    // A canopy first far above everything, then moved over half the audience.
    const math::Matrix4T high = translation(Vec3(-6.0, 0.0, 40.0));
    const math::Matrix4T low = translation(Vec3(-6.0, 0.0, 3.0));
    const auto canopy =
        std::make_shared<TestQuad>(Vec3(0, 0, 0), Vec3(6.0, 0, 0), Vec3(6.0, 12.0, 0), Vec3(0, 12.0, 0), &high);
    const auto canopyMap = [](double z) { return testing::grid(-5.5, 0.5, z + 1.2, 6, 11, 1.0, 1000); };

    auto engine = std::make_shared<VelkorAcousticsImpl>();
    testing::RecordingListener listener;
    engine->addCalcListener(&listener);
    engine->setQuietPeriod(std::chrono::milliseconds(20));
    engine->addSurface(canopy);
    engine->addLoudspeakerCluster(array);
    engine->setFieldPoints(1, audience);
    engine->setFieldPoints(2, canopyMap(40.0));
    // The first calculation's scene is taken with the canopy high; it moves
    // while that calculation runs.
    std::atomic<bool> moved{false};
    engine->setPlanningProbe([&](VelkorAcousticsImpl::PlanStep step) {
        if (step == VelkorAcousticsImpl::PlanStep::ClearingChanges && !moved.exchange(true))
            canopy->place(low);
    });
    engine->setEnabled(true);
    ASSERT_TRUE(listener.waitFor(testing::RecordingListener::Kind::Finished)) << listener.describe();
    ASSERT_TRUE(moved);
    const auto stale = testing::levels(engine->getResult(1));
    EXPECT_TRUE(testing::sameLevels(stale, testing::fromScratch({array}, {}, *audience)))
        << "the first calculation saw the canopy high";

    // The canopy's map follows it: that change alone reaches the engine.
    listener.clear();
    engine->setFieldPoints(2, canopyMap(3.0));
    ASSERT_TRUE(listener.waitFor(testing::RecordingListener::Kind::Finished)) << listener.describe();
    const auto fresh = testing::fromScratch({array}, {canopy}, *audience);
    EXPECT_NE(fresh, stale) << "the canopy must hide the array from some points for the test to mean anything";
    EXPECT_TRUE(testing::sameLevels(testing::levels(engine->getResult(1)), fresh));
    engine->setPlanningProbe({});
    engine->removeLoudspeakerCluster(array);
    engine->removeCalcListener(&listener);
}

} // namespace
} // namespace quanvel::acoustics
