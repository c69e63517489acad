/*
 * Covers the band-frequency helpers. fractionalOctaveCentres builds exact or nominal centre
 * series, nominalFrequency rounds to preferred values, formatFrequency and formatFrequencyLabels
 * make text, and bandResolutionName names resolution codes. CoverageMapFreqs ties one resolution's
 * exact centres, nominal centres, labels and bands together. getCoverageMapFreqs holds a shared
 * table of these sets keyed by resolution code, and getBandCentres reads from it.
 */
#include "acoustics/core/BandResolution.h"
#include "acoustics/core/CoverageMapFreqs.h"
#include "acoustics/core/FractionalOctave.h"
#include "acoustics/core/FrequencyText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>
#include <vector>

using namespace quanvel::acoustics;

namespace
{
// The 28 nominal third-octave centres from 31.5 Hz to 16 kHz, used as the expected values below.
const std::vector<double> NominalThirdOctaves = {31.5, 40,   50,   63,   80,   100,  125,   160,   200,  250,
                                                 315,  400,  500,  630,  800,  1000, 1250,  1600,  2000, 2500,
                                                 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000};
// Every third entry of the third-octave list, giving ten octave centres.
const std::vector<double> NominalOctaves = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
} // namespace

TEST(FractionalOctave, ThirdOctaveSeriesGivesThe28NominalCentres)
{
    EXPECT_EQ(fractionalOctaveCentres(3, 31.5, 16000, true), NominalThirdOctaves);

    // Exact third-octave centres are powers of ten in tenths. k = 0 gives 10^1.5 = 31.62 Hz and k
    // = 27 gives 10^4.2 = 15849 Hz, which the nominal series gives as 31.5 and 16000.
    const auto exact = fractionalOctaveCentres(3, 31.5, 16000, false);
    ASSERT_EQ(exact.size(), 28u);
    for (std::size_t k = 0; k < exact.size(); ++k)
        EXPECT_NEAR(exact[k], std::pow(10.0, (15.0 + k) / 10.0), 1e-9 * exact[k]) << k;
}

TEST(FractionalOctave, OctaveSeriesGivesTenCentres)
{
    // Octaves step by 10^0.3, so the same limits give ten centres from 10^1.5 to 10^4.2.
    const auto exact = fractionalOctaveCentres(1, 31.5, 16000, false);
    ASSERT_EQ(exact.size(), 10u);
    EXPECT_NEAR(exact.front(), 31.6227766, 1e-6);
    EXPECT_NEAR(exact.back(), 15848.9319, 1e-3);
    EXPECT_EQ(fractionalOctaveCentres(1, 31.5, 16000, true), NominalOctaves);
}

TEST(FractionalOctave, EvenFractionsLieBetweenThePowersOfTen)
{
    // Half octaves: exponents (2e + 1) / 4 of the octave ratio, so 841 Hz and 1188 Hz
    // are centres and 1000 Hz is not.
    const auto centres = fractionalOctaveCentres(2, 900, 1300, false);
    ASSERT_EQ(centres.size(), 1u);
    // 0.3 times 41/4 is 3.075, so the only centre between 900 and 1300 Hz is 10^3.075, about 1188
    // Hz.
    EXPECT_NEAR(centres[0], std::pow(10.0, 0.3 * 41.0 / 4.0), 1e-9);
}

TEST(FractionalOctave, InvalidLimitsGiveNothing)
{
    struct Case
    {
        int n;
        double lo, hi;
    };
    // Each case must be refused: an empty or reversed range, a lower limit of zero or below, a
    // fraction of zero or below, an infinite upper limit, or a NaN lower limit.
    const Case cases[] = {{3, 100, 100},  {3, 200, 100}, {3, 0, 100},  {3, -5, 100},
                          {0, 31.5, 16000}, {-3, 31.5, 16000}, {3, 31.5, std::numeric_limits<double>::infinity()},
                          {3, std::nan(""), 100}};
    for (const auto& c : cases)
        EXPECT_TRUE(fractionalOctaveCentres(c.n, c.lo, c.hi, false).empty()) << c.n << " " << c.lo << " " << c.hi;
}

TEST(FractionalOctave, NominalRounding)
{
    struct Case
    {
        double x;
        int n;
        double expected;
    };
    // Odd fractions snap to the nominal series (79.43 to 80, 125.89 to 125). A fraction of 0, and
    // values of zero or below, come back unchanged.
    const Case cases[] = {
        {31.62, 3, 31.5},    {79.43, 3, 80},     {125.89, 3, 125},   {3162.3, 3, 3150},     {6309.6, 3, 6300},
        {7943.28, 3, 8000},  {1000, 3, 1000},    {15848.93, 1, 16000}, {5.0119, 3, 5.0},
        // Even fractions: two decimals below 50, one decimal from 50 on (of the scaled value).
        {1122.018, 6, 1122.0}, {1059.254, 12, 1059.0}, {44.668, 6, 44.67}, {1.4125, 2, 1.413},
        {5623.41, 6, 5620.0},
        // Untouched.
        {123.456, 0, 123.456}, {0, 3, 0},   {-20, 3, -20},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(nominalFrequency(c.x, c.n), c.expected, 1e-9 * std::abs(c.expected) + 1e-12)
            << c.x << " 1/" << c.n;
}

TEST(FrequencyText, Format)
{
    struct Case
    {
        double f;
        bool unit;
        const char* expected;
    };
    // From 1000 Hz up, values print in kHz with trailing zeros dropped and at most two decimals,
    // so 8015.75 gives 8.02 kHz. Below 1000 they stay in Hz. Zero, negative and NaN values give
    // empty text.
    const Case cases[] = {
        {31.5, true, "31.5 Hz"},   {1000, true, "1 kHz"},       {1250, true, "1.25 kHz"},
        {3150, true, "3.15 kHz"},  {6300, true, "6.3 kHz"},     {12500, true, "12.5 kHz"},
        {16000, true, "16 kHz"},   {8015.75, true, "8.02 kHz"}, {999.5, true, "999.5 Hz"},
        {1000, false, "1"},        {63, false, "63"},           {0, true, ""},
        {-31.5, true, ""},         {std::nan(""), true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFrequency(c.f, c.unit), c.expected) << c.f;
}

TEST(FrequencyText, Labels)
{
    // With the range flag set, exactly two frequencies join into one "low - high" label. Three
    // stay separate even with the flag set.
    EXPECT_EQ(formatFrequencyLabels({1000, 4000}, true, true), std::vector<std::string>{"1 kHz - 4 kHz"});
    EXPECT_EQ(formatFrequencyLabels({1000, 4000}, true, false), (std::vector<std::string>{"1 kHz", "4 kHz"}));
    EXPECT_EQ(formatFrequencyLabels({1000, 2000, 4000}, true, true),
              (std::vector<std::string>{"1 kHz", "2 kHz", "4 kHz"}));
    EXPECT_TRUE(formatFrequencyLabels({}, true, true).empty());
}

TEST(BandResolution, Names)
{
    // Only the listed codes have names; 2 and -3 give empty text.
    const std::pair<int, const char*> cases[] = {
        {0, "Broadband"},    {1, "Octave"},        {3, "1/3 Octave"}, {6, "1/6 Octave"},
        {12, "1/12 Octave"}, {24, "1/24 Octave"},  {48, "1/48 Octave"}, {-1, "All Bands"},
        {-2, "Vocal Bands"}, {2, ""},              {-3, ""},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(bandResolutionName(code), name) << code;
}

TEST(CoverageMapFreqs, MismatchedListsAreAllDropped)
{
    const auto exact = fractionalOctaveCentres(3, 31.5, 16000, false);
    // Dropping the last label leaves 27 labels against 28 centres and 28 bands.
    auto labels = formatFrequencyLabels(NominalThirdOctaves, true, false);
    labels.pop_back();
    // When the list lengths disagree, the constructor keeps the resolution and the name but
    // empties all four lists rather than keeping a partial set.
    const CoverageMapFreqs set(3, "1/3 Octave", exact, NominalThirdOctaves, labels,
                               std::vector<OctaveBand>(28));
    EXPECT_EQ(set.getResolution(), 3);
    EXPECT_EQ(set.getName(), "1/3 Octave");
    EXPECT_TRUE(set.getExact().empty());
    EXPECT_TRUE(set.getNominal().empty());
    EXPECT_TRUE(set.getLabels().empty());
    EXPECT_TRUE(set.getBands().empty());
}

TEST(CoverageMapFreqs, TableHoldsTheFourSets)
{
    const auto& table = getCoverageMapFreqs();
    ASSERT_EQ(table.size(), 4u);
    for (int code : {1, 3, -1, -2})
    {
        ASSERT_EQ(table.count(code), 1u) << code;
        EXPECT_EQ(table.at(code).getResolution(), code);
        EXPECT_EQ(table.at(code).getName(), bandResolutionName(code));
    }

    const auto& third = table.at(3);
    EXPECT_EQ(third.getNominal(), NominalThirdOctaves);
    ASSERT_EQ(third.getLabels().size(), 28u);
    EXPECT_EQ(third.getLabels().front(), "31.5 Hz");
    EXPECT_EQ(third.getLabels()[15], "1 kHz");
    EXPECT_EQ(third.getLabels()[20], "3.15 kHz");
    EXPECT_EQ(third.getLabels().back(), "16 kHz");

    const auto& octave = table.at(1);
    EXPECT_EQ(octave.getNominal(), NominalOctaves);
    EXPECT_EQ(octave.getLabels()[5], "1 kHz");

    // The vocal set is a single band from 1 to 4 kHz. Its exact centre, 2500, is the arithmetic
    // mean of its edges.
    const auto& vocal = table.at(-2);
    EXPECT_EQ(vocal.getExact(), std::vector<double>{2500});
    EXPECT_EQ(vocal.getLabels(), std::vector<std::string>{"1 kHz - 4 kHz"});
    ASSERT_EQ(vocal.getBands().size(), 1u);
    EXPECT_EQ(vocal.getBands()[0].getLower(), 1000);
    EXPECT_EQ(vocal.getBands()[0].getUpper(), 4000);

    // The all-bands set is one band from 31.5 Hz to 16 kHz. Its centre, 8015.75, is (31.5 + 16000)
    // / 2.
    const auto& all = table.at(-1);
    EXPECT_EQ(all.getNominal(), std::vector<double>{8015.75});
    EXPECT_EQ(all.getLabels(), std::vector<std::string>{"31.5 Hz - 16 kHz"});
    EXPECT_EQ(all.getBands()[0].getLower(), 31.5);
    EXPECT_EQ(all.getBands()[0].getCentre(), 8015.75);
    EXPECT_EQ(all.getBands()[0].getUpper(), 16000);
}

TEST(CoverageMapFreqs, BandEdgesTouchAndContainTheirCentre)
{
    const struct
    {
        int code;
        double halfBand;
    } cases[] = {{1, std::pow(10.0, 0.15)}, {3, std::pow(10.0, 0.05)}};
    for (const auto& c : cases)
    {
        const auto& set = getCoverageMapFreqs().at(c.code);
        const auto& bands = set.getBands();
        ASSERT_EQ(bands.size(), set.getExact().size());
        for (std::size_t i = 0; i < bands.size(); ++i)
        {
            EXPECT_EQ(bands[i].getCentre(), set.getExact()[i]);
            EXPECT_EQ(bands[i].getNominal(), set.getNominal()[i]);
            EXPECT_NEAR(bands[i].getUpper() / bands[i].getCentre(), c.halfBand, 1e-12);
            EXPECT_NEAR(bands[i].getCentre() / bands[i].getLower(), c.halfBand, 1e-12);
            if (i > 0)
            {
                // Consecutive bands share an edge, so the bands cover the range without gaps or
                // overlap.
                EXPECT_NEAR(bands[i].getLower(), bands[i - 1].getUpper(), 1e-9 * bands[i].getLower());
            }
        }
    }
}

TEST(CoverageMapFreqs, BandCentresLookUp)
{
    EXPECT_EQ(getBandCentres(3, true), NominalThirdOctaves);
    EXPECT_EQ(getBandCentres(3, false), getCoverageMapFreqs().at(3).getExact());
    // Resolutions absent from the table, such as 6 and 0, give an empty list.
    EXPECT_EQ(getBandCentres(-1, true), std::vector<double>{8015.75});
    EXPECT_TRUE(getBandCentres(6, true).empty());
    EXPECT_TRUE(getBandCentres(0, false).empty());
}

TEST(CoverageMapFreqs, ConcurrentFirstUseSeesOneTable)
{
    // Eight threads ask for the table at once, and all must get the same address: the table is
    // built once and shared.
    std::vector<std::future<const void*>> users;
    for (int i = 0; i < 8; ++i)
        users.push_back(std::async(std::launch::async, [] {
            return static_cast<const void*>(&getCoverageMapFreqs().at(3));
        }));
    const void* first = users.front().get();
    for (std::size_t i = 1; i < users.size(); ++i)
        EXPECT_EQ(users[i].get(), first);
}
