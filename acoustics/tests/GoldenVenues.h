#pragma once

// Venues whose every level is kept as golden data beside the tests: made once
// by tools/golden/make-golden-levels.sh with the engine of a chosen commit,
// and compared with today's engine by GoldenLevelsTests. The cases use only
// the engine's outer interface, so that an older engine computes them too:
// keep it that way, or the golden data can no longer be remade.
//
// Each case: the reference venue (a 30 m x 20 m floor and a 30 m x 8 m
// balcony raised 4 m behind it) or the same with a 3 m high wall standing on
// the floor, which hides some points from some arrays; 1 or 4 arrays of three
// "Pyxo10" modules with two beams of one algorithm, the second one steered and
// quieter; points every 3 m at ear height.

#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/ISurface.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "src/math/FloatCompare.h"
#include "src/math/Ray.h"
#include "src/math/RayTriangle.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quanvel::acoustics::golden {

// A four-cornered flat surface blocking the rays that cross it.
class Quad : public ISurface
{
public:
    Quad(const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, const math::Vec3& d)
        : a_(a), b_(b), c_(c), d_(d)
    {
    }

    bool intersects(const math::Ray& ray, double maxDistance) const override
    {
        if (math::IsNearlyZero(maxDistance))
            return false;
        double t = 0.0;
        const auto& o = ray.getOrigin();
        const auto& dir = ray.getDirection();
        const bool hit = math::IntersectRayTriangle(o, dir, a_, b_, c_, nullptr, &t)
                      || math::IntersectRayTriangle(o, dir, c_, d_, a_, nullptr, &t);
        return hit && maxDistance > t;
    }

private:
    math::Vec3 a_, b_, c_, d_;
};

struct Case
{
    std::string name;
    bool wall = false;
    int arrays = 1;
    int algorithm = 1; // beam-steering algorithm code
};

inline std::vector<Case> cases()
{
    std::vector<Case> all;
    for (bool wall : {false, true})
        for (int arrays : {1, 4})
            for (int algorithm : {1, 2, 3})
                all.push_back({std::string(wall ? "wall" : "open") + "-arrays" + std::to_string(arrays)
                                   + "-algorithm" + std::to_string(algorithm),
                               wall, arrays, algorithm});
    return all;
}

// The levels of one point: its set and identifier, and the summed power per band.
struct PointLevels
{
    std::uint64_t set = 0;
    std::uint64_t id = 0;
    std::vector<double> power;
};

inline constexpr double kSpacing = 3.0;
inline constexpr double kEarHeight = 1.2;

inline std::shared_ptr<FieldPoints> pointsOver(double x0, double y0, double x1, double y1, double z,
                                               std::uint64_t& nextId)
{
    auto set = std::make_shared<FieldPoints>();
    for (double x = x0; x <= x1 + 1e-9; x += kSpacing)
        for (double y = y0; y <= y1 + 1e-9; y += kSpacing)
            set->addPoint({x, y, z + kEarHeight, nextId++});
    return set;
}

inline std::shared_ptr<LoudspeakerCluster> makeArray(double x, int algorithm)
{
    auto& registry = LoudspeakerRegistry::getInstance();
    auto cluster = createLoudspeakerCluster();
    for (int m = 0; m < 3; ++m)
        if (!cluster->connectComponent(registry.createLoudspeaker("Pyxo10")))
            throw std::runtime_error("cannot assemble a Pyxo10 array: the standard package is not loaded");
    for (int b = 0; b < 2; ++b)
    {
        auto beam = BeamSteerFactory::instance().createBeamSteer(algorithm);
        if (!cluster->addBeamSteer(beam))
            throw std::runtime_error("the array refused a beam");
        if (b == 1)
        {
            double steering = 0.12;
            if (auto constraints = beam->getConstraints())
                constraints->setSteering(steering);
            beam->setGain(-4.0);
            beam->recompute();
        }
    }
    cluster->setOrientation(Orientation(0.0, 0.0, 1.5707963267948966));
    cluster->setPosition(math::Vec3(x, -2.0, 6.0));
    cluster->setGain(-3.0);
    cluster->setDelay(1.5);
    return cluster;
}

// Calculates one case with the standard package already in the registry;
// the points in set order, then point order.
inline std::vector<PointLevels> calculate(const Case& c)
{
    auto floor = std::make_shared<Quad>(math::Vec3(0, 0, 0), math::Vec3(30, 0, 0), math::Vec3(30, 20, 0),
                                        math::Vec3(0, 20, 0));
    auto balcony = std::make_shared<Quad>(math::Vec3(0, 22, 4), math::Vec3(30, 22, 4), math::Vec3(30, 30, 4),
                                          math::Vec3(0, 30, 4));
    auto wall = std::make_shared<Quad>(math::Vec3(0, 10, 0), math::Vec3(13, 10, 0), math::Vec3(13, 10, 3),
                                       math::Vec3(0, 10, 3));
    const std::vector<double> positions = c.arrays == 1 ? std::vector<double>{15.0}
                                                        : std::vector<double>{4.0, 11.0, 19.0, 26.0};
    std::vector<std::shared_ptr<LoudspeakerCluster>> arrays;
    for (double x : positions)
        arrays.push_back(makeArray(x, c.algorithm));

    std::uint64_t id = 1;
    const std::vector<std::shared_ptr<FieldPoints>> sets = {pointsOver(0, 0, 30, 20, 0, id),
                                                            pointsOver(0, 22, 30, 30, 4, id)};
    std::vector<PointLevels> out;
    {
        auto engine = std::make_shared<VelkorAcousticsImpl>();
        engine->addSurface(floor);
        engine->addSurface(balcony);
        if (c.wall)
            engine->addSurface(wall);
        for (const auto& array : arrays)
            engine->addLoudspeakerCluster(array);
        for (std::size_t s = 0; s < sets.size(); ++s)
            engine->setFieldPoints(s + 1, sets[s]);
        engine->recalculate(true);
        for (std::size_t s = 0; s < sets.size(); ++s)
        {
            const auto data = engine->getResult(s + 1);
            const auto result = data ? std::dynamic_pointer_cast<DataSetImpl>(data->getDataSet()) : nullptr;
            if (!result || result->size() != sets[s]->size())
                throw std::runtime_error("case " + c.name + ": a set got no result");
            for (std::size_t i = 0; i < result->size(); ++i)
            {
                const auto& r = result->getResult(i);
                const auto& level = r.spectrum.getLevel();
                out.push_back({s + 1, r.pointId, std::vector<double>(level.data(), level.data() + level.getCount())});
            }
        }
        for (const auto& array : arrays)
            engine->removeLoudspeakerCluster(array);
    }
    return out;
}

} // namespace quanvel::acoustics::golden
