/*
 * Checks the cross-power summation of arrivals and the result sets built from it.
 * ArrivalsSumCrossPower is compared with the reference sum on edge cases of the formula.
 * DataSetImpl::sumChunk is tested for filling only its range, for how often it reads the cancel
 * flag, and for giving the same result on a thread pool as serially. getValues and getRange are
 * checked over the band selections and over empty, silent and unsupported inputs. The helpers
 * build arrivals from per-band amplitudes and delays, with a frequency mask.
 */
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/EngineThread.h"

#include "acoustics/core/UnitConversions.h"
#include "acoustics/tests/ReferenceCrossPower.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>

using namespace quanvel::acoustics;

namespace
{

constexpr std::size_t kBands = 28;

Arrival makeArrival(const std::vector<double>& amplitudes, const std::vector<double>& delays,
                    std::uint32_t mask = FrequencyMask::AllBands)
{
    ValueArray level(amplitudes.size()), phase(delays.size());
    for (std::size_t b = 0; b < amplitudes.size(); ++b)
        level[b] = amplitudes[b];
    for (std::size_t b = 0; b < delays.size(); ++b)
        phase[b] = delays[b];
    // Levels are given as pressure amplitudes and phases as delays in seconds. The summation
    // squares the amplitudes, so an amplitude of 0.3 gives a power of 0.09.
    BandSpectrum spectrum(std::move(level), std::move(phase), LevelUnit::Amplitude, PhaseUnit::Delay);
    spectrum.setMask(FrequencyMask(mask));
    // Empty amplitude and delay vectors give an arrival without a spectrum, which the edge cases
    // use.
    return Arrival({}, {}, std::move(spectrum));
}

Arrival flatArrival(double amplitude, double delay, std::uint32_t mask = FrequencyMask::AllBands)
{
    return makeArrival(std::vector<double>(kBands, amplitude), std::vector<double>(kBands, delay), mask);
}

// Arrivals like those of loudspeaker arrays at one point: groups of transducers
// a few milliseconds apart, groups far apart, levels varying over the bands.
std::vector<Arrival> randomArrivals(std::mt19937& rng, std::size_t count, double spreadSeconds, bool mixedMasks)
{
    std::uniform_real_distribution<double> amplitude(0.01, 1.0), delay(0.0, spreadSeconds), tilt(-0.3, 0.3);
    // All bands, the low sixteen, bands 16 to 27, and band 0 alone. The middle two share no band.
    const std::uint32_t masks[] = { FrequencyMask::AllBands, 0x0000FFFFu, 0x0FFF0000u, 0x00000001u };
    std::vector<Arrival> arrivals;
    for (std::size_t j = 0; j < count; ++j)
    {
        const double a = amplitude(rng), t = delay(rng), slope = tilt(rng);
        std::vector<double> levels(kBands), delays(kBands);
        for (std::size_t b = 0; b < kBands; ++b)
        {
            // Levels tilt by up to ±0.3 per ten bands. Delays shift by 0, 10 or 20 µs over each
            // three bands, so phases differ between bands.
            levels[b] = a * std::exp(slope * static_cast<double>(b) / 10.0);
            delays[b] = t + 1e-5 * static_cast<double>(b % 3);
        }
        arrivals.push_back(makeArrival(levels, delays, mixedMasks ? masks[rng() % 4] : FrequencyMask::AllBands));
    }
    return arrivals;
}

// Every result slot of the set, once per chunk of the range.
void sumAll(DataSetImpl& set, const ArrivalsList& list, std::uint64_t maxArrivals, std::size_t chunk)
{
    std::atomic<bool> cancelled { false };
    // The last chunk's end may pass the list's size; sumChunk accepts that, as tested further
    // down.
    for (std::size_t first = 0; first < list.size(); first += chunk)
        set.sumChunk(list, first, first + chunk, cancelled, maxArrivals);
}

ArrivalsList pointsWithPowers(const std::vector<std::vector<double>>& powers)
{
    ArrivalsList list;
    std::uint64_t id = 500;
    for (const auto& p : powers)
    {
        std::vector<double> amplitudes(kBands);
        for (std::size_t b = 0; b < kBands; ++b)
            amplitudes[b] = std::sqrt(p[b]);
        list.push_back({ id++, { makeArrival(amplitudes, std::vector<double>(kBands, 0.001)) } });
    }
    return list;
}

// Band b holds (b + 1) times the reference power 4e-10, times factor.
std::vector<double> rampPowers(double factor)
{
    std::vector<double> p(kBands);
    for (std::size_t b = 0; b < kBands; ++b)
        p[b] = 4e-10 * static_cast<double>(b + 1) * factor;
    return p;
}

double db(double ratio) { return 10.0 * std::log10(ratio); }

} // namespace

TEST(ArrivalsSum, EdgeCasesOfTheFormula)
{
    const double a = 0.3;
    struct Case
    {
        const char* what;
        std::vector<Arrival> arrivals;
        double expected; // in every band
    };
    // Two equal arrivals with the same delay add coherently: (2a)² = 4a². A pair with no common
    // band adds as powers, 2a², in every band. A first arrival without a spectrum leaves every
    // band at zero, while a later empty one leaves the first arrival's a².
    const Case cases[] = {
        { "no arrivals", {}, 0.0 },
        { "one arrival", { flatArrival(a, 0.004) }, a * a },
        { "two equal arrivals", { flatArrival(a, 0.002), flatArrival(a, 0.002) }, 4 * a * a },
        { "masks without a common band", { flatArrival(a, 0.002, 0x0000FFFFu), flatArrival(a, 0.002, 0xFFFF0000u) }, 2 * a * a },
        { "first arrival without spectrum", { makeArrival({}, {}), flatArrival(a, 0.0) }, 0.0 },
        { "later arrival without spectrum adds nothing", { flatArrival(a, 0.0), makeArrival({}, {}) }, a * a },
    };
    for (const auto& c : cases)
        for (const auto& sum : { ArrivalsSumCrossPower().sum(c.arrivals), reference::crossPowerSum(c.arrivals) })
        {
            ASSERT_EQ(sum.getLevel().getCount(), kBands) << c.what;
            for (std::size_t b = 0; b < kBands; ++b)
                EXPECT_NEAR(sum.getLevel()[b], c.expected, 1e-12) << c.what << ", band " << b;
        }
}

TEST(ArrivalsSum, PairsBeyondTheWeightedRangeOnlyAddPower)
{
    // 0.25 s apart: more than 5.51 cycles in every band from 31.5 Hz up.
    const std::vector<Arrival> arrivals { flatArrival(0.5, 0.0), flatArrival(0.5, 0.25) };
    const auto sum = ArrivalsSumCrossPower().sum(arrivals);
    for (std::size_t b = 0; b < kBands; ++b)
        EXPECT_DOUBLE_EQ(sum.getLevel()[b], 0.5);
}

TEST(SumChunk, FillsIdsAndSpectraOfItsRangeOnly)
{
    ArrivalsList list;
    for (std::uint64_t i = 0; i < 6; ++i)
        list.push_back({ 1000 + i, { flatArrival(0.1 * static_cast<double>(i + 1), 0.0) } });
    list[3].arrivals.clear(); // a point that no array reaches

    DataSetImpl set;
    std::atomic<bool> cancelled { false };
    // The range 2 to 5 fills slots 2, 3 and 4, yet the set is sized to the whole list of six.
    // Unfilled slots keep id 0 and a dB level unit. Slot 2 holds 0.3² = 0.09. Slot 3, which has no
    // arrivals, gets power unit and zero level.
    set.sumChunk(list, 2, 5, cancelled, 1);
    ASSERT_EQ(set.size(), 6u);
    for (std::size_t i : { 0u, 1u, 5u })
    {
        EXPECT_EQ(set.getResult(i).pointId, 0u);
        EXPECT_EQ(set.getResult(i).spectrum.getLevelUnit(), LevelUnit::Db);
    }
    EXPECT_EQ(set.getResult(2).pointId, 1002u);
    EXPECT_NEAR(set.getResult(2).spectrum.getLevel()[7], 0.09, 1e-12);
    EXPECT_EQ(set.getResult(3).pointId, 1003u);
    EXPECT_EQ(set.getResult(3).spectrum.getLevelUnit(), LevelUnit::Power);
    EXPECT_EQ(set.getResult(3).spectrum.getLevel()[7], 0.0);

    // The end may lie beyond the list; an empty list changes nothing.
    set.sumChunk(list, 4, 100, cancelled, 1);
    EXPECT_EQ(set.getResult(5).pointId, 1005u);
    DataSetImpl none;
    none.sumChunk({}, 0, 10, cancelled, 1);
    EXPECT_EQ(none.size(), 0u);
}

TEST(SumChunk, CancelFlagIsReadLessOftenTheFewerArrivals)
{
    struct Case
    {
        std::uint64_t maxArrivals;
        std::size_t mask;
    };
    // The mask roughly halves as maxArrivals doubles: 511 up to 1, 255 for 2 and 3, 127 for 4. It
    // reaches 0 from 512 on, which checks at every point.
    const Case cases[] = { { 0, 511 }, { 1, 511 }, { 2, 255 }, { 3, 255 }, { 4, 127 }, { 256, 1 },
                           { 511, 1 }, { 512, 0 }, { 1000, 0 }, { ~std::uint64_t(0), 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(DataSetImpl::cancelCheckMask(c.maxArrivals), c.mask) << c.maxArrivals;

    // With the flag already set, a chunk from point 1 runs up to the next check.
    ArrivalsList list;
    for (std::uint64_t i = 0; i < 1100; ++i)
        list.push_back({ i + 1, { flatArrival(0.5, 0.0) } });
    const std::atomic<bool> cancelled { true };
    const struct
    {
        std::uint64_t maxArrivals;
        std::size_t firstUnfilled;
    } runs[] = { { 1, 512 }, { 3, 256 }, { 1000, 1 } };
    for (const auto& r : runs)
    {
        DataSetImpl set;
        set.sumChunk(list, 1, list.size(), cancelled, r.maxArrivals);
        for (std::size_t i = 1; i < r.firstUnfilled; ++i)
            ASSERT_EQ(set.getResult(i).pointId, i + 1) << r.maxArrivals;
        EXPECT_EQ(set.getResult(r.firstUnfilled).pointId, 0u) << r.maxArrivals;
        EXPECT_EQ(set.getResult(1099).pointId, 0u) << r.maxArrivals;
        DataSetImpl fromZero;
        fromZero.sumChunk(list, 0, list.size(), cancelled, r.maxArrivals);
        // Index 0 passes every mask, so a run from 0 with the flag set fills nothing.
        EXPECT_EQ(fromZero.getResult(0).pointId, 0u) << "point 0 is a check point";
    }
}

TEST(SumChunk, ChunksOnThePoolGiveTheSerialResult)
{
    std::mt19937 rng(7);
    ArrivalsList list;
    for (std::uint64_t i = 0; i < 300; ++i)
        list.push_back({ i + 1, randomArrivals(rng, 1 + i % 7, 0.02, i % 2 == 0) });

    DataSetImpl serial;
    // The serial result is one chunk covering all 300 points.
    sumAll(serial, list, 7, list.size());

    auto parallel = std::make_shared<DataSetImpl>();
    {
        EngineThread engine(4);
        for (std::size_t first = 0; first < list.size(); first += 37)
            engine.addJob([parallel, &list, first](std::atomic<bool>& cancelled) {
                // Chunks of 37 give disjoint ranges, so each slot is written by exactly one job.
                // The comparison with the serial result can therefore be exact.
                parallel->sumChunk(list, first, first + 37, cancelled, 7);
            });
        engine.waitForAll(-1);
    }
    ASSERT_EQ(parallel->size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(parallel->getResult(i).pointId, i + 1);
        for (std::size_t b = 0; b < kBands; ++b)
            EXPECT_EQ(parallel->getResult(i).spectrum.getLevel()[b], serial.getResult(i).spectrum.getLevel()[b]);
    }
}

TEST(DataSetValues, BandSelections)
{
    DataSetImpl set;
    sumAll(set, pointsWithPowers({ rampPowers(1.0), rampPowers(10.0) }), 1, 10);
    struct Case
    {
        int bandType;
        double frequency;
        double expectedRatio; // power of the first point over 4e-10
    };
    // Third-octave selections pick one band. 1100 Hz takes the next centre above, 1250 Hz.
    // Anything above every centre falls back to band 0. Octave selections sum a band with its two
    // neighbours, or with one neighbour at either end. Type -2 sums 800 Hz to 5 kHz (bands 14 to
    // 22), and type -1 sums all bands, 1 + … + 28 = 406.
    const Case cases[] = {
        { 3, 1000.0, 16 },          // the 1 kHz band, index 15
        { 3, 1100.0, 17 },          // the next centre above: 1250 Hz
        { 3, 31.5, 1 },
        { 3, 20000.0, 1 },          // above every centre: the first band
        { 1, 1000.0, 15 + 16 + 17 }, // 800, 1000 and 1250 Hz
        { 1, 31.5, 1 + 2 },          // the lowest octave has no band below it
        { 1, 16000.0, 27 + 28 },     // nor the highest one above it
        { 1, 20000.0, 1 + 2 },
        { -2, 0.0, 15 + 16 + 17 + 18 + 19 + 20 + 21 + 22 + 23 }, // 800 Hz to 5 kHz
        { -1, 0.0, 28 * 29 / 2 },
    };
    for (const auto& c : cases)
    {
        // The three prefilled entries must be replaced: the output ends up with one entry per
        // point.
        std::vector<ValueEntry> out { { 1, 1.0 }, { 2, 2.0 }, { 3, 3.0 } };
        set.getValues(out, c.bandType, c.frequency);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].pointId, 500u);
        EXPECT_EQ(out[1].pointId, 501u);
        EXPECT_NEAR(out[0].value, db(c.expectedRatio), 1e-9) << c.bandType << " at " << c.frequency << " Hz";
        // The second point carries ten times the power, so it reads exactly 10 dB more.
        EXPECT_NEAR(out[1].value, db(c.expectedRatio) + 10.0, 1e-9) << c.bandType << " at " << c.frequency << " Hz";
        double minimum = 0, maximum = 0;
        set.getRange(minimum, maximum);
        EXPECT_DOUBLE_EQ(minimum, out[0].value);
        EXPECT_DOUBLE_EQ(maximum, out[1].value);
    }
}

TEST(DataSetValues, RangeOfLevelsAllBelowZeroDb)
{
    DataSetImpl set;
    sumAll(set, pointsWithPowers({ rampPowers(1e-3), rampPowers(1e-2) }), 1, 10);
    std::vector<ValueEntry> out;
    set.getValues(out, 3, 1000.0);
    double minimum = 0, maximum = 0;
    set.getRange(minimum, maximum);
    // The range is not clamped at zero: 16e-3 gives about -18 dB and 16e-2 gives about -8 dB.
    EXPECT_NEAR(minimum, db(16e-3), 1e-9);
    EXPECT_NEAR(maximum, db(16e-2), 1e-9);
    EXPECT_LT(maximum, 0.0);
}

TEST(DataSetValues, PointWithoutArrivalsIsZeroDb)
{
    ArrivalsList list { { 9, {} } };
    DataSetImpl set;
    sumAll(set, list, 0, 1);
    for (int bandType : { -2, -1, 1, 3 })
    {
        std::vector<ValueEntry> out;
        set.getValues(out, bandType, 1000.0);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].pointId, 9u);
        // A point that no array reaches reads 0 dB in every selection rather than negative
        // infinity.
        EXPECT_EQ(out[0].value, 0.0) << bandType;
    }
}

TEST(DataSetValues, EmptySetAndUnsupportedBandType)
{
    DataSetImpl empty;
    std::vector<ValueEntry> out { { 1, 5.0 } };
    empty.getValues(out, 3, 1000.0);
    // An empty set clears the output and leaves the range at double's max and lowest, with nothing
    // to narrow it.
    EXPECT_TRUE(out.empty());
    double minimum = 0, maximum = 0;
    empty.getRange(minimum, maximum);
    EXPECT_EQ(minimum, std::numeric_limits<double>::max());
    EXPECT_EQ(maximum, std::numeric_limits<double>::lowest());

    DataSetImpl set;
    sumAll(set, pointsWithPowers({ rampPowers(1.0) }), 1, 1);
    set.getValues(out, 3, 1000.0);
    std::vector<ValueEntry> kept { { 1, 5.0 }, { 2, 6.0 } };
    // An unsupported band type leaves both the output and the range as they were.
    set.getValues(kept, 6, 1000.0); // results have no 1/6-octave selection
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].value, 5.0);
    EXPECT_EQ(kept[1].value, 6.0);
    set.getRange(minimum, maximum);
    EXPECT_NEAR(maximum, db(16), 1e-9); // the range of the last selection stays
}

TEST(DataSetValues, NewSetHasZeroRangeAndACreationTime)
{
    const DataSetImpl set;
    double minimum = 1, maximum = 1;
    set.getRange(minimum, maximum);
    // A new set reports a range of 0 to 0, unlike an empty set after getValues, which reports max
    // and lowest.
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 0.0);
    EXPECT_GT(set.getCreationTime(), 0);
}
