/*
 * Builds the process-wide table of band sets. It holds two fractional-octave sets with exact and
 * nominal centres, labels and geometric edges, and two single-band sets that each span a fixed
 * range. The table is made once on first use and only read afterwards. getBandCentres copies the
 * centres out of it.
 */
#include "acoustics/core/CoverageMapFreqs.h"

#include "acoustics/core/BandResolution.h"
#include "acoustics/core/FractionalOctave.h"
#include "acoustics/core/FrequencyText.h"

#include <cmath>
#include <utility>

namespace quanvel::acoustics
{

CoverageMapFreqs::CoverageMapFreqs(int resolution, std::string name, std::vector<double> exact,
                                   std::vector<double> nominal, std::vector<std::string> labels,
                                   std::vector<OctaveBand> bands)
    : resolution_(resolution), name_(std::move(name))
{
    const std::size_t n = exact.size();
    // All four lists must have one entry per band. Otherwise they all stay empty, so every list
    // still has the same length.
    if (nominal.size() != n || labels.size() != n || bands.size() != n)
        return;
    exact_ = std::move(exact);
    nominal_ = std::move(nominal);
    labels_ = std::move(labels);
    bands_ = std::move(bands);
}

namespace
{
constexpr double LowestFrequency = 31.5;
constexpr double HighestFrequency = 16000.0;

CoverageMapFreqs makeFractionalOctaveSet(int n)
{
    std::vector<double> exact = fractionalOctaveCentres(n, LowestFrequency, HighestFrequency, false);
    std::vector<double> nominal = fractionalOctaveCentres(n, LowestFrequency, HighestFrequency, true);
    std::vector<std::string> labels = formatFrequencyLabels(nominal, true, false);

    // The edges sit at the exact centre divided and multiplied by OctaveRatio^(1/(2n)). Each band
    // therefore spans a ratio of OctaveRatio^(1/n) from its lower to its upper edge.
    const double halfBand = std::pow(OctaveRatio, 1.0 / (2.0 * n));
    std::vector<OctaveBand> bands;
    bands.reserve(exact.size());
    for (std::size_t i = 0; i < exact.size(); ++i)
        bands.emplace_back(exact[i] / halfBand, exact[i], exact[i] * halfBand, nominal[i]);

    return CoverageMapFreqs(n, bandResolutionName(n), std::move(exact), std::move(nominal), std::move(labels),
                            std::move(bands));
}

// A set of one band spanning [lower, upper], centred at the arithmetic middle.
CoverageMapFreqs makeRangeSet(int code, double lower, double upper)
{
    // This is the arithmetic middle, not the geometric one: 1000 to 4000 Hz gives 2500 Hz, and
    // 31.5 to 16000 Hz gives 8015.75 Hz.
    const double centre = (lower + upper) / 2.0;
    return CoverageMapFreqs(code, bandResolutionName(code), {centre}, {centre},
                            formatFrequencyLabels({lower, upper}, true, true), {OctaveBand(lower, centre, upper, centre)});
}

std::map<int, CoverageMapFreqs> buildTable()
{
    std::map<int, CoverageMapFreqs> table;
    // emplace keeps the first entry for a code, so the four codes must be distinct for all four
    // sets to appear.
    table.emplace(BandResolution::Octave, makeFractionalOctaveSet(BandResolution::Octave));
    table.emplace(BandResolution::ThirdOctave, makeFractionalOctaveSet(BandResolution::ThirdOctave));
    table.emplace(BandResolution::VocalBands, makeRangeSet(BandResolution::VocalBands, 1000.0, 4000.0));
    table.emplace(BandResolution::AllBands, makeRangeSet(BandResolution::AllBands, LowestFrequency, HighestFrequency));
    return table;
}
} // namespace

const std::map<int, CoverageMapFreqs>& getCoverageMapFreqs()
{
    static const std::map<int, CoverageMapFreqs> table = buildTable();
    return table;
}

std::vector<double> getBandCentres(int resolution, bool nominal)
{
    const auto& table = getCoverageMapFreqs();
    const auto it = table.find(resolution);
    if (it == table.end())
        return {};
    // Returns a copy, so callers may change it without touching the shared table.
    return nominal ? it->second.getNominal() : it->second.getExact();
}

} // namespace quanvel::acoustics
