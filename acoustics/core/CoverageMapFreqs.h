#pragma once

#include "acoustics/core/OctaveBand.h"

#include <map>
#include <string>
#include <vector>

namespace quanvel::acoustics
{

// The bands of one band resolution: exact and nominal centres, display labels and
// band edges, all in the same rising band order and always of the same length.
class CoverageMapFreqs
{
public:
    CoverageMapFreqs() = default;
    // Lists of differing lengths are all dropped; resolution and name stay.
    CoverageMapFreqs(int resolution, std::string name, std::vector<double> exact, std::vector<double> nominal,
                     std::vector<std::string> labels, std::vector<OctaveBand> bands);
    CoverageMapFreqs(const CoverageMapFreqs&) = default;
    CoverageMapFreqs(CoverageMapFreqs&&) = default;
    CoverageMapFreqs& operator=(const CoverageMapFreqs&) = default;
    CoverageMapFreqs& operator=(CoverageMapFreqs&&) = default;
    virtual ~CoverageMapFreqs() = default;

    int getResolution() const { return resolution_; }
    const std::string& getName() const { return name_; }
    const std::vector<double>& getExact() const { return exact_; }
    const std::vector<double>& getNominal() const { return nominal_; }
    const std::vector<std::string>& getLabels() const { return labels_; }
    const std::vector<OctaveBand>& getBands() const { return bands_; }

private:
    int resolution_ = 0;
    std::string name_;
    std::vector<double> exact_;
    std::vector<double> nominal_;
    std::vector<std::string> labels_;
    std::vector<OctaveBand> bands_;
};

// The process-wide band sets by band resolution code (octave, third octave, vocal
// bands, all bands). Built on the first call, safe against concurrent first calls,
// never changed afterwards.
const std::map<int, CoverageMapFreqs>& getCoverageMapFreqs();

// Nominal or exact centres of a band set; empty for a code without a set.
std::vector<double> getBandCentres(int resolution, bool nominal);

// SPL map spacing in metres when a project stores no valid one.
constexpr double DefaultSplMapSpacing = 1.0;

} // namespace quanvel::acoustics
