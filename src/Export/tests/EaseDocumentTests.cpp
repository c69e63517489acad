#include "src/Export/EaseDocument.h"
#include "src/Export/tests/XglcLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace quanvel;
using quanvel::test::splitCrLf;
using quanvel::test::XglcLayout;

namespace {

constexpr std::size_t kSamples = 513;
constexpr std::size_t kInputs = 12;

// One module's filters as the engine delivers them: 12 inputs of 513 bins from
// 0 Hz to 24 kHz (or fewer bins over the same range). Input j (1-based) has
// the constant magnitude j / 2, so the loudest input is the last one and the
// array's peak power is 36.
std::vector<acoustics::TransducerFilter> moduleFilters(double phaseStep, std::size_t samples = kSamples)
{
    const double step = samples > 1 ? 24000.0 / static_cast<double>(samples - 1) : 0.0;
    std::vector<acoustics::TransducerFilter> records(kInputs);
    for (std::size_t j = 0; j < kInputs; ++j) {
        const double magnitude = 0.5 * static_cast<double>(j + 1);
        for (std::size_t q = 0; q < samples; ++q) {
            const double phase = phaseStep * static_cast<double>(q * (j + 1));
            records[j].frequencies.push_back(step * static_cast<double>(q));
            records[j].realParts.push_back(magnitude * std::cos(phase));
            records[j].imagParts.push_back(-magnitude * std::sin(phase));
        }
    }
    return records;
}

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

    const XglcLayout layout("Single Pyxo10", "Stage Left", {12}, kSamples);
    EXPECT_EQ(layout.size(), 6426u);
    const auto samples = layout.check(lines);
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

// The golden file is the exact text of one module whose 12 filters have three
// samples each (0, 12000 and 24000 Hz), small enough to read against the
// format; the layout test above covers the full 513 samples.
TEST(EaseDocument, OneModuleMatchesTheGoldenFile)
{
    const EaseModuleFilters filters = {moduleFilters(0.7, 3)};
    const std::string text = MakeEaseDocument("Stage Left", 1, filters, {true}).toString();
    const std::string golden = readFile(QUANVEL_TEST_DATA_DIR "/ease_one_module.xglc");
    ASSERT_FALSE(golden.empty());
    const auto want = splitCrLf(golden);
    XglcLayout("Single Pyxo10", "Stage Left", {12}, 3).check(want);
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
        const XglcLayout layout(c.configuration, "A", std::vector<std::size_t>(static_cast<std::size_t>(c.modules), 12),
                                kSamples);
        const auto samples = layout.check(splitCrLf(text));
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
        XglcLayout(c.configuration, "A", c.inputs, kSamples)
            .check(splitCrLf(MakeEaseDocument("A", c.numModules, one, c.hasModule).toString()));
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
    for (const auto& s : XglcLayout("Single Pyxo10", "A", {12}, kSamples).check(splitCrLf(text))) {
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
