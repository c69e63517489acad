#pragma once

// The reference venue shared by the golden levels, the engine benchmark and
// the map pipeline benchmark: a floor of 30 m x 20 m and a balcony of 30 m x
// 8 m raised 4 m behind it, listened to at ear height (1.2 m), and arrays of
// three standard "Pyxo10" modules with two beams, hung 6 m high, 2 m in front
// of the floor, facing the audience (+y).
//
// The golden levels are remade with the engines of older commits: use only
// the engine's outer interface here, as GoldenVenues.h does.

#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/engine/ISurface.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "src/math/FloatCompare.h"
#include "src/math/Ray.h"
#include "src/math/RayTriangle.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quanvel::acoustics::reference {

// A level rectangle: x0..x1 by y0..y1 at height z.
struct Rectangle
{
    double x0, y0, x1, y1, z;
};

inline constexpr Rectangle kFloor{0.0, 0.0, 30.0, 20.0, 0.0};
inline constexpr Rectangle kBalcony{0.0, 22.0, 30.0, 30.0, 4.0};
inline constexpr double kEarHeight = 1.2;

inline constexpr int kModules = 3;
inline constexpr int kBeams = 2;
inline constexpr double kHangY = -2.0;
inline constexpr double kHangZ = 6.0;
inline constexpr double kYaw = 1.5707963267948966; // facing +y

// Where 1, 2 or 4 arrays hang along the 30 m front.
inline std::vector<double> arrayPositions(int count)
{
    switch (count)
    {
    case 1: return {15.0};
    case 2: return {8.0, 22.0};
    case 4: return {4.0, 11.0, 19.0, 26.0};
    default: throw std::invalid_argument("1, 2 or 4 arrays");
    }
}

// A four-cornered flat surface blocking the rays that cross it.
class Quad : public ISurface
{
public:
    Quad(const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, const math::Vec3& d)
        : a_(a), b_(b), c_(c), d_(d)
    {
    }
    explicit Quad(const Rectangle& r)
        : Quad({r.x0, r.y0, r.z}, {r.x1, r.y0, r.z}, {r.x1, r.y1, r.z}, {r.x0, r.y1, r.z})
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

// Called for each beam right after the array took it (index, beam).
using BeamSetup = std::function<void(int, const std::shared_ptr<BeamSteer>&)>;

// A reference array at x with beams of the algorithm, from the standard
// package already in the registry.
inline std::shared_ptr<LoudspeakerCluster> makeArray(double x, int algorithm, const BeamSetup& setup = {})
{
    auto& registry = LoudspeakerRegistry::getInstance();
    auto cluster = createLoudspeakerCluster();
    for (int m = 0; m < kModules; ++m)
        if (!cluster->connectComponent(registry.createLoudspeaker("Pyxo10")))
            throw std::runtime_error("cannot assemble a Pyxo10 array: the standard package is not loaded");
    for (int b = 0; b < kBeams; ++b)
    {
        auto beam = BeamSteerFactory::instance().createBeamSteer(algorithm);
        if (!cluster->addBeamSteer(beam))
            throw std::runtime_error("the array refused a beam");
        if (setup)
            setup(b, beam);
    }
    cluster->setOrientation(Orientation(0.0, 0.0, kYaw));
    cluster->setPosition(math::Vec3(x, kHangY, kHangZ));
    return cluster;
}

} // namespace quanvel::acoustics::reference
