/*
 * Helpers behind the engine tests: a listener that records and waits, a surface with a fixed
 * answer, field-point grids, arrays of the standard module, and a reference calculation that sums
 * a scene straight from its arrivals. RecordingListener's waits share one deadline constant, so
 * every wait gives up after the same limit. fromScratch and the engine's results both pass through
 * levels, so the tests compare values read out in the same way.
 */
#include "acoustics/tests/EngineTestSupport.h"

#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/Surfaces.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/tests/SetArrivals.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace quanvel::acoustics::testing {

namespace {
// The header promises waits within a minute; this is that limit.
constexpr auto kGenerousWait = std::chrono::seconds(60);
}

std::size_t RecordingListener::count(Kind kind) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [kind](const Call& c) { return c.kind == kind; }));
}

bool RecordingListener::waitFor(Kind kind, std::size_t times) const
{
    std::unique_lock<std::mutex> guard(lock_);
    // The count is taken under the lock and checked again after each notify from record, so a call
    // recorded before the wait starts still counts. With times 0 the wait returns true at once.
    return changed_.wait_for(guard, kGenerousWait, [&] {
        return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(),
                                                      [kind](const Call& c) { return c.kind == kind; }))
            >= times;
    });
}

bool RecordingListener::waitUntil(const std::function<bool()>& holds) const
{
    // The deadline is fixed once, so the whole wait is limited to one minute, not each round of
    // the loop.
    const auto until = std::chrono::steady_clock::now() + kGenerousWait;
    for (;;)
    {
        std::size_t recorded = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            recorded = calls_.size();
        }
        // A call recorded while holds() runs is not missed: the wait below
        // then ends at once.
        if (holds())
            return true;
        std::unique_lock<std::mutex> guard(lock_);
        // The wait ends as soon as any call has been recorded since the count above; false means
        // the deadline passed while holds() still answered false.
        if (!changed_.wait_until(guard, until, [&] { return calls_.size() != recorded; }))
            return false;
    }
}

std::string RecordingListener::describe() const
{
    std::string text;
    // calls() returns a copy, so the lock is not held while the text is built.
    for (const auto& call : calls())
    {
        if (!text.empty())
            text += ' ';
        switch (call.kind)
        {
        case Kind::Started: text += 'S'; break;
        case Kind::Finished: text += 'F'; break;
        case Kind::Cancelled: text += 'C'; break;
        // A ready call carries its set id, so a ready call for set 5 reads "R5".
        case Kind::Ready: text += 'R' + std::to_string(call.id); break;
        }
    }
    return text;
}

FixedSurface::FixedSurface(double hitDistance, bool fails) : hitDistance_(hitDistance), fails_(fails) {}

bool FixedSurface::intersects(const math::Ray&, double maxDistance) const
{
    if (fails_)
        throw std::domain_error("Inverting a singular matrix");
    // A hit only counts when it lies strictly before the end of the ray; a hit distance of 0.3
    // blocks any ray longer than 0.3, and a hit distance equal to maxDistance does not block.
    return hitDistance_ < maxDistance;
}

std::shared_ptr<FieldPoints> grid(double x0, double y0, double z, int nx, int ny, double step,
                                  std::uint64_t firstId)
{
    auto points = std::make_shared<FieldPoints>();
    // Identifiers run along j first: with ny 8 and firstId 100, point i 1, j 0 gets 108. A
    // non-positive nx or ny gives an empty set.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            points->addPoint({x0 + i * step, y0 + j * step, z, firstId++});
    return points;
}

std::shared_ptr<LoudspeakerCluster> standardArray(int modules, int beams, double x, double y, double z)
{
    static std::once_flag loaded;
    // Loading the standard folder only once serves every test in the process that asks for an
    // array.
    std::call_once(loaded, [] { LoudspeakerRegistry::getInstance().loadFolder(QUANVEL_LPK_STANDARD_DIR); });
    auto& registry = LoudspeakerRegistry::getInstance();
    auto cluster = createLoudspeakerCluster();
    for (int m = 0; m < modules; ++m)
        if (!cluster->connectComponent(registry.createLoudspeaker("Pyxo10")))
            return {};
    for (int b = 0; b < beams; ++b)
        if (!cluster->addBeamSteer(BeamSteerFactory::instance().createBeamSteer(1)))
            return {};
    cluster->setOrientation(Orientation(0.0, 0.0, 1.5707963267948966));
    cluster->setPosition(math::Vec3(x, y, z));
    return cluster;
}

std::vector<double> levels(const std::shared_ptr<FieldPointsData>& result)
{
    std::vector<double> out;
    if (!result || !result->getDataSet())
        return out;
    std::vector<ValueEntry> values;
    result->getDataSet()->getValues(values, -1, 1000.0);
    for (const auto& v : values)
        out.push_back(v.value);
    return out;
}

bool sameLevels(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::abs(a[i] - b[i]) <= 1e-9 * std::max(std::abs(a[i]), std::abs(b[i]))))
            return false;
    return true;
}

std::vector<double> fromScratch(const std::vector<std::shared_ptr<LoudspeakerCluster>>& arrays,
                                const std::vector<std::shared_ptr<ISurface>>& blockers, const FieldPoints& points)
{
    Surfaces surfaces;
    for (const auto& s : blockers)
        surfaces.add(s);
    ArrivalsList list(points.size());
    // This flag stays false, so neither computing the arrivals nor summing them is ever cut short.
    const std::atomic<bool> notCancelled{false};
    computeSetArrivals(arrays, surfaces, points, list, 0, list.size(), notCancelled);
    auto result = std::make_shared<FieldPointsData>();
    result->copyPoints(points);
    auto data = std::make_shared<DataSetImpl>();
    data->sumChunk(list, 0, list.size(), notCancelled, 1);
    result->setDataSet(data);
    return levels(result);
}

} // namespace quanvel::acoustics::testing
