/*
 * Turns snapshots of loudspeaker arrays into the arrivals each field point receives, written into
 * an ArrivalBlock. takeSnapshots copies each unmuted cluster's placement, environment, gains and
 * per-transducer beam filters into an ArraySnapshot, so later work reads no scene objects.
 * blockArrivals then goes array by array: it picks the points of a record range that see the
 * array, and arrayArrivals looks up each transducer's polar and adds travel delay, spreading,
 * absorption, beam filters and band gains before emit writes the levels, total delays and phase
 * terms band by band. The sameArrivals functions tell whether a new set of snapshots gives the
 * same arrivals, or the same arrivals with only the array gains changed, which lets a caller reuse
 * its sums.
 */
#include "acoustics/engine/BlockArrivals.h"

#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/core/BandSpectrum.h"
#include "acoustics/core/Environment.h"
#include "acoustics/core/UnitConversions.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/core/GroupDelayTerms.h"
#include "acoustics/engine/SurfaceSnapshot.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/Polar.h"
#include "acoustics/packages/Transducer.h"
#include "src/math/FloatCompare.h"
#include "src/math/Ray.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace quanvel::acoustics {

namespace {

using Bands = ArraySnapshot::Bands;

// Filter value under which takeSnapshots keeps every cluster; any other value keeps only the
// cluster whose id equals it.
constexpr std::uint64_t kEveryArray = ~std::uint64_t(0);
// Nearer than this the spreading loss stops growing (and at least this much
// air is counted for absorption).
constexpr double kMinDistance = 0.01;

// Returns 0 when the length is nearly zero, so sees can treat a point at the array's centre as
// visible instead of dividing by a vanishing length.
double distanceOf(const math::Vec3& d)
{
    const double squared = d.squaredLength();
    if (math::IsNearlyZero(squared))
        return 0.0;
    const double length = std::sqrt(squared);
    return math::IsNearlyZero(length) ? 0.0 : length;
}

// The filter counts as present only when the cluster gives one with a level for each of the
// BandCount bands; otherwise present stays false, which arrayArrivals and sameLevelFactors read as
// leaving level and delay unchanged.
ArraySnapshot::BeamFilter filterOf(const LoudspeakerClusterImpl& cluster, std::size_t beam, int module,
                                   int transducer)
{
    ArraySnapshot::BeamFilter filter;
    BandSpectrum spectrum;
    if (cluster.getBeamFilter(beam, module, transducer, spectrum) && spectrum.getLevel().getCount() == BandCount)
    {
        // Taken in the units of the arrivals, as the cascade would take it.
        if (spectrum.getLevelUnit() != LevelUnit::Amplitude || spectrum.getPhaseUnit() != PhaseUnit::Delay)
            spectrum.convert(LevelUnit::Amplitude, PhaseUnit::Delay);
        filter.present = true;
        std::copy_n(spectrum.getLevel().data(), BandCount, filter.level.begin());
        std::copy_n(spectrum.getPhase().data(), BandCount, filter.delay.begin());
    }
    return filter;
}

// Whether two beams' filters leave a level the same, bit for bit: a missing
// filter leaves it as it is, as a factor of exactly 1 in every band does.
bool sameLevelFactors(const ArraySnapshot::BeamFilter& a, const ArraySnapshot::BeamFilter& b)
{
    const auto factor = [](const ArraySnapshot::BeamFilter& f, std::size_t band) {
        return f.present ? f.level[band] : 1.0;
    };
    for (std::size_t band = 0; band < BandCount; ++band)
        if (factor(a, band) != factor(b, band))
            return false;
    return true;
}

// The first of the beams whose filter scales the level as the last one's does.
std::size_t firstWithSameLevel(const std::vector<ArraySnapshot::BeamFilter>& beams)
{
    // Called right after a push_back, so beams is never empty. If no earlier beam matches, the
    // result is last itself, which marks that beam as computing its own group-delay terms.
    // Example: level factors A, B, A for beams 0 to 2 give sameLevelAs 0, 1, 0.
    const std::size_t last = beams.size() - 1;
    for (std::size_t b = 0; b < last; ++b)
        if (sameLevelFactors(beams[b], beams[last]))
            return b;
    return last;
}

// Returns false for a muted cluster, which takeSnapshots then leaves out. The centre is the middle
// of the bounding box, offset by the cluster's position.
bool takeSnapshot(const LoudspeakerClusterImpl& cluster, ArraySnapshot& array)
{
    if (cluster.isMuted())
        return false;
    const math::BBox box = cluster.getBoundingBox();
    array.centre = (box.min + box.max) * 0.5 + cluster.getPosition();
    {
        auto& environment = getEnvironment();
        array.inverseSpeed = environment.getInverseSpeedOfSound();
        const ValueArray absorption = environment.getAirAbsorption(3);
        // Absorption is applied only when the environment gives one value per band; with any other
        // count, arrivals get no air absorption.
        array.absorb = absorption.getCount() == BandCount;
        if (array.absorb)
            std::copy_n(absorption.data(), BandCount, array.absorption.begin());
    }
    array.gain = cluster.getGainIn(LevelUnit::Amplitude);
    array.delay = cluster.getDelayIn(TimeUnit::Seconds);
    array.beams = cluster.getBeamSteerCount();
    const math::Matrix4T transform = cluster.getTransform();
    const BandSpectrum bandGains = cluster.getBandGains();
    array.bandGainsApply = bandGains.getLevel().getCount() == BandCount;
    if (array.bandGainsApply)
        std::copy_n(bandGains.getLevel().data(), BandCount, array.bandGains.begin());

    // Muted modules, transducers without a polar and transducers whose transform cannot be
    // inverted send no arrivals.
    for (const auto& module : cluster.getChildren<LoudspeakerImpl>())
    {
        if (module->isMuted())
            continue;
        const int moduleIndex = module->getIndex();
        const math::Matrix4T moduleTransform = module->getTransform();
        for (const auto& transducer : module->getDescendants<Transducer>())
        {
            auto polar = transducer->getPolar().lock();
            if (!polar)
                continue;
            ArraySnapshot::Transducer t;
            try
            {
                // Maps field points into the transducer's own frame by inverting cluster times
                // module times transducer transform; the polar lookup and the distance are taken
                // in that frame.
                t.toTransducer = math::Inverse(
                    math::Multiply(transform, math::Multiply(moduleTransform, transducer->getTransform())));
            }
            catch (const std::domain_error&)
            {
                continue; // a transducer that cannot be placed sends nothing
            }
            t.polar = std::move(polar);
            t.gain = transducer->getGainFactor();
            // Beams are pushed one at a time, so firstWithSameLevel compares each beam only with
            // those before it, and sameLevelAs never exceeds the beam's own index.
            for (std::size_t b = 0; b < array.beams; ++b)
            {
                t.beams.push_back(filterOf(cluster, b, moduleIndex, transducer->getIndex()));
                t.beams.back().sameLevelAs = firstWithSameLevel(t.beams);
            }
            array.transducers.push_back(std::move(t));
        }
    }
    // Arrivals per visible point: one per transducer per beam, or one per transducer when there
    // are no beams. Example: 12 transducers with 3 beams give 36; with 0 beams, 12.
    array.perPoint = array.transducers.size() * std::max<std::size_t>(array.beams, 1);
    return true;
}

// The fixed table every arrival reads, fetched once per thread.
struct Tables
{
    const double* weights; // phase weights, radians per ms

    Tables() : weights(getPhaseWeights(3).data()) {}
};

// Writes one arrival (levels and delays of its spectrum, and the group-delay
// terms of its levels) into the block: its total delay and its phase term,
// and its levels times the array's gain.
void emit(const Tables& tables, const Bands& level, double gain, const Bands& delay, const Bands& terms,
          ArrivalBlock& block, std::size_t point)
{
    // add gives the point's next column j. Each value goes to band b at b * stride + j, the
    // band-major layout that sumBandMajor reads.
    const std::size_t j = block.add(point);
    const std::size_t stride = block.capacity();
    double* l = block.level(point) + j;
    double* t = block.delay(point) + j;
    double* p = block.phase(point) + j;
    // The phase term is a running sum of weight times delay step, so that
    // equal delays in every band give exactly 0.
    double sum = 0.0;
    double previous = 0.0;
    for (std::size_t b = 0; b < BandCount; ++b)
    {
        // terms are in milliseconds, so 0.001 turns them into seconds before they are added to the
        // delay.
        const double total = delay[b] + 0.001 * terms[b];
        sum += b == 0 ? tables.weights[0] * total : tables.weights[b] * (total - previous);
        previous = total;
        l[b * stride] = level[b] * gain;
        t[b * stride] = total;
        // The weights are per millisecond while delays are in seconds, hence 1000. Example: totals
        // of 0.002 s in band 0 and 0.003 s in band 1 give 2 w0 in band 0 and 2 w0 + w1 in band 1.
        p[b * stride] = 1000.0 * sum;
    }
}

// The arrivals of one array at the points of the block that see it.
void arrayArrivals(const ArraySnapshot& array, const Tables& tables, const std::vector<math::Vec3>& points,
                   const std::vector<std::size_t>& slots, ArrivalBlock& block)
{
    Bands level, delay, terms, beamLevel, beamDelay;
    // Per beam, the group-delay terms of its arrival at the current point.
    thread_local std::vector<Bands> beamTerms;
    // beamTerms is thread_local and only resized, so its entries keep values from earlier calls
    // until a beam with sameLevelAs equal to its own index overwrites them for the current point.
    beamTerms.resize(array.beams);
    for (const auto& transducer : array.transducers)
    {
        const Polar& polar = *transducer.polar;
        // The array's gain scales the levels after their group delay is taken:
        // a gain moves no delay, not even by rounding, which could bring two
        // arrivals' interference to another step of its weight. A change of
        // gains then scales the arrivals and nothing else, as the reuse of a
        // sum's parts assumes. No such change touches the transducer's gain.
        const double k = array.gain * transducer.gain;
        // When the product is exactly 1, for example array gain 2 with transducer gain 0.5,
        // neither factor is applied, so the levels stay exactly as looked up.
        const bool scales = k != 1.0 && k != 0.0;
        const double transducerGain = scales ? transducer.gain : 1.0;
        const double arrayGain = scales ? array.gain : 1.0;
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            const math::Vec3 q = math::TransformPoint(transducer.toTransducer, points[i]);
            int levelUnit = LevelUnit::Amplitude;
            int phaseUnit = PhaseUnit::Delay;
            // A point the polar gives no value for gets no arrival from this transducer. Values in
            // other units are converted through a BandSpectrum, so the steps below always work in
            // amplitude and seconds.
            if (!polar.lookupInto(q, level.data(), delay.data(), levelUnit, phaseUnit))
                continue;
            if (levelUnit != LevelUnit::Amplitude || phaseUnit != PhaseUnit::Delay)
            {
                ValueArray l(BandCount), t(BandCount);
                std::copy_n(level.begin(), BandCount, l.data());
                std::copy_n(delay.begin(), BandCount, t.data());
                BandSpectrum s(std::move(l), std::move(t), levelUnit, phaseUnit);
                s.convert(LevelUnit::Amplitude, PhaseUnit::Delay);
                std::copy_n(s.getLevel().data(), BandCount, level.begin());
                std::copy_n(s.getPhase().data(), BandCount, delay.begin());
            }

            const double squared = q.squaredLength();
            const double r = math::IsNearlyZero(squared) ? 0.0 : std::sqrt(squared);
            const double travel = r * array.inverseSpeed;
            // Spreading and absorption use the distance clamped to kMinDistance, but travel time
            // uses the true distance. Example: r = 0.005 m multiplies the levels by 100 and counts
            // 0.01 m of air.
            const double d = std::max(r, kMinDistance);
            const double spreading = 1.0 / d;
            for (std::size_t b = 0; b < BandCount; ++b)
            {
                delay[b] += travel;
                level[b] *= spreading;
            }
            if (array.absorb)
                for (std::size_t b = 0; b < BandCount; ++b)
                    level[b] *= std::pow(10.0, array.absorption[b] * d / 20.0);
            if (transducerGain != 1.0)
                for (double& v : level)
                    v *= transducerGain;
            // Only a positive array delay is added; zero or a negative delay leaves the delays
            // unchanged.
            if (array.delay > 0.0)
                for (double& v : delay)
                    v += array.delay;

            const std::size_t slot = slots[i];
            // Without beams, each transducer gives one arrival, and neither filters nor the
            // array's band gains are applied.
            if (array.beams == 0)
            {
                groupDelayTerms(level.data(), LevelUnit::Amplitude, terms.data());
                emit(tables, level, arrayGain, delay, terms, block, slot);
                continue;
            }
            for (std::size_t beam = 0; beam < transducer.beams.size(); ++beam)
            {
                const auto& filter = transducer.beams[beam];
                beamLevel = level;
                beamDelay = delay;
                if (filter.present)
                    for (std::size_t b = 0; b < BandCount; ++b)
                    {
                        beamLevel[b] *= filter.level[b];
                        beamDelay[b] += filter.delay[b];
                    }
                if (array.bandGainsApply)
                    for (std::size_t b = 0; b < BandCount; ++b)
                        beamLevel[b] *= array.bandGains[b];
                // The costly part of an arrival; beams that leave the level
                // alike share it, bit for bit.
                if (filter.sameLevelAs == beam)
                    groupDelayTerms(beamLevel.data(), LevelUnit::Amplitude, beamTerms[beam].data());
                // beamTerms[filter.sameLevelAs] was filled earlier in this loop for the same
                // point, because sameLevelAs is at most beam.
                emit(tables, beamLevel, arrayGain, beamDelay, beamTerms[filter.sameLevelAs], block, slot);
            }
        }
    }
}

} // namespace

namespace {

bool sameMatrix(const math::Matrix4T& a, const math::Matrix4T& b)
{
    // Exact element-wise equality, so any rounding difference counts as a change.
    return a.elements() == b.elements();
}

bool sameFilter(const ArraySnapshot::BeamFilter& a, const ArraySnapshot::BeamFilter& b)
{
    return a.present == b.present && a.level == b.level && a.delay == b.delay && a.sameLevelAs == b.sameLevelAs;
}

bool sameTransducer(const ArraySnapshot::Transducer& a, const ArraySnapshot::Transducer& b)
{
    // Polars are compared as pointers, so an equal but separately loaded polar counts as a
    // different one.
    return sameMatrix(a.toTransducer, b.toTransducer) && a.polar == b.polar && a.gain == b.gain
        && std::equal(a.beams.begin(), a.beams.end(), b.beams.begin(), b.beams.end(), sameFilter);
}

// Whether a point sees the array: nothing blocks the line to its centre.
bool sees(const ArraySnapshot& array, const SurfaceSnapshot& surfaces, const math::Vec3& point)
{
    const math::Vec3 d = array.centre - point;
    const double distance = distanceOf(d);
    // Visible when the point is at the centre, or when no surface crosses the ray from the point
    // toward the centre within that distance.
    return distance == 0.0 || !surfaces.intersects(math::Ray(point, d / distance), distance);
}

} // namespace

// Every field that arrayArrivals and emit read is compared with ==, so equal results mean the
// arrivals would come out the same.
bool sameArrivals(const ArraySnapshot& a, const ArraySnapshot& b)
{
    return a.centre.x == b.centre.x && a.centre.y == b.centre.y && a.centre.z == b.centre.z
        && a.inverseSpeed == b.inverseSpeed && a.absorb == b.absorb && a.absorption == b.absorption
        && a.gain == b.gain && a.delay == b.delay && a.beams == b.beams && a.bandGainsApply == b.bandGainsApply
        && a.bandGains == b.bandGains && a.perPoint == b.perPoint
        && std::equal(a.transducers.begin(), a.transducers.end(), b.transducers.begin(), b.transducers.end(),
                      sameTransducer);
}

bool sameArrivals(const std::vector<ArraySnapshot>& a, const std::vector<ArraySnapshot>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ArraySnapshot& x, const ArraySnapshot& y) { return sameArrivals(x, y); });
}

// On true, ratios[i] is array i's new gain over its old one, e.g. 0.5 to 1.0 gives 2. It returns
// false when the counts differ, when a gain is non-finite or zero, or when a transducer gain or
// its product with the array gain is zero. The comparison is done on a copy of b[i] that takes
// a[i]'s gain, so the gain is the only field allowed to differ. ratios may hold some entries after
// a false return.
bool sameArrivalsButGains(const std::vector<ArraySnapshot>& a, const std::vector<ArraySnapshot>& b,
                          std::vector<double>& ratios)
{
    ratios.clear();
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const auto scales = [](const ArraySnapshot& array) {
            return std::isfinite(array.gain) && array.gain != 0.0
                && std::all_of(array.transducers.begin(), array.transducers.end(),
                               [&array](const ArraySnapshot::Transducer& t) {
                                   return t.gain != 0.0 && array.gain * t.gain != 0.0;
                               });
        };
        if (!scales(a[i]) || !scales(b[i]))
            return false;
        ArraySnapshot regained = b[i];
        regained.gain = a[i].gain;
        if (!sameArrivals(a[i], regained))
            return false;
        ratios.push_back(b[i].gain / a[i].gain);
    }
    return true;
}

void lineOfSight(const std::vector<ArraySnapshot>& arrays, const SurfaceSnapshot& surfaces,
                 const std::vector<FieldPoint>& records, std::vector<std::uint8_t>& seen)
{
    // seen is row-major, point by array: entry i * arrays.size() + a.
    seen.assign(records.size() * arrays.size(), 0);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const math::Vec3 point(records[i].x, records[i].y, records[i].z);
        for (std::size_t a = 0; a < arrays.size(); ++a)
            seen[i * arrays.size() + a] = sees(arrays[a], surfaces, point) ? 1 : 0;
    }
}

std::vector<ArraySnapshot> takeSnapshots(const Clusters::List& clusters, std::uint64_t filter)
{
    std::vector<ArraySnapshot> arrays;
    for (const auto& entry : clusters)
    {
        // Entries that are not LoudspeakerClusterImpl are skipped.
        const auto cluster = std::dynamic_pointer_cast<LoudspeakerClusterImpl>(entry);
        if (!cluster || (filter != kEveryArray && filter != cluster->getId()))
            continue;
        ArraySnapshot array;
        if (takeSnapshot(*cluster, array))
            arrays.push_back(std::move(array));
    }
    return arrays;
}

namespace {

// Ends an array's group of arrivals in the block however its turn ends.
class GroupEnd
{
public:
    GroupEnd(ArrivalBlock& block, std::size_t group) : block_(block), group_(group) {}
    // Runs on every way out of an array's turn, including an exception from arrayArrivals, so each
    // group is closed in the block.
    ~GroupEnd() { block_.endGroup(group_); }
    GroupEnd(const GroupEnd&) = delete;
    GroupEnd& operator=(const GroupEnd&) = delete;

private:
    ArrivalBlock& block_;
    const std::size_t group_;
};

} // namespace

namespace {

// The body of both computeBlockArrivals: surfaces null where every point
// sees every array.
std::uint64_t blockArrivals(const std::vector<ArraySnapshot>& arrays, const SurfaceSnapshot* surfaces,
                            const std::vector<FieldPoint>& records, std::size_t first, std::size_t end,
                            ArrivalBlock& block, std::uint8_t* seen)
{
    static thread_local const Tables tables;
    thread_local std::vector<math::Vec3> positions;
    thread_local std::vector<std::size_t> slots;
    // The range is clamped to the records, so first past end gives an empty block rather than an
    // error.
    end = std::min(end, records.size());
    first = std::min(first, end);
    block.reset(end - first, arrays.size());
    for (std::size_t a = 0; a < arrays.size(); ++a)
    {
        const ArraySnapshot& array = arrays[a];
        const GroupEnd groupEnd(block, a);
        positions.clear();
        slots.clear();
        for (std::size_t i = first; i < end; ++i)
        {
            const math::Vec3 point(records[i].x, records[i].y, records[i].z);
            // With null surfaces every point sees every array. seen is indexed by the absolute
            // record index, so it must hold records.size() * arrays.size() entries, not only the
            // range's.
            const bool visible = !surfaces || sees(array, *surfaces, point);
            if (seen)
                seen[i * arrays.size() + a] = visible ? 1 : 0;
            if (!visible)
                continue;
            positions.push_back(point);
            // Slots are block-relative. Example: first = 100 and record 130 give slot 30.
            slots.push_back(i - first);
        }
        if (positions.empty())
            continue;
        // Reserves the most arrivals this array can add to any one point before arrayArrivals adds
        // them.
        block.reserve(array.perPoint);
        arrayArrivals(array, tables, positions, slots, block);
    }
    // The result is the largest arrival count at any point of the block.
    std::uint64_t most = 0;
    for (std::size_t p = 0; p < block.points(); ++p)
        most = std::max<std::uint64_t>(most, block.count(p));
    return most;
}

} // namespace

// Visibility is tested against surfaces, and seen is filled when it is not null.
std::uint64_t computeBlockArrivals(const std::vector<ArraySnapshot>& arrays, const SurfaceSnapshot& surfaces,
                                   const std::vector<FieldPoint>& records, std::size_t first, std::size_t end,
                                   ArrivalBlock& block, std::uint8_t* seen)
{
    return blockArrivals(arrays, &surfaces, records, first, end, block, seen);
}

// Every point sees every array, and no visibility is recorded.
std::uint64_t computeBlockArrivals(const std::vector<ArraySnapshot>& arrays, const std::vector<FieldPoint>& records,
                                   std::size_t first, std::size_t end, ArrivalBlock& block)
{
    return blockArrivals(arrays, nullptr, records, first, end, block, nullptr);
}

} // namespace quanvel::acoustics
