// The array's per-beam filters, band gains and transducer filters.
#include "acoustics/beams/BeamSteerImpl.h"
#include "acoustics/beams/FirDesign.h"
#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/core/Arrival.h"
#include "acoustics/core/CepstralBasis.h"
#include "acoustics/core/UnitConversions.h"
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/Transformer.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace quanvel::acoustics {

namespace {
using Lock = std::lock_guard<std::recursive_timed_mutex>;
} // namespace

// Takes a snapshot of each beam's gain, EQ band gains and steering taps, one entry per beam in
// list order. It holds the cluster lock only while copying the list, so the beam getters run
// outside it. A beam that is not a BeamSteerImpl still gets an entry with present left false, so
// that indices keep matching m_beams.
std::vector<LoudspeakerClusterImpl::BeamData> LoudspeakerClusterImpl::readBeams() const
{
    std::vector<BeamData> result;
    for (const auto& beam : beamList()) {
        BeamData data;
        if (const auto impl = std::dynamic_pointer_cast<BeamSteerImpl>(beam)) {
            data.present = true;
            data.gainDb = impl->getGain();
            // The EQ counts only with a nonzero gain and a positive frequency, the same test that
            // eqMagnitudes applies in the FIR design; otherwise the band gains are not read.
            data.withEq = impl->getEqGain() != 0.0 && impl->getEqFrequency() > 0.0;
            if (data.withEq)
                data.bandEqGains = impl->getBandEqGains();
            data.taps = impl->getSteeringTaps();
        }
        result.push_back(std::move(data));
    }
    return result;
}

// For each beam, builds a map from module index to transducer index to a filter spectrum. Each
// filter has amplitude beam gain times tap gain, a phase shifted by the tap's total delay, and the
// EQ band gains when they apply. The band gains are reset to 1 here, and propChanged refills them
// afterwards.
void LoudspeakerClusterImpl::rebuildBeamFilters(const std::vector<BeamData>& beams)
{
    Lock lock(m_clusterLock);
    m_beamFilters.clear();
    fillBandGains(1.0);
    // The list may have changed since the beams were read: the next change
    // from a beam rebuilds the filters again.
    if (m_beams.empty() || beams.size() != m_beams.size())
        return;
    m_beamFilters.resize(m_beams.size());

    for (std::size_t b = 0; b < beams.size(); ++b) {
        const BeamData& beam = beams[b];
        if (!beam.present)
            continue;
        // The beam's gain as an amplitude factor, which each tap's own gain then scales.
        const double beamGain = convertLevel(LevelUnit::Db, beam.gainDb, LevelUnit::Amplitude, 1.0);
        for (const SteeringTap& tap : beam.taps) {
            BandSpectrum filter(LevelUnit::Amplitude, beamGain * tap.gain);
            filter.getPhase() += tap.totalDelay;
            // The EQ is applied only when the band counts match. A table of another size leaves
            // the filter flat instead of being multiplied element-wise across mismatched lengths.
            if (beam.withEq && beam.bandEqGains.getCount() == filter.getLevel().getCount())
                filter.getLevel() *= beam.bandEqGains;
            // A later tap with the same module and transducer replaces an earlier one.
            m_beamFilters[b][tap.moduleIndex].insert_or_assign(tap.transducerIndex, std::move(filter));
        }
    }
}

// Cascades the stored filter into the spectrum. The spectrum is left unchanged when the beam index
// is out of range or the module or transducer has no filter.
void LoudspeakerClusterImpl::applyBeamFilter(BandSpectrum& spectrum, std::uint64_t beam,
                                             std::int64_t moduleIndex,
                                             std::int64_t transducerIndex) const
{
    Lock lock(m_clusterLock);
    if (beam >= m_beamFilters.size())
        return;
    const FilterMap& map = m_beamFilters[static_cast<std::size_t>(beam)];
    const auto module = map.find(moduleIndex);
    if (module == map.end())
        return;
    const auto filter = module->second.find(transducerIndex);
    if (filter == module->second.end())
        return;
    CepstralBasis::math(spectrum, CepstralBasis::Cascade, filter->second);
}

// Copies the stored filter out. On false, `filter` is left untouched.
bool LoudspeakerClusterImpl::getBeamFilter(std::uint64_t beam, std::int64_t moduleIndex,
                                           std::int64_t transducerIndex, BandSpectrum& filter) const
{
    Lock lock(m_clusterLock);
    if (beam >= m_beamFilters.size())
        return false;
    const FilterMap& map = m_beamFilters[static_cast<std::size_t>(beam)];
    const auto module = map.find(moduleIndex);
    if (module == map.end())
        return false;
    const auto found = module->second.find(transducerIndex);
    if (found == module->second.end())
        return false;
    filter = found->second;
    return true;
}

// Finds the amplitude factor that keeps the beams' summed filters within the gain headroom. n
// beams add at most 20 log10(n) dB, so two beams with 7 dB of headroom against a limit of about
// 6.02 dB give 1 without summing anything. Otherwise the function takes the largest cross-power
// level over every transducer and band. For example, a peak power of 4 is about 6.02 dB; with 3 dB
// of headroom the factor is 10^(-3.02/20), about 0.707.
double LoudspeakerClusterImpl::computeBandGainFactor() const
{
    Lock lock(m_clusterLock);
    if (m_beams.empty())
        return 1.0;
    const double n = static_cast<double>(m_beams.size());
    const double limit = 20.0 * std::log10(n);
    const double headroom = std::max(getGainHeadroom(), 0.0);
    if (m_beams.size() <= 1 || headroom >= limit)
        return 1.0;

    // Every transducer's filters of all beams, summed as the beams would add.
    // The filter maps hold exactly the transducers of the beams' taps.
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<Arrival>> pairs;
    // The first pass collects every (module, transducer) key used by any beam; operator[] creates
    // each key's empty arrival list.
    for (const FilterMap& map : m_beamFilters)
        for (const auto& [module, filters] : map)
            for (const auto& entry : filters)
                pairs[{module, entry.first}];
    // The second pass adds one arrival per beam that has a filter for the key, so a transducer
    // used by a single beam sums only that beam.
    for (auto& [key, arrivals] : pairs) {
        for (const FilterMap& map : m_beamFilters) {
            const auto module = map.find(key.first);
            if (module == map.end())
                continue;
            const auto filter = module->second.find(key.second);
            if (filter != module->second.end())
                arrivals.emplace_back(math::Vec3{}, math::Vec3{}, filter->second);
        }
    }

    const ArrivalsSumCrossPower summer;
    double peak = std::numeric_limits<double>::lowest();
    for (const auto& [key, arrivals] : pairs) {
        const BandSpectrum power = summer.sum(arrivals);
        const ValueArray& level = power.getLevel();
        const double largest =
            level.isEmpty() ? 0.0 : *std::max_element(level.begin(), level.end());
        peak = std::max(peak, largest);
    }
    // A peak of zero or less counts as 0 dB, so the logarithm is never taken of it.
    const double peakDb = peak > 0.0 ? 10.0 * std::log10(peak) : 0.0;
    if (peakDb > headroom)
        return 1.0 / std::pow(10.0, (peakDb - headroom) / 20.0);
    return 1.0;
}

// Each module gets one default filter per transformer child. The beams are copied under the lock
// and designed outside it. Only the first beam is used, plus the second when there are exactly
// two; the two are added bin by bin as complex values. The designed filters are then handed out in
// order across modules.
std::vector<std::vector<TransducerFilter>> LoudspeakerClusterImpl::getTransducerFilters() const
{
    std::vector<std::vector<TransducerFilter>> result;
    const auto modules = getChildren<Loudspeaker>();
    std::size_t channels = 0;
    for (const auto& module : modules) {
        // A null module gets an empty filter list but still takes its slot, so module positions
        // stay aligned.
        const std::size_t n = module ? module->getChildren<Transformer>().size() : 0;
        result.emplace_back(n);
        channels += n;
    }

    std::vector<std::shared_ptr<BeamSteer>> beams;
    {
        Lock lock(m_clusterLock);
        beams = m_beams;
    }
    // With no beams, or a null first beam, every channel keeps its default filter.
    if (beams.empty() || !beams[0])
        return result;

    const auto design = [](const BeamSteer& beam) {
        const auto taps = beam.getSteeringTaps();
        // Taps beyond the beam's transducer count are left out of the design.
        const std::size_t z = std::min<std::size_t>(beam.getTransducerCount(), taps.size());
        std::vector<double> delays, gains;
        for (std::size_t i = 0; i < z; ++i) {
            delays.push_back(taps[i].totalDelay);
            gains.push_back(taps[i].gain);
        }
        return designTransducerFilters(beam.getGain(), delays, gains, beam.getEqFrequency(),
                                       beam.getEqShape(), beam.getEqGain());
    };

    std::vector<TransducerFilter> designed = design(*beams[0]);
    if (beams.size() == 2 && beams[1]) {
        const std::vector<TransducerFilter> second = design(*beams[1]);
        // The second beam is added only when both designs have the same count; otherwise the first
        // beam's filters are used alone.
        if (!designed.empty() && second.size() == designed.size()) {
            for (std::size_t i = 0; i < designed.size(); ++i) {
                auto& re = designed[i].realParts;
                auto& im = designed[i].imagParts;
                for (std::size_t k = 0; k < re.size() && k < second[i].realParts.size(); ++k)
                    re[k] += second[i].realParts[k];
                for (std::size_t k = 0; k < im.size() && k < second[i].imagParts.size(); ++k)
                    im[k] += second[i].imagParts[k];
            }
        }
    }

    // A count mismatch is only logged. Filling still goes as far as both sides reach.
    if (designed.size() != channels)
        juce::Logger::writeToLog(
            "Transducer filters: " + juce::String(designed.size()) + " designed filters for "
            + juce::String(channels) + " transformer channels; "
            + (designed.size() < channels
                   ? juce::String(channels - designed.size()) + " channels are left unfiltered"
                   : juce::String(designed.size() - channels) + " filters are left unused"));

    // One designed filter per channel, in tap order, as far as both go.
    std::size_t flat = 0;
    for (auto& moduleFilters : result) {
        for (TransducerFilter& out : moduleFilters) {
            // Returning here leaves the remaining channels with their default filters.
            if (flat >= designed.size())
                return result;
            out.frequencies = designed[flat].frequencies;
            out.realParts = designed[flat].realParts;
            out.imagParts = designed[flat].imagParts;
            ++flat;
        }
    }
    return result;
}

} // namespace quanvel::acoustics
