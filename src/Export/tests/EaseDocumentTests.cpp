#include "src/Export/EaseDocument.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace quanvel;

namespace {

constexpr std::size_t kSamples = 513;
constexpr std::size_t kInputs = 12;

// One module's filters as the engine delivers them: 12 inputs of 513 bins from
// 0 Hz to 24 kHz. Input j (1-based) has the constant magnitude j / 2, so the
// loudest input is the last one and the array's peak power is 36.
std::vector<acoustics::TransducerFilter> moduleFilters(double phaseStep)
{
    std::vector<acoustics::TransducerFilter> records(kInputs);
    for (std::size_t j = 0; j < kInputs; ++j) {
        const double magnitude = 0.5 * static_cast<double>(j + 1);
        for (std::size_t q = 0; q < kSamples; ++q) {
            const double phase = phaseStep * static_cast<double>(q * (j + 1));
            records[j].frequencies.push_back(46.875 * static_cast<double>(q));
            records[j].realParts.push_back(magnitude * std::cos(phase));
            records[j].imagParts.push_back(-magnitude * std::sin(phase));
        }
    }
    return records;
}

std::vector<std::string> splitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "text does not end with CR LF";
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    for (const auto& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << "bare LF in: " << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << "bare CR in: " << line;
    }
    return lines;
}

// A number in fixed notation with exactly the given count of decimals.
bool fixedNumber(const std::string& token, std::size_t decimals, double& value)
{
    std::size_t i = token.size() > 0 && token[0] == '-' ? 1 : 0;
    const std::size_t point = token.find('.');
    if (point == std::string::npos || point == i || token.size() - point - 1 != decimals)
        return false;
    for (; i < token.size(); ++i) {
        if (i != point && !std::isdigit(static_cast<unsigned char>(token[i])))
            return false;
    }
    value = std::stod(token);
    return true;
}

// "Sample", frequency with 3 decimals, real and imaginary with 9.
bool sampleLine(const std::string& text, std::array<double, 3>& values)
{
    const std::string head = "\"Sample\", ";
    if (text.compare(0, head.size(), head) != 0)
        return false;
    std::vector<std::string> tokens;
    std::size_t start = head.size();
    for (;;) {
        const auto comma = text.find(", ", start);
        tokens.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 2;
    }
    return tokens.size() == 3 && fixedNumber(tokens[0], 3, values[0]) && fixedNumber(tokens[1], 9, values[1])
        && fixedNumber(tokens[2], 9, values[2]);
}

// The expected lines of one array's file, from the layout of the format:
// blanks of indentation and the text after them. Sample lines are matched by
// pattern, every other line exactly.
class ExpectedFile
{
public:
    struct Line
    {
        int blanks;
        std::string text;
        bool sample;
    };

    void add(int blanks, std::string text) { lines.push_back({blanks, std::move(text), false}); }
    void empty() { lines.push_back({0, "", false}); }
    void samples(std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            lines.push_back({30, "", true});
    }

    // The block of one override filter or of the external filter.
    void filterHeaderAndChannel(std::size_t filters, const std::string& arrayName, std::size_t samplesPerFilter)
    {
        add(21, "\"GFB\"");
        add(21, "\"Format\", \"General Lspk\"");
        add(21, "\"FormatVersion\", \"1.0\"");
        empty();
        add(21, "\"Bypass\", \"No\"");
        add(21, "\"Gain\", 0.00");
        add(21, "\"Delay\", 0.00");
        add(21, "\"Invert Polarity\", \"No\"");
        empty();
        add(21, "\"Filters\", " + std::to_string(filters));
        for (std::size_t f = 0; f < filters; ++f) {
            add(24, "\"Filter\", \"" + arrayName + "\", \"\"");
            add(27, "\"Kind of Filter\", \"FIR Filter\"");
            add(27, "\"Bypass\", \"No\"");
            add(27, "\"Gain\", 0.00");
            add(27, "\"Delay\", 0.00");
            add(27, "\"Frequency Samples\", " + std::to_string(samplesPerFilter));
            add(27, "\"Time Samples\", 1024");
            add(27, "\"Sample Rate\", 48000.00");
            samples(samplesPerFilter);
        }
    }

    void array(const char* configuration, const std::string& arrayName, const std::vector<std::size_t>& inputsPerElement)
    {
        add(0, "\"GLC\"");
        add(0, "\"Format\", \"GLL Configuration\"");
        add(0, "\"FormatVersion\", \"1.01\"");
        empty();
        add(0, "\"Configuration\"");
        add(3, "\"Used System\", \"Pyxo10 Powered Beam-steering Array Loudspeaker\", \"Pyxo10_v1.0\", \"CL\", "
               "1.00, \"Velkor Dizidididavu\"");
        add(3, std::string("\"Cluster\", \"") + configuration + "\"");
        add(3, "\"Angle\", 0.00");
        add(3, "\"Elements\", " + std::to_string(inputsPerElement.size()));
        for (std::size_t inputs : inputsPerElement) {
            add(6, "\"Element\"");
            add(9, "\"Box Type\", \"Single Pyxo10 v01\"");
            add(9, "\"Gain\", 0.00");
            add(9, "\"Input Config\", \"InputConfigDefault\"");
            add(12, "\"Inputs\", 1");
            add(15, "\"Input\"");
            add(18, "\"Internal Filter\", \"keyFilterDef\"");
            add(18, "\"Override Setting\", \"*Pyxo10 Array\"");
            add(18, "\"Internal Filters To Override\", " + std::to_string(inputs));
            for (std::size_t j = 1; j <= inputs; ++j) {
                const std::string name = j == 1 ? "Top" : j == 12 ? "Bottom" : std::to_string(j);
                add(18, "\"Override Internal Filter\", \"" + name + "\"");
                filterHeaderAndChannel(1, arrayName, kSamples);
                empty();
            }
            add(18, "\"External Filter\"");
            filterHeaderAndChannel(0, arrayName, 0);
            empty();
        }
    }

    // Compares line by line; answers the values of every sample line.
    std::vector<std::array<double, 3>> check(const std::vector<std::string>& actual) const
    {
        std::vector<std::array<double, 3>> values;
        EXPECT_EQ(actual.size(), lines.size());
        const std::size_t n = std::min(actual.size(), lines.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Line& want = lines[i];
            const std::string& got = actual[i];
            const std::string blanks(static_cast<std::size_t>(want.blanks), ' ');
            if (got.compare(0, blanks.size(), blanks) != 0 || (got.size() > blanks.size() && got[blanks.size()] == ' ')) {
                ADD_FAILURE() << "line " << i + 1 << " should have " << want.blanks << " blanks: [" << got << "]";
                return values;
            }
            const std::string text = got.substr(blanks.size());
            if (want.sample) {
                std::array<double, 3> v{};
                if (!sampleLine(text, v)) {
                    ADD_FAILURE() << "line " << i + 1 << " is no sample line: [" << got << "]";
                    return values;
                }
                values.push_back(v);
            } else if (text != want.text) {
                ADD_FAILURE() << "line " << i + 1 << ": [" << got << "] should be [" << blanks << want.text << "]";
                return values;
            }
        }
        return values;
    }

    std::vector<Line> lines;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(EaseDocument, OneModuleFollowsTheFileLayoutLineByLine)
{
    const EaseModuleFilters filters = {moduleFilters(0.01)};
    const std::string text = MakeEaseDocument("Stage Left", 1, filters, {true}).toString();
    const auto lines = splitCrLf(text);

    ExpectedFile expected;
    expected.array("Single Pyxo10", "Stage Left", {12});
    EXPECT_EQ(expected.lines.size(), 6426u);
    const auto samples = expected.check(lines);
    ASSERT_EQ(samples.size(), kInputs * kSamples);

    // Frequencies 0 to 24000 in steps of 46.875; every magnitude at most 1,
    // the loudest input (the last) at 1 up to the rounding of the text.
    double loudest = 0.0;
    for (std::size_t j = 0; j < kInputs; ++j) {
        for (std::size_t q = 0; q < kSamples; ++q) {
            const auto& s = samples[j * kSamples + q];
            EXPECT_DOUBLE_EQ(s[0], 46.875 * static_cast<double>(q));
            const double magnitude = std::hypot(s[1], s[2]);
            EXPECT_NEAR(magnitude, static_cast<double>(j + 1) / 12.0, 1.5e-7); // rounded to float
            loudest = std::max(loudest, magnitude);
        }
    }
    EXPECT_NEAR(loudest, 1.0, 1.5e-7);
    EXPECT_EQ(lines[37 - 1], std::string(27, ' ') + "\"Sample Rate\", 48000.00");
    EXPECT_EQ(lines[38 - 1], std::string(30, ' ') + "\"Sample\", 0.000, 0.083333336, -0.000000000");
    EXPECT_EQ(lines[550 - 1].substr(0, 50), std::string(30, ' ') + "\"Sample\", 24000.000,");
}

TEST(EaseDocument, OneModuleMatchesTheGoldenFile)
{
    const EaseModuleFilters filters = {moduleFilters(0.01)};
    const std::string text = MakeEaseDocument("Stage Left", 1, filters, {true}).toString();
    const std::string golden = readFile(QUANVEL_TEST_DATA_DIR "/ease_one_module.xglc");
    ASSERT_FALSE(golden.empty());
    const auto want = splitCrLf(golden);
    const auto got = splitCrLf(text);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(text, golden);
}

TEST(EaseDocument, TwoAndThreeModulesRepeatTheElementBlock)
{
    struct Case { int modules; const char* configuration; };
    for (const Case c : {Case{2, "Double Pyxo10"}, Case{3, "Triple Pyxo10"}}) {
        EaseModuleFilters filters;
        for (int i = 0; i < c.modules; ++i)
            filters.push_back(moduleFilters(0.01 * (i + 1)));
        const std::string text =
            MakeEaseDocument("A", c.modules, filters, std::vector<bool>(static_cast<std::size_t>(c.modules), true))
                .toString();
        ExpectedFile expected;
        expected.array(c.configuration, "A", std::vector<std::size_t>(static_cast<std::size_t>(c.modules), 12));
        const auto samples = expected.check(splitCrLf(text));
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(c.modules) * kInputs * kSamples) << c.modules;
        // Each element carries its own module's response: the phase steps differ.
        EXPECT_NE(samples[1][1], samples[kInputs * kSamples + 1][1]);
    }
}

TEST(EaseDocument, ModuleCountIsClampedAndMissingFiltersGiveEmptyOverrides)
{
    const EaseModuleFilters one = {moduleFilters(0.01)};
    struct Case { int numModules; std::vector<bool> hasModule; const char* configuration; std::vector<std::size_t> inputs; };
    const Case cases[] = {
        {0, {true}, "Single Pyxo10", {12}},
        {-4, {true}, "Single Pyxo10", {12}},
        {7, {true, true, true}, "Triple Pyxo10", {12, 0, 0}},  // more modules than filter lists
        {2, {false, true}, "Double Pyxo10", {0, 0}},           // element 0 without module, element 1 without filters
        {1, {}, "Single Pyxo10", {0}},                         // no module children at all
    };
    for (const auto& c : cases) {
        ExpectedFile expected;
        expected.array(c.configuration, "A", c.inputs);
        expected.check(splitCrLf(MakeEaseDocument("A", c.numModules, one, c.hasModule).toString()));
    }
}

TEST(EaseDocument, PeakCoversOnlyTheCountedModules)
{
    EaseModuleFilters filters = {moduleFilters(0.01), moduleFilters(0.01)};
    filters[1][0].realParts[5] = 10.0;
    filters[1][0].imagParts[5] = 0.0;
    EXPECT_DOUBLE_EQ(EasePeakPower(filters, 1), 36.0);
    EXPECT_DOUBLE_EQ(EasePeakPower(filters, 2), 100.0);
    EXPECT_DOUBLE_EQ(EasePeakPower(filters, 9), 100.0);
    EXPECT_DOUBLE_EQ(EasePeakPower(filters, 0), 0.0);
    // Lists of unequal length count only up to the shortest of the three.
    filters[0][0].imagParts.resize(3);
    filters[0][0].realParts[4] = 50.0;
    EXPECT_DOUBLE_EQ(EasePeakPower(filters, 1), 36.0);
}

TEST(EaseDocument, SilentArrayWritesZerosInsteadOfInfinities)
{
    auto records = moduleFilters(0.01);
    for (auto& r : records) {
        std::fill(r.realParts.begin(), r.realParts.end(), 0.0);
        std::fill(r.imagParts.begin(), r.imagParts.end(), 0.0);
    }
    const std::string text = MakeEaseDocument("A", 1, {records}, {true}).toString();
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    ExpectedFile expected;
    expected.array("Single Pyxo10", "A", {12});
    for (const auto& s : expected.check(splitCrLf(text))) {
        EXPECT_EQ(s[1], 0.0);
        EXPECT_EQ(s[2], 0.0);
    }
}

TEST(EaseDocument, ArrayNamesAreMadeSafeForFileNamesAndQuotedFields)
{
    EXPECT_EQ(EaseFileNamePart("Main L"), "Main L");
    EXPECT_EQ(EaseFileNamePart("../../etc/x"), ".._.._etc_x");
    EXPECT_EQ(EaseFileNamePart("a\\b:c*d?e\"f<g>h|i\nj"), "a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(EaseQuotedName("say \"hi\"\r\nnow"), "say 'hi'  now");
    EXPECT_EQ(EaseQuotedName("Main, left"), "Main, left");
}
