/*
 * Builds the configuration document for one array and cleans its name for use in a file name or a
 * quoted field. MakeEaseDocument first takes the peak sample power over the module filters with
 * EasePeakPower and turns it into one scale factor. It then fills the fixed configuration fields
 * and adds one element per module. Each element has exactly one input, whose override list carries
 * one override filter per transducer record, each holding a single FIR filter with the scaled
 * samples. Filling in the records' depths here sets the indentation each record uses when it
 * writes itself.
 */
#include "src/Export/EaseDocument.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace quanvel {

namespace {

// Fixed content of every exported file.
const char* const kModel = "Pyxo10 Powered Beam-steering Array Loudspeaker";
const char* const kModelVersion = "Pyxo10_v1.0";
const char* const kMaker = "Velkor Dizidididavu";
const char* const kBoxType = "Single Pyxo10 v01";
const char* const kInputConfig = "InputConfigDefault";
const char* const kInternalFilter = "keyFilterDef";
const char* const kOverrideSetting = "*Pyxo10 Array";
const char* const kConfigurationNames[] = {"Single Pyxo10", "Double Pyxo10", "Triple Pyxo10"};

// The number of usable samples is the shortest of the three lists, so a record with 100
// frequencies, 98 real and 99 imaginary parts yields 98. The peak search and the written filters
// both use it, so the scale always covers exactly the samples that are written.
std::size_t sampleCount(const acoustics::TransducerFilter& filter)
{
    return std::min({filter.frequencies.size(), filter.realParts.size(), filter.imagParts.size()});
}

// j counts from 1, so the first record is named "Top" and the twelfth "Bottom". Every other index
// is written as its number, so a list with fewer than twelve records has no "Bottom".
std::string inputName(std::size_t j)
{
    if (j == 1)
        return "Top";
    if (j == 12)
        return "Bottom";
    return std::to_string(j);
}

// A pass-through channel with zero gain and delay at two decimals and no filters; callers append
// their filters afterwards.
XglcChannel neutralChannel()
{
    XglcChannel channel;
    channel.bypass = false;
    channel.gain = floatN(0.0f, 2);
    channel.delay = floatN(0.0f, 2);
    channel.invertPolarity = false;
    return channel;
}

// Every filter takes the array's name and an empty second name. Real and imaginary parts are both
// multiplied by scale, so each sample's power changes by scale squared. Frequencies are written
// with three decimals and the parts with nine.
XglcFilter firFilter(const std::string& name, const acoustics::TransducerFilter& record, double scale)
{
    XglcFilter filter;
    filter.depth = 8;
    filter.name = name;
    filter.secondName.clear();
    filter.kind = std::string(XglcKey::FirFilter);
    filter.bypass = false;
    // The engine's records carry the filter's gain and delay in their first
    // two numeric fields.
    filter.gain = floatN(static_cast<float>(record.value1), 2);
    filter.delay = floatN(static_cast<float>(record.value2), 2);
    filter.timeSamples = floatN(1024.0f, 0);
    filter.sampleRate = floatN(48000.0f, 2);
    const std::size_t k = sampleCount(record);
    filter.samples.reserve(k);
    for (std::size_t q = 0; q < k; ++q) {
        XglcSample sample;
        sample.frequency = floatN(static_cast<float>(record.frequencies[q]), 3);
        sample.real = floatN(static_cast<float>(record.realParts[q] * scale), 9);
        sample.imaginary = floatN(static_cast<float>(record.imagParts[q] * scale), 9);
        filter.samples.push_back(sample);
    }
    return filter;
}

// A null records pointer gives an element whose override list is empty and whose count line reads
// zero. The external filter with its neutral channel is written in either case.
XglcElement makeElement(const std::string& arrayName, const std::vector<acoustics::TransducerFilter>* records,
                        double scale)
{
    XglcElement element;
    element.depth = 2;
    element.boxType = stringVal(kBoxType);
    element.gain = floatN(0.0f, 2);
    element.inputConfig = stringVal(kInputConfig);
    element.inputs.depth = 4;

    XglcInput input;
    input.depth = 5;
    input.overrides.depth = 6;
    input.overrides.internalFilter = kInternalFilter;
    input.overrides.overrideSetting = kOverrideSetting;
    if (records) {
        std::size_t j = 0;
        for (const auto& record : *records) {
            // Incremented before use, so input names start at 1 and not at 0.
            ++j;
            XglcOverrideFilter overrideFilter;
            overrideFilter.depth = 6;
            overrideFilter.name = inputName(j);
            overrideFilter.channel = neutralChannel();
            overrideFilter.channel.filters.push_back(firFilter(arrayName, record, scale));
            input.overrides.filters.push_back(std::move(overrideFilter));
        }
    }
    input.external.depth = 6;
    input.external.channel = neutralChannel();
    element.inputs.items.push_back(std::move(input));
    return element;
}

} // namespace

// A moduleCount of zero or less yields 0. Otherwise only the first min(filters.size(),
// moduleCount) lists are searched, so a count of 5 with 3 lists reads 3 lists. The result is also
// 0 when those lists hold no samples.
double EasePeakPower(const EaseModuleFilters& filters, int moduleCount)
{
    double peak = 0.0;
    const std::size_t lists = moduleCount <= 0 ? 0 : std::min(filters.size(), static_cast<std::size_t>(moduleCount));
    for (std::size_t i = 0; i < lists; ++i) {
        for (const auto& record : filters[i]) {
            const std::size_t k = sampleCount(record);
            for (std::size_t q = 0; q < k; ++q)
                peak = std::max(peak, record.realParts[q] * record.realParts[q]
                                          + record.imagParts[q] * record.imagParts[q]);
        }
    }
    return peak;
}

XglcDocument MakeEaseDocument(const std::string& arrayName, int numModules, const EaseModuleFilters& filters,
                              const std::vector<bool>& hasModule)
{
    // The clamp keeps m - 1 within the three configuration names and caps the document at three
    // elements.
    const int m = std::clamp(numModules, 1, 3);
    const double peak = EasePeakPower(filters, numModules);
    // An array without any response has nothing to normalise to: its samples
    // are written as zeros rather than as infinities.
    const double scale = peak > 0.0 ? 1.0 / std::sqrt(peak) : 0.0;

    XglcDocument doc;
    XglcConfiguration& config = doc.configuration;
    config.depth = 1;
    config.usedSystem.model = stringVal(kModel);
    config.usedSystem.version = stringVal(kModelVersion);
    config.usedSystem.kind = stringVal(std::string(XglcKey::CL));
    config.usedSystem.value = floatN(1.0f, 2);
    config.usedSystem.maker = stringVal(kMaker);
    config.angle = floatN(0.0f, 2);
    config.name = stringVal(kConfigurationNames[m - 1]);
    for (int i = 0; i < m; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // A module that is unflagged, or has no filter list, still gets its element, so the
        // element count always equals m.
        const bool withFilters = index < hasModule.size() && hasModule[index] && index < filters.size();
        config.elements.push_back(makeElement(arrayName, withFilters ? &filters[index] : nullptr, scale));
    }
    return doc;
}

std::string EaseFileNamePart(const std::string& arrayName)
{
    std::string part = arrayName;
    for (char& c : part) {
        // The unsigned cast keeps bytes above 0x7f from reading as negative and matching the
        // control-character test.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    return part;
}

// A double quote becomes a single quote and each control byte or DEL becomes a space, with the
// length unchanged. For example Main"L followed by a newline gives Main'L followed by a space.
std::string EaseQuotedName(const std::string& arrayName)
{
    std::string name = arrayName;
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"')
            c = '\'';
        else if (u < 0x20 || u == 0x7f)
            c = ' ';
    }
    return name;
}

} // namespace quanvel
