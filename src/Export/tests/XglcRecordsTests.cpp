/*
 * Tests the text of the xglc value types and of each record type, from the smallest upward: floatN
 * and stringVal rendering, XglcEntry joining, indent widths, then the configuration, input,
 * filter, channel and element records and a whole document. Each test builds a record by hand,
 * renders it with toString and splits the result on CR LF, so whole lines are compared and
 * indentation and line ends are checked along with the content.
 */
#include "src/Export/XglcRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quanvel;

namespace {

// This splitter reports no failure of its own: a tail without CR LF is kept as a line marked "<no
// CR LF>", so the later comparison of whole lines fails and shows that tail.
std::vector<std::string> splitRecords(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace

TEST(XglcValues, FloatTextIsFixedWithTheGivenDecimals)
{
    // The expected texts come from the float's exact value, not the literal: 0.1f is slightly
    // above 0.1, so 9 decimals give 0.100000001, and 2.5f with 0 decimals ties and rounds to the
    // even 2.
    struct Case { float value; int precision; const char* text; };
    const Case cases[] = {
        {1024.0f, 0, "1024"},
        {48000.0f, 2, "48000.00"},
        {46.875f, 3, "46.875"},
        {0.1f, 9, "0.100000001"},   // rounded from the float, not from 0.1
        {-0.0f, 2, "-0.00"},
        {-1.5f, 1, "-1.5"},
        {2.5f, 0, "2"},             // round half to even, as the C library does
        {1e7f, 2, "10000000.00"},   // never an exponent
        {12.0f, 0, "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(floatN(c.value, static_cast<std::int8_t>(c.precision)).toString(), c.text)
            << c.value << " / " << c.precision;
}

TEST(XglcValues, StringIsQuotedAndNeverEscaped)
{
    // Quotes, commas and line breaks inside the text pass through unchanged, so the quoted field
    // can be broken by such characters.
    EXPECT_EQ(stringVal("a \"b\", c\nd").toString(), "\"a \"b\", c\nd\"");
    EXPECT_EQ(stringVal("").toString(), "\"\"");
}

TEST(XglcValues, EntryJoinsKeyAndValues)
{
    // An entry without values is only the quoted key, and each value follows after ", ".
    EXPECT_EQ(XglcEntry(XglcKey::GLC).toString(), "\"GLC\"");
    EXPECT_EQ(XglcEntry(XglcKey::Sample, {makeFloat(46.875f, 3), makeFloat(0.5f, 9), makeFloat(-0.25f, 9)})
                  .toString(),
              "\"Sample\", 46.875, 0.500000000, -0.250000000");
    EXPECT_EQ(indent(0), "");
    // Three blanks per level, so depth 3 gives nine blanks.
    EXPECT_EQ(indent(3), "         ");
}

TEST(XglcRecords, ConfigurationWithoutElementsEndsAtElements)
{
    XglcDocument doc;
    // The kind must be exactly "CL" for the Cluster line to appear. The unset used-system fields
    // print as empty strings and a default floatN, which prints as 0 with no decimals.
    doc.configuration.usedSystem.kind.text = "CL";
    doc.configuration.name.text = "Single Pyxo10";
    doc.configuration.angle = floatN(0.0f, 2);
    const auto lines = splitRecords(doc.toString());
    // With no elements the text stops after the count, with no trailing empty line.
    const std::vector<std::string> expected = {
        "\"GLC\"",
        "\"Format\", \"GLL Configuration\"",
        "\"FormatVersion\", \"1.01\"",
        "",
        "\"Configuration\"",
        "   \"Used System\", \"\", \"\", \"CL\", 0, \"\"",
        "   \"Cluster\", \"Single Pyxo10\"",
        "   \"Angle\", 0.00",
        "   \"Elements\", 0",
    };
    EXPECT_EQ(lines, expected);
}

TEST(XglcRecords, OnlyTheExactKindClWritesTheClusterLine)
{
    // Lower case, a trailing blank, empty text and a longer text that contains CL all leave out
    // the Cluster line, so the match is exact.
    for (const char* kind : {"cl", "CL ", "", "XCL"}) {
        XglcConfiguration config;
        config.usedSystem.kind.text = kind;
        EXPECT_EQ(config.toString().find("\"Cluster\""), std::string::npos) << kind;
    }
    XglcConfiguration config;
    config.usedSystem.kind.text = "CL";
    // With "CL" the line is written even when the cluster name is empty.
    EXPECT_NE(config.toString().find("   \"Cluster\", \"\"\r\n"), std::string::npos);
}

TEST(XglcRecords, EmptyOverridesAreFollowedByTheExternalFilter)
{
    // Overrides without filters still write the count 0 and go straight on to the external filter.
    // Its default Gain and Delay print with 8 decimals, and the block ends with an empty line
    // after the count 0.
    XglcInput input;
    input.overrides.internalFilter = "keyFilterDef";
    input.overrides.overrideSetting = "*Pyxo10 Array";
    const auto lines = splitRecords(input.toString());
    const std::string i18(18, ' '), i21(21, ' ');
    const std::vector<std::string> expected = {
        std::string(15, ' ') + "\"Input\"",
        i18 + "\"Internal Filter\", \"keyFilterDef\"",
        i18 + "\"Override Setting\", \"*Pyxo10 Array\"",
        i18 + "\"Internal Filters To Override\", 0",
        i18 + "\"External Filter\"",
        i21 + "\"GFB\"",
        i21 + "\"Format\", \"General Lspk\"",
        i21 + "\"FormatVersion\", \"1.0\"",
        "",
        i21 + "\"Bypass\", \"No\"",
        i21 + "\"Gain\", 0.00000000",
        i21 + "\"Delay\", 0.00000000",
        i21 + "\"Invert Polarity\", \"No\"",
        "",
        i21 + "\"Filters\", 0",
        "",
    };
    EXPECT_EQ(lines, expected);
}

TEST(XglcRecords, FilterWithoutSamplesAndWithSamples)
{
    // Without samples a filter writes eight lines: header, kind, bypass, gain, delay, the two
    // sample counts and the sample rate. Bypass true prints "Yes", and Frequency Samples counts
    // the samples vector, which is 0 here.
    XglcFilter filter;
    filter.name = "Main";
    filter.kind = "FIR Filter";
    filter.bypass = true;
    filter.timeSamples = floatN(1024.0f, 0);
    filter.sampleRate = floatN(48000.0f, 2);
    auto lines = splitRecords(filter.toString());
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], std::string(24, ' ') + "\"Filter\", \"Main\", \"\"");
    EXPECT_EQ(lines[2], std::string(27, ' ') + "\"Bypass\", \"Yes\"");
    EXPECT_EQ(lines[5], std::string(27, ' ') + "\"Frequency Samples\", 0");
    EXPECT_EQ(lines[6], std::string(27, ' ') + "\"Time Samples\", 1024");
    EXPECT_EQ(lines[7], std::string(27, ' ') + "\"Sample Rate\", 48000.00");

    // Only the real part is set to 9 decimals, so the default imaginary part prints with 8. Two
    // samples add two lines, giving 10, and the count becomes 2.
    XglcSample sample;
    sample.frequency = floatN(46.875f, 3);
    sample.real = floatN(1.0f, 9);
    filter.samples = {sample, sample};
    lines = splitRecords(filter.toString());
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[5], std::string(27, ' ') + "\"Frequency Samples\", 2");
    EXPECT_EQ(lines[9], std::string(30, ' ') + "\"Sample\", 46.875, 1.000000000, 0.00000000");
}

TEST(XglcRecords, ChannelCountsItsFiltersAndCopiesAreDeep)
{
    XglcChannel channel;
    channel.filters.resize(2);
    // Changing the copy's filter leaves the original's unchanged, so filters are held by value and
    // copies are deep.
    XglcChannel copy = channel;
    copy.filters[0].name = "changed";
    EXPECT_EQ(channel.filters[0].name, "");
    const auto lines = splitRecords(channel.toString());
    EXPECT_EQ(lines[5], std::string(21, ' ') + "\"Filters\", 2");
    EXPECT_EQ(lines[6], std::string(24, ' ') + "\"Filter\", \"\", \"\"");
}

TEST(XglcRecords, ElementIndentsInputsOneLevelDeeperThanItsLines)
{
    // The element's own lines sit at 9 blanks, Inputs one level deeper at 12, and each Input at
    // 15.
    XglcElement element;
    element.boxType.text = "Single Pyxo10 v01";
    element.gain = floatN(0.0f, 2);
    element.inputConfig.text = "InputConfigDefault";
    element.inputs.items.resize(1);
    const auto lines = splitRecords(element.toString());
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], std::string(6, ' ') + "\"Element\"");
    EXPECT_EQ(lines[1], std::string(9, ' ') + "\"Box Type\", \"Single Pyxo10 v01\"");
    EXPECT_EQ(lines[2], std::string(9, ' ') + "\"Gain\", 0.00");
    EXPECT_EQ(lines[3], std::string(9, ' ') + "\"Input Config\", \"InputConfigDefault\"");
    EXPECT_EQ(lines[4], std::string(12, ' ') + "\"Inputs\", 1");
    EXPECT_EQ(lines[5], std::string(15, ' ') + "\"Input\"");
}

TEST(XglcRecords, EveryLineEndsInCrLf)
{
    XglcDocument doc;
    // Two elements, each with one input, one override, one filter and three samples, make every
    // record type write lines. The scan then requires each LF to have a CR before it and each CR
    // an LF after it.
    doc.configuration.elements.resize(2);
    for (auto& e : doc.configuration.elements) {
        e.inputs.items.resize(1);
        e.inputs.items[0].overrides.filters.resize(1);
        e.inputs.items[0].overrides.filters[0].channel.filters.resize(1);
        e.inputs.items[0].overrides.filters[0].channel.filters[0].samples.resize(3);
    }
    const std::string text = doc.toString();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
        if (text[i] == '\r') {
            EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
        }
    }
}
