/*
 * Serialises the record tree into text. Each record's toString writes its own lines through
 * line(), which puts indent(depth) in front of the entry text and ends it with CR LF. A parent
 * writes its own lines, including the count line of a child list, and then appends each child's
 * text in list order. Every record indents by its own depth field, not by its parent's. The
 * helpers wrap field values in shared pointers because an entry holds its values as StringablePtr.
 */
#include "src/Export/XglcRecords.h"

namespace quanvel {

namespace {

// Every line ends with CR LF whatever the platform: EASE expects it.
const char* const lineEnd = "\r\n";

void line(std::string& out, const XglcEntry& entry, int depth)
{
    out += indent(depth);
    out += entry.toString();
    out += lineEnd;
}

void emptyLine(std::string& out)
{
    out += lineEnd;
}

// Counts are written with zero decimals, so 12 items appear as 12.
StringablePtr count(std::size_t n)
{
    return makeFloat(static_cast<float>(n), 0);
}

StringablePtr keyword(std::string_view key)
{
    return makeString(std::string(key));
}

StringablePtr yesNo(bool value)
{
    return keyword(value ? XglcKey::Yes : XglcKey::No);
}

// The entry gets its own copy of the field, so building a line never touches the record.
StringablePtr share(const floatN& value)
{
    return std::make_shared<floatN>(value);
}

StringablePtr share(const stringVal& value)
{
    return std::make_shared<stringVal>(value);
}

// The default for every numeric field until a builder sets it; printed with eight decimals, as
// 0.00000000.
const floatN zero8(0.0f, 8);

} // namespace

XglcSample::XglcSample() : frequency(zero8), real(zero8), imaginary(zero8) {}

std::string XglcSample::toString() const
{
    std::string out;
    // Frequency, real and imaginary part share a single line.
    line(out, XglcEntry(XglcKey::Sample, {share(frequency), share(real), share(imaginary)}), depth);
    return out;
}

XglcFilter::XglcFilter() : gain(zero8), delay(zero8), timeSamples(zero8), sampleRate(zero8) {}

std::string XglcFilter::toString() const
{
    std::string out;
    // Both names are always written quoted, so an empty second name appears as "".
    line(out, XglcEntry(XglcKey::Filter, {makeString(name), makeString(secondName)}), depth);
    // The filter's settings sit one level under its Filter line. The samples keep their own depth,
    // which is 10 by default.
    const int d = depth + 1;
    line(out, XglcEntry(XglcKey::KindOfFilter, {makeString(kind)}), d);
    line(out, XglcEntry(XglcKey::Bypass, {yesNo(bypass)}), d);
    line(out, XglcEntry(XglcKey::Gain, {share(gain)}), d);
    line(out, XglcEntry(XglcKey::Delay, {share(delay)}), d);
    // The sample count comes from samples.size() and the loop below writes every sample, so the
    // count always matches the sample lines that follow.
    line(out, XglcEntry(XglcKey::FrequencySamples, {count(samples.size())}), d);
    line(out, XglcEntry(XglcKey::TimeSamples, {share(timeSamples)}), d);
    line(out, XglcEntry(XglcKey::SampleRate, {share(sampleRate)}), d);
    for (const auto& sample : samples)
        out += sample.toString();
    return out;
}

XglcChannel::XglcChannel() : gain(zero8), delay(zero8) {}

std::string XglcChannel::toString() const
{
    std::string out;
    line(out, XglcEntry(XglcKey::Bypass, {yesNo(bypass)}), depth);
    line(out, XglcEntry(XglcKey::Gain, {share(gain)}), depth);
    line(out, XglcEntry(XglcKey::Delay, {share(delay)}), depth);
    line(out, XglcEntry(XglcKey::InvertPolarity, {yesNo(invertPolarity)}), depth);
    // The blank line separates the channel's own settings from its filter list.
    emptyLine(out);
    line(out, XglcEntry(XglcKey::Filters, {count(filters.size())}), depth);
    for (const auto& filter : filters)
        out += filter.toString();
    return out;
}

// The three header entries are fixed at construction; only depth changes where they are indented.
XglcFilterHeader::XglcFilterHeader()
    : gfb(XglcKey::GFB),
      format(XglcKey::Format, {keyword(XglcKey::GeneralLspk)}),
      formatVersion(XglcKey::FormatVersion, {keyword(XglcKey::Version10)})
{
}

std::string XglcFilterHeader::toString() const
{
    std::string out;
    line(out, gfb, depth);
    line(out, format, depth);
    line(out, formatVersion, depth);
    emptyLine(out);
    return out;
}

// Lines follow in a fixed order: the override's name line, the filter header, the channel, then a
// blank line that closes the block.
std::string XglcOverrideFilter::toString() const
{
    std::string out;
    line(out, XglcEntry(XglcKey::OverrideInternalFilter, {makeString(name)}), depth);
    out += header.toString();
    out += channel.toString();
    emptyLine(out);
    return out;
}

XglcExternalFilter::XglcExternalFilter() : entry(XglcKey::ExternalFilter) {}

std::string XglcExternalFilter::toString() const
{
    std::string out;
    line(out, entry, depth);
    out += header.toString();
    out += channel.toString();
    emptyLine(out);
    return out;
}

std::string XglcOverrides::toString() const
{
    std::string out;
    line(out, XglcEntry(XglcKey::InternalFilter, {makeString(internalFilter)}), depth);
    line(out, XglcEntry(XglcKey::OverrideSetting, {makeString(overrideSetting)}), depth);
    line(out, XglcEntry(XglcKey::InternalFiltersToOverride, {count(filters.size())}), depth);
    for (const auto& filter : filters)
        out += filter.toString();
    return out;
}

std::string XglcInput::toString() const
{
    std::string out;
    line(out, XglcEntry(XglcKey::Input), depth);
    out += overrides.toString();
    out += external.toString();
    return out;
}

std::string XglcInputList::toString() const
{
    std::string out;
    line(out, XglcEntry(XglcKey::Inputs, {count(items.size())}), depth);
    for (const auto& item : items)
        out += item.toString();
    return out;
}

std::string XglcElement::toString() const
{
    std::string out;
    // The Element line sits at depth and its three properties one level deeper. The input list
    // uses its own depth, 4 by default.
    line(out, XglcEntry(XglcKey::Element), depth);
    line(out, XglcEntry(XglcKey::BoxType, {share(boxType)}), depth + 1);
    line(out, XglcEntry(XglcKey::Gain, {share(gain)}), depth + 1);
    line(out, XglcEntry(XglcKey::InputConfig, {share(inputConfig)}), depth + 1);
    out += inputs.toString();
    return out;
}

std::vector<StringablePtr> XglcUsedSystem::values() const
{
    return {share(model), share(version), share(kind), share(value), share(maker)};
}

std::string XglcConfiguration::toString() const
{
    std::string out;
    // The Configuration line is always at depth 0; only the lines inside it use the depth field.
    line(out, XglcEntry(XglcKey::Configuration), 0);
    line(out, XglcEntry(XglcKey::UsedSystem, usedSystem.values()), depth);
    // The Cluster line with the configuration's name is written only for the CL kind.
    // MakeEaseDocument always sets that kind, so its documents carry the line.
    if (usedSystem.kind.text == XglcKey::CL)
        line(out, XglcEntry(XglcKey::Cluster, {share(name)}), depth);
    line(out, XglcEntry(XglcKey::Angle, {share(angle)}), depth);
    line(out, XglcEntry(XglcKey::Elements, {count(elements.size())}), depth);
    for (const auto& element : elements)
        out += element.toString();
    return out;
}

std::string XglcHeader::toString() const
{
    std::string out;
    line(out, XglcEntry(XglcKey::GLC), 0);
    line(out, XglcEntry(XglcKey::Format, {keyword(XglcKey::GllConfiguration)}), 0);
    line(out, XglcEntry(XglcKey::FormatVersion, {keyword(XglcKey::Version101)}), 0);
    return out;
}

std::string XglcDocument::toString() const
{
    // The header and the configuration are separated by one blank line; nothing follows the last
    // element.
    std::string out = header.toString();
    emptyLine(out);
    out += configuration.toString();
    return out;
}

} // namespace quanvel
