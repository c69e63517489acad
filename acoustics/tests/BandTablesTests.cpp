/*
 * Checks the fixed tables behind the band engine: per-resolution band frequencies, phase weights
 * with their steps, and a cepstral matrix. It also checks crossTermWeight and its CrossTermWeights
 * table. Only the third-octave resolution has tables, each of BandCount entries, or BandCount
 * squared for the matrix, which is stored row by row.
 */
#include "acoustics/core/BandTables.h"
#include "acoustics/core/CoverageMapFreqs.h"
#include "acoustics/core/CrossTermWeights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace quanvel::acoustics;

TEST(BandTables, OnlyThirdOctavesHaveTables)
{
    // Every resolution other than 3 gets empty tables rather than an error.
    for (int resolution : {-2, -1, 0, 1, 6, 12})
    {
        EXPECT_EQ(getBandFrequencies(resolution).getCount(), 0u) << resolution;
        EXPECT_EQ(getPhaseWeights(resolution).getCount(), 0u) << resolution;
        EXPECT_EQ(getPhaseWeightSteps(resolution).getCount(), 0u) << resolution;
        EXPECT_EQ(getCepstralMatrix(resolution).getCount(), 0u) << resolution;
    }
    EXPECT_EQ(getBandFrequencies(3).getCount(), BandCount);
    EXPECT_EQ(getPhaseWeights(3).getCount(), BandCount);
    EXPECT_EQ(getPhaseWeightSteps(3).getCount(), BandCount);
    EXPECT_EQ(getCepstralMatrix(3).getCount(), BandCount * BandCount);
}

TEST(BandTables, BandCentresAreTheNominalThirdOctaveCentres)
{
    const ValueArray& centres = getBandFrequencies(3);
    const std::vector<double> nominal = getBandCentres(3, true);
    EXPECT_EQ(std::vector<double>(centres.begin(), centres.end()), nominal);
}

TEST(BandTables, PhaseWeightSteps)
{
    const ValueArray& c = getPhaseWeights(3);
    const ValueArray& s = getPhaseWeightSteps(3);
    EXPECT_EQ(c[0], 0.0);
    EXPECT_EQ(c[27], 90.16125479);
    for (std::size_t j = 0; j < 27; ++j)
        EXPECT_DOUBLE_EQ(s[j], c[j] - c[j + 1]) << j;
    EXPECT_EQ(s[27], -60.59837704463437);
}

TEST(CrossTermWeight, MatchesTheListedValues)
{
    const std::pair<double, double> listed[] = {
        {0.0, 1.0},         {0.5, 0.955060},    {1.0, 0.838184},       {1.5, 0.676287},
        {2.0, 0.496286},    {2.5, 0.325097},    {3.0, 0.188927},       {3.5, 0.0969893},
        {4.0, 0.0410996},   {4.5, 0.0122861},   {5.0, 0.00157692},     {5.5, 8.52651e-9},
        {-2.0, 0.496286},   {5.51, 0.0},        {6.0, 0.0},            {6.01, 0.0},
        {100.0, 0.0},       {1e300, 0.0},       {std::numeric_limits<double>::infinity(), 0.0},
    };
    // The weight depends only on the size of x, falling from 1 at 0 to exactly 0 just past 5.5.
    // NaN, and any resolution other than 3, give 0.
    for (const auto& [x, w] : listed)
        // Six significant digits as listed.
        EXPECT_NEAR(crossTermWeight(x, 3), w, 5e-6 * w) << x;
    EXPECT_EQ(crossTermWeight(std::nan(""), 3), 0.0);
    EXPECT_EQ(crossTermWeight(0.0, 1), 0.0);
    EXPECT_EQ(crossTermWeight(0.0, -1), 0.0);
}

TEST(CrossTermWeight, RoundsToTheNearestHundredthAndFallsStrictlyToAnExactZero)
{
    // Lookup rounds x to the nearest hundredth to get a table index: 2.004 reads entry 200, while
    // 2.005 and -2.006 read entry 201.
    EXPECT_EQ(crossTermWeight(2.004, 3), CrossTermWeights[200]);
    EXPECT_EQ(crossTermWeight(2.005, 3), CrossTermWeights[201]);
    EXPECT_EQ(crossTermWeight(-2.006, 3), CrossTermWeights[201]);

    // The table falls strictly up to CrossTermWeightZeroFrom and is exactly zero from there on,
    // with no small positive tail after the cutoff.
    for (std::size_t k = 1; k < CrossTermWeightZeroFrom; ++k)
        ASSERT_LT(CrossTermWeights[k], CrossTermWeights[k - 1]) << k;
    EXPECT_GT(CrossTermWeights[CrossTermWeightZeroFrom - 1], 0.0);
    for (std::size_t k = CrossTermWeightZeroFrom; k < CrossTermWeights.size(); ++k)
        ASSERT_EQ(CrossTermWeights[k], 0.0) << k;
    // CrossTermWeightZeroBeyond itself gives 0, while the next smaller double still gives a
    // positive weight, so the cutoff is sharp.
    EXPECT_EQ(crossTermWeight(CrossTermWeightZeroBeyond, 3), 0.0);
    EXPECT_GT(crossTermWeight(std::nextafter(CrossTermWeightZeroBeyond, 0.0), 3), 0.0);
}

namespace
{
// Row-major lookup: the row times BandCount, plus the column.
double matrixAt(std::size_t row, std::size_t column)
{
    return getCepstralMatrix(3)[row * BandCount + column];
}
} // namespace

TEST(CepstralMatrix, RowsSumToNearlyZero)
{
    for (std::size_t i = 0; i < BandCount; ++i)
    {
        double sum = 0.0, largest = 0.0;
        for (std::size_t j = 0; j < BandCount; ++j)
        {
            sum += matrixAt(i, j);
            largest = std::max(largest, std::abs(matrixAt(i, j)));
        }
        // Each row's sum is measured against its largest entry, because entry sizes vary widely
        // between rows.
        EXPECT_LT(std::abs(sum), 1e-9 * largest) << i;
    }
}

TEST(CepstralMatrix, DiagonalPeaksAt50HzAndFallsAsOneOverF)
{
    // Listed: 0.6027 at 31.5 Hz, 1.9246 at 40, 2.1625 at 50, 0.0101 at 12.5 kHz,
    // 0.0046 at 16 kHz. Our taper of the lowest bands is gentler at 31.5 Hz.
    EXPECT_NEAR(matrixAt(0, 0), 0.6027, 0.3);
    EXPECT_NEAR(matrixAt(1, 1), 1.9246, 0.1 * 1.9246);
    EXPECT_NEAR(matrixAt(2, 2), 2.1625, 0.1 * 2.1625);
    EXPECT_NEAR(matrixAt(26, 26), 0.0101, 0.15 * 0.0101);
    EXPECT_NEAR(matrixAt(27, 27), 0.0046, 0.1 * 0.0046);

    // Band 2 (50 Hz) has the largest diagonal entry, and from band 3 on each diagonal entry is
    // below the one before it.
    for (std::size_t i = 0; i < BandCount; ++i)
    {
        if (i != 2)
        {
            EXPECT_LT(matrixAt(i, i), matrixAt(2, 2)) << i;
        }
    }
    for (std::size_t i = 3; i < BandCount; ++i)
        EXPECT_LT(matrixAt(i, i), matrixAt(i - 1, i - 1)) << i;

    // Between 200 Hz and 10 kHz the diagonal times the band centre stays put.
    const ValueArray& f = getBandFrequencies(3);
    // Bands 8 to 25 run from 200 Hz to 10 kHz. An entry times its centre near 133 means the
    // entries fall as 1/f, for example about 0.133 at 1 kHz.
    for (std::size_t i = 8; i <= 25; ++i)
        EXPECT_NEAR(matrixAt(i, i) * f[i], 133.0, 10.0) << f[i];
}
