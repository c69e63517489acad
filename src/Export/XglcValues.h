#pragma once

// Values and keyword lines of the EASE GLL configuration text (".xglc").

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quanvel {

// One value of a keyword line; every value knows its own text.
class stringable
{
public:
    virtual ~stringable() = default;
    virtual std::string toString() const = 0;
};

// A number in fixed-point notation with a fixed count of decimals.
class floatN : public stringable
{
public:
    floatN(float value = 0.0f, std::int8_t precision = 0);
    std::string toString() const override;

    float value;
    std::int8_t precision;
};

// A text written between double quotes, unchanged.
class stringVal : public stringable
{
public:
    explicit stringVal(std::string text = {});
    std::string toString() const override;

    std::string text;
};

using StringablePtr = std::shared_ptr<stringable>;

StringablePtr makeFloat(float value, std::int8_t precision);
StringablePtr makeString(std::string text);

// The only keywords the format uses; an entry points into this constant storage.
namespace XglcKey {
constexpr std::string_view GLC = "GLC";
constexpr std::string_view Format = "Format";
constexpr std::string_view FormatVersion = "FormatVersion";
constexpr std::string_view GllConfiguration = "GLL Configuration";
constexpr std::string_view Version101 = "1.01";
constexpr std::string_view Configuration = "Configuration";
constexpr std::string_view UsedSystem = "Used System";
constexpr std::string_view CL = "CL";
constexpr std::string_view Cluster = "Cluster";
constexpr std::string_view Angle = "Angle";
constexpr std::string_view Elements = "Elements";
constexpr std::string_view Element = "Element";
constexpr std::string_view BoxType = "Box Type";
constexpr std::string_view Gain = "Gain";
constexpr std::string_view InputConfig = "Input Config";
constexpr std::string_view Inputs = "Inputs";
constexpr std::string_view Input = "Input";
constexpr std::string_view InternalFilter = "Internal Filter";
constexpr std::string_view ExternalFilter = "External Filter";
constexpr std::string_view OverrideSetting = "Override Setting";
constexpr std::string_view InternalFiltersToOverride = "Internal Filters To Override";
constexpr std::string_view OverrideInternalFilter = "Override Internal Filter";
constexpr std::string_view GFB = "GFB";
constexpr std::string_view GeneralLspk = "General Lspk";
constexpr std::string_view Version10 = "1.0";
constexpr std::string_view Bypass = "Bypass";
constexpr std::string_view Delay = "Delay";
constexpr std::string_view InvertPolarity = "Invert Polarity";
constexpr std::string_view Filters = "Filters";
constexpr std::string_view Filter = "Filter";
constexpr std::string_view KindOfFilter = "Kind of Filter";
constexpr std::string_view FrequencySamples = "Frequency Samples";
constexpr std::string_view TimeSamples = "Time Samples";
constexpr std::string_view SampleRate = "Sample Rate";
constexpr std::string_view Sample = "Sample";
constexpr std::string_view Yes = "Yes";
constexpr std::string_view No = "No";
constexpr std::string_view FirFilter = "FIR Filter";
} // namespace XglcKey

// One keyword line without its indentation and line end.
class XglcEntry
{
public:
    explicit XglcEntry(std::string_view key = {}, std::vector<StringablePtr> values = {});
    std::string toString() const;

    std::string_view key;
    std::vector<StringablePtr> values;
};

// The indentation of a line at the given depth: three blanks per level.
std::string indent(int depth);

} // namespace quanvel
