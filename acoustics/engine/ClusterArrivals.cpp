#include "acoustics/engine/ClusterArrivals.h"

#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/core/Environment.h"
#include "acoustics/core/UnitConversions.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/Polar.h"
#include "acoustics/packages/Transducer.h"
#include "src/math/FloatCompare.h"
#include "src/math/Matrix4T.h"

#include <algorithm>
#include <list>
#include <cmath>
#include <stdexcept>

namespace quanvel {
namespace acoustics {

namespace {

// Nearer than this the spreading loss stops growing (and at least this much
// air is counted for absorption).
constexpr double kMinDistance = 0.01;

// What every transducer of the array shares during one call.
struct ArrayState
{
    double inverseSpeed = 0.0;
    ValueArray absorption;
    double gain = 1.0;
    double delay = 0.0;
    std::size_t beams = 0;
    math::Matrix4T transform;
};

// The gains of a transducer's arrivals: its own, taken into the level its
// group delay comes from, and the array's, applied after that (a gain moves
// no delay). Neither where the two together are 1 or 0.
struct Gains
{
    double transducer = 1.0;
    double array = 1.0;
};

Gains gainsOf(double arrayGain, double transducerGain)
{
    const double k = arrayGain * transducerGain;
    if (k == 1.0 || k == 0.0)
        return {};
    return {transducerGain, arrayGain};
}

// The transducer's direct sound at p (world frame) seen from q (p in the
// transducer's frame) before any beam filter and the array's gain; false when
// it has none there.
bool directSound(const Polar& polar, const math::Vec3& q, double transducerGain,
                 const ArrayState& array, BandSpectrum& s)
{
    s = polar.lookup(q);
    if (s.getLevel().isEmpty() || s.getPhase().isEmpty()
        || s.getLevel().getCount() != s.getPhase().getCount())
        return false;
    if (s.getLevelUnit() != LevelUnit::Amplitude || s.getPhaseUnit() != PhaseUnit::Delay)
        s.convert(LevelUnit::Amplitude, PhaseUnit::Delay);

    const double squared = q.squaredLength();
    const double r = math::IsNearlyZero(squared) ? 0.0 : std::sqrt(squared);
    s.getPhase() += r * array.inverseSpeed;
    const double d = std::max(r, kMinDistance);
    s.getLevel() *= 1.0 / d;

    auto& level = s.getLevel();
    if (!array.absorption.isEmpty() && array.absorption.getCount() == level.getCount())
        for (std::size_t b = 0; b < level.getCount(); ++b)
            level[b] *= std::pow(10.0, array.absorption[b] * d / 20.0);

    if (transducerGain != 1.0)
        level *= transducerGain;
    if (array.delay > 0.0)
        s.getPhase() += array.delay;
    return true;
}

} // namespace

std::vector<std::vector<Arrival>> computeArrivals(const LoudspeakerClusterImpl& cluster,
                                                  const std::vector<math::Vec3>& points)
{
    std::vector<std::vector<Arrival>> result(points.size());
    if (cluster.isMuted())
        return result;

    ArrayState array;
    {
        auto& environment = getEnvironment();
        array.inverseSpeed = environment.getInverseSpeedOfSound();
        array.absorption = environment.getAirAbsorption(3);
    }
    array.gain = cluster.getGainIn(LevelUnit::Amplitude);
    array.delay = cluster.getDelayIn(TimeUnit::Seconds);
    array.beams = cluster.getBeamSteerCount();
    array.transform = cluster.getTransform();
    const BandSpectrum bandGains = cluster.getBandGains();

    struct Module
    {
        int index;
        math::Matrix4T transform;
        std::list<std::shared_ptr<Transducer>> transducers;
    };
    std::vector<Module> modules;
    std::size_t perPoint = 0;
    for (const auto& module : cluster.getChildren<LoudspeakerImpl>())
    {
        if (module->isMuted())
            continue;
        modules.push_back({module->getIndex(), module->getTransform(), module->getDescendants<Transducer>()});
        perPoint += modules.back().transducers.size() * std::max<std::size_t>(array.beams, 1);
    }
    for (auto& arrivals : result)
        arrivals.reserve(perPoint);

    BandSpectrum direct;
    for (const auto& module : modules)
    {
        const int moduleIndex = module.index;
        const math::Matrix4T& moduleTransform = module.transform;
        for (const auto& transducer : module.transducers)
        {
            const auto polar = transducer->getPolar().lock();
            if (!polar)
                continue;
            const math::Matrix4T world = math::Multiply(
                array.transform, math::Multiply(moduleTransform, transducer->getTransform()));
            math::Matrix4T toTransducer;
            try
            {
                toTransducer = math::Inverse(world);
            }
            catch (const std::domain_error&)
            {
                // A transducer that cannot be placed sends nothing; throwing
                // here would end the worker thread's job.
                continue;
            }
            const Gains gains = gainsOf(array.gain, transducer->getGainFactor());
            const int transducerIndex = transducer->getIndex();

            for (std::size_t i = 0; i < points.size(); ++i)
            {
                const math::Vec3& p = points[i];
                const math::Vec3 q = math::TransformPoint(toTransducer, p);
                if (!directSound(*polar, q, gains.transducer, array, direct))
                    continue;
                if (array.beams == 0)
                {
                    result[i].emplace_back(q, p, std::move(direct), gains.array);
                    continue;
                }
                for (std::size_t b = 0; b < array.beams; ++b)
                {
                    BandSpectrum beam = b + 1 < array.beams ? direct : std::move(direct);
                    cluster.applyBeamFilter(beam, b, moduleIndex, transducerIndex);
                    if (beam.getLevel().getCount() == bandGains.getLevel().getCount())
                        beam.getLevel() *= bandGains.getLevel();
                    result[i].emplace_back(q, p, std::move(beam), gains.array);
                }
            }
        }
    }
    return result;
}

std::vector<Arrival> getArrivals(const LoudspeakerClusterImpl& cluster, const math::Vec3& point)
{
    auto all = computeArrivals(cluster, {point});
    std::vector<Arrival> copies;
    copies.reserve(all.front().size());
    for (const auto& arrival : all.front())
        copies.push_back(arrival); // a copy takes a serial of its own
    return copies;
}

} // namespace acoustics
} // namespace quanvel
