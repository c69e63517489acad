/*
 * Tests the value containers and unit conversions beneath BandSpectrum. ValueArray is a counted
 * array of doubles with element-wise and scalar arithmetic. BandSpectrum pairs a level array and a
 * phase array, one value per band, with their units, a mask and the shared third-octave frequency
 * table. The free functions in UnitConversions convert levels, times, delays and phases, and
 * BandSpectrum::convert applies them over its bands.
 */
#include "acoustics/core/BandSpectrum.h"
#include "acoustics/core/BandTables.h"
#include "acoustics/core/UnitConversions.h"
#include "acoustics/core/ValueArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quanvel::acoustics;

namespace
{
// Copies a vector into a ValueArray of the same count, so test cases can be written as lists.
ValueArray arrayOf(const std::vector<double>& values)
{
    ValueArray a(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        a[i] = values[i];
    return a;
}

std::vector<double> valuesOf(const ValueArray& a)
{
    return std::vector<double>(a.begin(), a.end());
}
} // namespace

TEST(ValueArray, ElementWiseOperationsNeedEqualNonZeroCounts)
{
    const ValueArray base = arrayOf({1, 2, 3});
    struct Case
    {
        const char* name;
        ValueArray other;
        std::vector<double> plus, minus, times;
    };
    // Element-wise operators act only when both counts match. A shorter, longer or empty operand
    // leaves the left side unchanged rather than partly updating it.
    const Case cases[] = {
        {"same size", arrayOf({1, 1, 2}), {2, 3, 5}, {0, 1, 1}, {1, 2, 6}},
        {"shorter", arrayOf({1, 1}), {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
        {"longer", arrayOf({1, 1, 1, 1}), {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
        {"empty", ValueArray(), {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases)
    {
        ValueArray a = base, s = base, m = base;
        a += c.other;
        s -= c.other;
        m *= c.other;
        EXPECT_EQ(valuesOf(a), c.plus) << c.name;
        EXPECT_EQ(valuesOf(s), c.minus) << c.name;
        EXPECT_EQ(valuesOf(m), c.times) << c.name;
    }

    // Two empty arrays stay empty: equal counts of zero change nothing.
    ValueArray empty;
    empty += ValueArray();
    EXPECT_TRUE(empty.isEmpty());
}

TEST(ValueArray, ScalarOperationsTouchEveryElement)
{
    // Starting at 2, adding 1 and then multiplying by 3 gives 9 in each of the four elements.
    ValueArray a(4, 2.0);
    a += 1.0;
    a *= 3.0;
    EXPECT_EQ(valuesOf(a), (std::vector<double>{9, 9, 9, 9}));
}

TEST(ValueArray, CopiesAreIndependentAndMovesLeaveNothing)
{
    ValueArray a = arrayOf({1, 2});
    ValueArray copy = a;
    copy[0] = 5;
    EXPECT_EQ(a[0], 1);

    ValueArray moved = std::move(a);
    EXPECT_EQ(moved.getCount(), 2u);
    EXPECT_EQ(a.getCount(), 0u); // NOLINT(bugprone-use-after-move): the moved-from state is part of the contract
}

TEST(BandSpectrum, ConstructorsKeepOneValuePerBand)
{
    // A spectrum needs BandCount (28) levels and 28 phases. If either count is off, both arrays
    // are emptied and the spectrum reports itself unusable.
    const BandSpectrum mismatched(ValueArray(27, 1.0), ValueArray(28, 0.0), LevelUnit::Amplitude, PhaseUnit::Delay);
    EXPECT_TRUE(mismatched.getLevel().isEmpty());
    EXPECT_TRUE(mismatched.getPhase().isEmpty());
    EXPECT_FALSE(mismatched.isUsable());

    const BandSpectrum bothWrong(ValueArray(10, 1.0), ValueArray(10, 0.0), LevelUnit::Amplitude, PhaseUnit::Delay);
    EXPECT_TRUE(bothWrong.getLevel().isEmpty());

    const BandSpectrum taken(ValueArray(28, 2.0), ValueArray(28, 1e-3), LevelUnit::Db, PhaseUnit::Delay);
    EXPECT_EQ(taken.getLevel().getCount(), 28u);
    EXPECT_EQ(taken.getLevelUnit(), LevelUnit::Db);
    // A new spectrum has every mask bit set. It refers to the single table returned by
    // getBandFrequencies(3), and its copies refer to the same table.
    EXPECT_EQ(taken.getMask().getBits(), 0xFFFFFFFFu);
    EXPECT_EQ(&taken.getFrequencies(), &getBandFrequencies(3));

    // The unit-and-value constructor fills all 28 bands with that value, with zero phase held as
    // delay.
    const BandSpectrum flat(LevelUnit::Power, 0.5);
    EXPECT_EQ(valuesOf(flat.getLevel()), std::vector<double>(28, 0.5));
    EXPECT_EQ(valuesOf(flat.getPhase()), std::vector<double>(28, 0.0));
    EXPECT_EQ(flat.getPhaseUnit(), PhaseUnit::Delay);

    const BandSpectrum zero(LevelUnit::Db, PhaseUnit::Phase);
    EXPECT_EQ(valuesOf(zero.getLevel()), std::vector<double>(28, 0.0));
    EXPECT_EQ(zero.getPhaseUnit(), PhaseUnit::Phase);

    const BandSpectrum copy = taken;
    EXPECT_EQ(copy.getLevel(), taken.getLevel());
    EXPECT_EQ(&copy.getFrequencies(), &getBandFrequencies(3));
}

TEST(BandSpectrum, ConvertAmplitudeToDbAndBack)
{
    ValueArray level(28, 1.0);
    level[1] = 0.5;
    level[2] = 0.0;
    BandSpectrum s(std::move(level), ValueArray(28, 0.0), LevelUnit::Amplitude, PhaseUnit::Delay);

    // 0.5 as an amplitude is 20 log10 0.5 = -6.0206 dB. A zero amplitude maps to 0 dB instead of
    // minus infinity.
    s.convert(LevelUnit::Db, PhaseUnit::Delay);
    EXPECT_EQ(s.getLevelUnit(), LevelUnit::Db);
    EXPECT_NEAR(s.getLevel()[0], 0.0, 1e-12);
    EXPECT_NEAR(s.getLevel()[1], -6.0206, 1e-4);
    EXPECT_NEAR(s.getLevel()[2], 0.0, 1e-12);

    // Converting back turns that 0 dB into amplitude 1, so a zero level does not survive the round
    // trip.
    s.convert(LevelUnit::Amplitude, PhaseUnit::Delay);
    EXPECT_NEAR(s.getLevel()[0], 1.0, 1e-12);
    EXPECT_NEAR(s.getLevel()[1], 0.5, 1e-12);
    EXPECT_NEAR(s.getLevel()[2], 1.0, 1e-12);
}

TEST(BandSpectrum, ConvertBetweenAllLevelUnits)
{
    // 2 as an amplitude is 4 as a power and 6.0206 dB.
    const double inUnit[3] = {2.0, 4.0, 20.0 * std::log10(2.0)};
    // The unit codes 0, 1 and 2 index inUnit, so this loop relies on amplitude, power and dB
    // having those codes in that order.
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to)
        {
            // converted returns a new spectrum and leaves s in its own unit, whereas convert
            // changes a spectrum in place.
            BandSpectrum s(from, inUnit[from]);
            const BandSpectrum c = s.converted(to);
            EXPECT_EQ(c.getLevelUnit(), to);
            EXPECT_NEAR(c.getLevel()[7], inUnit[to], 1e-12) << from << " -> " << to;
            EXPECT_EQ(s.getLevelUnit(), from) << "converted must leave the original";
        }
}

TEST(BandSpectrum, ConvertPhaseAndDelayOverTheNominalCentres)
{
    BandSpectrum s(LevelUnit::Amplitude, 1.0);
    s.getPhase() += 1e-3; // 1 ms in every band
    // Phase is 2 pi f times the delay at each nominal centre. 1 ms at 1 kHz gives 2 pi; at 31.5 Hz
    // it gives 2 pi times 0.0315.
    s.convert(LevelUnit::Amplitude, PhaseUnit::Phase);
    EXPECT_EQ(s.getPhaseUnit(), PhaseUnit::Phase);
    EXPECT_NEAR(s.getPhase()[15], 2.0 * M_PI, 1e-12);        // 1 kHz
    EXPECT_NEAR(s.getPhase()[0], 2.0 * M_PI * 0.0315, 1e-12); // 31.5 Hz
    s.convert(LevelUnit::Amplitude, PhaseUnit::Delay);
    EXPECT_NEAR(s.getPhase()[27], 1e-3, 1e-15);
}

TEST(BandSpectrum, ConvertIgnoresEmptySpectraAndUnknownUnits)
{
    BandSpectrum empty(ValueArray(), ValueArray(), LevelUnit::Amplitude, PhaseUnit::Delay);
    // An empty spectrum ignores the request and keeps its units.
    empty.convert(LevelUnit::Db, PhaseUnit::Phase);
    EXPECT_EQ(empty.getLevelUnit(), LevelUnit::Amplitude);
    EXPECT_EQ(empty.getPhaseUnit(), PhaseUnit::Delay);

    BandSpectrum s(LevelUnit::Amplitude, 0.5);
    // Unknown unit codes leave both units and all values as they were.
    s.convert(7, 3);
    EXPECT_EQ(s.getLevelUnit(), LevelUnit::Amplitude);
    EXPECT_EQ(s.getPhaseUnit(), PhaseUnit::Delay);
    EXPECT_EQ(s.getLevel()[0], 0.5);
}

TEST(UnitConversions, ScalarLevels)
{
    struct Case
    {
        int from;
        double value;
        int to;
        double ref;
        double expected;
    };
    // Power and dB use 10 log10 of the value over the reference: 4e-8 over 4e-10 is 100, giving 20
    // dB. Amplitude uses 20 log10, so 10 gives 20 dB and 6 dB gives 10^0.3 = 1.995. Values of zero
    // or less give 0 dB, or amplitude 0. A reference of 0 is taken as 1, and an unknown source
    // code returns the value unchanged.
    const Case cases[] = {
        {LevelUnit::Power, 4e-10, LevelUnit::Db, 4e-10, 0.0},
        {LevelUnit::Power, 4e-8, LevelUnit::Db, 4e-10, 20.0},
        {LevelUnit::Db, 20.0, LevelUnit::Power, 4e-10, 4e-8},
        {LevelUnit::Db, 6.0, LevelUnit::Amplitude, 1.0, 1.9952623149688795},
        {LevelUnit::Amplitude, 10.0, LevelUnit::Db, 1.0, 20.0},
        {LevelUnit::Amplitude, -3.0, LevelUnit::Db, 1.0, 0.0},   // never minus infinity
        {LevelUnit::Power, 0.0, LevelUnit::Db, 4e-10, 0.0},
        {LevelUnit::Amplitude, 0.0, LevelUnit::Db, 0.0, 0.0},    // reference 0 counts as 1
        {LevelUnit::Amplitude, 100.0, LevelUnit::Db, 0.0, 40.0},
        {LevelUnit::Amplitude, 3.0, LevelUnit::Power, 1.0, 9.0},
        {LevelUnit::Power, 9.0, LevelUnit::Amplitude, 1.0, 3.0},
        {LevelUnit::Power, -9.0, LevelUnit::Amplitude, 1.0, 0.0},
        {LevelUnit::Db, 3.0, LevelUnit::Db, 1.0, 3.0},
        {5, 3.0, LevelUnit::Db, 1.0, 3.0}, // unknown code
    };
    for (const auto& c : cases)
        EXPECT_NEAR(convertLevel(c.from, c.value, c.to, c.ref), c.expected, 1e-12 * std::abs(c.expected) + 1e-20)
            << c.from << " " << c.value << " -> " << c.to;
}

TEST(UnitConversions, ArrayConversionsRefuseMissingInput)
{
    double v[2] = {1.0, 2.0};
    // Array conversions return false for a null pointer, a count of zero or an unknown unit code,
    // and leave the data alone.
    EXPECT_FALSE(dbToAmplitude(nullptr, 2, 1.0));
    EXPECT_FALSE(powerToDb(v, 0, 1.0));
    EXPECT_FALSE(amplitudeToPower(nullptr, 1));
    EXPECT_FALSE(convertLevels(LevelUnit::Db, v, 3, 2, 1.0));
    EXPECT_FALSE(convertLevels(-1, v, LevelUnit::Db, 2, 1.0));
    EXPECT_FALSE(convertLevels(LevelUnit::Db, nullptr, LevelUnit::Power, 2, 1.0));
    // Converting to the same unit succeeds without touching the values.
    EXPECT_TRUE(convertLevels(LevelUnit::Db, v, LevelUnit::Db, 2, 1.0));
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 2.0);
    EXPECT_TRUE(convertLevels(LevelUnit::Amplitude, v, LevelUnit::Power, 2, 1.0));
    EXPECT_EQ(v[1], 4.0);
}

TEST(UnitConversions, Time)
{
    struct Case
    {
        int from;
        double value;
        int to;
        double expected;
    };
    // Conversions use factors of 1000 between seconds, milliseconds and microseconds. An unknown
    // code on either side returns the value as given.
    const Case cases[] = {
        {TimeUnit::Milliseconds, 2.5, TimeUnit::Seconds, 0.0025},
        {TimeUnit::Microseconds, 1500, TimeUnit::Milliseconds, 1.5},
        {TimeUnit::Seconds, 0.25, TimeUnit::Microseconds, 250000},
        {TimeUnit::Microseconds, 250000, TimeUnit::Seconds, 0.25},
        {TimeUnit::Seconds, 3, TimeUnit::Seconds, 3},
        {TimeUnit::Seconds, 3, 4, 3},
        {-1, 3, TimeUnit::Milliseconds, 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(convertTime(c.from, c.value, c.to), c.expected) << c.from << " -> " << c.to;
}

TEST(UnitConversions, DelayAndPhase)
{
    const double f[3] = {100.0, 0.0, 1000.0};
    double ms[3] = {1.0, 1.0, 0.25};
    // The last argument sets the delay unit: 1 reads milliseconds and 0 reads seconds. 1 ms at 100
    // Hz is 2 pi times 0.1 radians, and a frequency of 0 gives phase 0.
    ASSERT_TRUE(delayToPhase(ms, f, 3, 1));
    EXPECT_NEAR(ms[0], 2.0 * M_PI * 0.1, 1e-12);
    EXPECT_EQ(ms[1], 0.0);
    EXPECT_NEAR(ms[2], M_PI / 2.0, 1e-12);

    ASSERT_TRUE(phaseToDelay(ms, f, 3, 1));
    EXPECT_NEAR(ms[0], 1.0, 1e-12);
    EXPECT_EQ(ms[1], 0.0); // f = 0: no delay, no division by zero
    EXPECT_NEAR(ms[2], 0.25, 1e-12);

    double s[1] = {M_PI};
    // In seconds, pi radians at 100 Hz is half of a 10 ms period, 0.005 s.
    ASSERT_TRUE(phaseToDelay(s, f, 1, 0));
    EXPECT_NEAR(s[0], 0.005, 1e-15);

    // Null data or a count of zero returns false.
    EXPECT_FALSE(delayToPhase(nullptr, f, 3, 0));
    EXPECT_FALSE(phaseToDelay(s, f, 0, 0));
}
