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

#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/tests/ReferenceVenue.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quanvel::acoustics::golden {

using reference::Quad;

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
inline constexpr double kEarHeight = reference::kEarHeight;

inline std::shared_ptr<FieldPoints> pointsOver(double x0, double y0, double x1, double y1, double z,
                                               std::uint64_t& nextId)
{
    auto set = std::make_shared<FieldPoints>();
    for (double x = x0; x <= x1 + 1e-9; x += kSpacing)
        for (double y = y0; y <= y1 + 1e-9; y += kSpacing)
            set->addPoint({x, y, z + kEarHeight, nextId++});
    return set;
}

// The reference array with its second beam steered and quieter, and the
// array's own gain and delay set.
inline std::shared_ptr<LoudspeakerCluster> makeArray(double x, int algorithm)
{
    auto cluster = reference::makeArray(x, algorithm, [](int b, const std::shared_ptr<BeamSteer>& beam) {
        if (b != 1)
            return;
        double steering = 0.12;
        if (auto constraints = beam->getConstraints())
            constraints->setSteering(steering);
        beam->setGain(-4.0);
        beam->recompute();
    });
    cluster->setGain(-3.0);
    cluster->setDelay(1.5);
    return cluster;
}

// Calculates one case with the standard package already in the registry;
// the points in set order, then point order.
inline std::vector<PointLevels> calculate(const Case& c)
{
    auto floor = std::make_shared<Quad>(reference::kFloor);
    auto balcony = std::make_shared<Quad>(reference::kBalcony);
    auto wall = std::make_shared<Quad>(math::Vec3(0, 10, 0), math::Vec3(13, 10, 0), math::Vec3(13, 10, 3),
                                       math::Vec3(0, 10, 3));
    std::vector<std::shared_ptr<LoudspeakerCluster>> arrays;
    for (double x : reference::arrayPositions(c.arrays))
        arrays.push_back(makeArray(x, c.algorithm));

    std::uint64_t id = 1;
    const auto& f = reference::kFloor;
    const auto& b = reference::kBalcony;
    const std::vector<std::shared_ptr<FieldPoints>> sets = {pointsOver(f.x0, f.y0, f.x1, f.y1, f.z, id),
                                                            pointsOver(b.x0, b.y0, b.x1, b.y1, b.z, id)};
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
