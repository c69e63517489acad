/*
 * Tests the Environment settings object and the speedOfSound and airAbsorption functions. The
 * tests cover defaults, humidity clamping, ignored NaN input, a fixed speed for impossible air,
 * notification only on a real change, and caching of the third-octave absorption until a change.
 * They also read from several threads while another thread writes. Recorder registers itself as a
 * listener and queries the environment inside each notification. This shows that the environment
 * can be re-entered and that the new value is already stored when listeners hear of it.
 */
#include "acoustics/core/AirAbsorption.h"
#include "acoustics/core/ChangeCodes.h"
#include "acoustics/core/Environment.h"
#include "acoustics/core/SpeedOfSound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace quanvel::acoustics;

namespace
{
// Records every code and what the environment says while it is being notified.
struct Recorder : PropChangeListener
{
    // Registering in the constructor and removing in the destructor makes the listener live
    // exactly as long as the Recorder.
    explicit Recorder(Environment& e) : environment(e) { environment.addListener(this); }
    ~Recorder() { environment.removeListener(this); }
    void propChanged(int code) override
    {
        codes.push_back(code);
        // temperatureSeen lets a test check which value the environment holds at notification
        // time.
        temperatureSeen = environment.getTemperature(); // re-entering the environment lock
    }

    Environment& environment;
    std::vector<int> codes;
    double temperatureSeen = 0.0;
};
} // namespace

TEST(Environment, Defaults)
{
    Environment e;
    EXPECT_EQ(e.getTemperature(), 22.0);
    EXPECT_EQ(e.getHumidity(), 50.0);
    EXPECT_FALSE(e.getAirAbsorptionEnabled());
    // The inverse is turned back into a speed: 22 °C at 50 % gives 345.287 m/s, as in the
    // speedOfSound cases.
    EXPECT_NEAR(1.0 / e.getInverseSpeedOfSound(), 345.287, 5e-4);
    // The defaults were announced as a change.
    EXPECT_TRUE(e.getChangeBits().test(EnvironmentChanged));
}

TEST(Environment, TheProcessWideEnvironmentIsOne)
{
    EXPECT_EQ(&getEnvironment(), &getEnvironment());
}

TEST(SpeedOfSound, DryHumidAndExtrapolated)
{
    struct Case
    {
        double celsius, humidity, expected;
    };
    // The expected speeds must match within 5e-4 m/s. The dry 20 °C value comes from 331.45 *
    // sqrt(293.15/273.15), about 343.370.
    const Case cases[] = {
        {20, 0, 331.45 * std::sqrt(293.15 / 273.15)}, // 343.370
        {20, 100, 344.656},
        {45, 50, 360.293}, // beyond the table: the 30-40 interval extrapolated
        {22, 50, 345.287},
        {0, 0, 331.45},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(speedOfSound(c.celsius, c.humidity), c.expected, 5e-4) << c.celsius << " " << c.humidity;
    EXPECT_NEAR(speedOfSound(20, 0), 343.370, 5e-4);

    // Humidity makes sound faster, and more so in warm air.
    EXPECT_GT(speedOfSound(20, 50), speedOfSound(20, 0));
    EXPECT_GT(speedOfSound(35, 50) - speedOfSound(35, 0), speedOfSound(10, 50) - speedOfSound(10, 0));
    // Below 5 degrees the first interval is extrapolated; NaN takes it as well.
    EXPECT_LT(speedOfSound(-10, 50), speedOfSound(5, 50));
    // A NaN temperature flows through to a NaN speed rather than a fallback.
    EXPECT_TRUE(std::isnan(speedOfSound(std::nan(""), 50)));
}

TEST(Environment, ImpossibleAirFallsBackToAFixedSpeed)
{
    for (double celsius : {-273.15, -300.0, 2000.0})
    {
        Environment e;
        e.set(false, celsius, celsius == -273.15 ? 0.0 : 50.0);
        // Exact equality shows that the inverse is a fixed constant, not a computed one, while the
        // given temperature is still stored.
        EXPECT_EQ(e.getInverseSpeedOfSound(), 0.0028985313288342647) << celsius;
        EXPECT_EQ(e.getTemperature(), celsius);
    }
}

TEST(Environment, HumidityIsClamped)
{
    struct Case
    {
        double given, stored;
    };
    // Values outside 0 to 100 are clamped: 150 is stored as 100 and -5 as 0. Values within the
    // range are kept as given.
    for (const Case& c : {Case{150, 100}, Case{-5, 0}, Case{100, 100}, Case{0, 0}, Case{37.5, 37.5}})
    {
        Environment e;
        e.setHumidity(c.given);
        EXPECT_EQ(e.getHumidity(), c.stored) << c.given;
    }
}

TEST(Environment, AnnouncesOnlyRealChanges)
{
    Environment e;
    Recorder recorder(e);

    e.setTemperature(22.0);
    e.setHumidity(50.0);
    e.setAirAbsorptionEnabled(false);
    e.set(false, 22.0, 50.0);
    e.setHumidity(120.0);
    e.setHumidity(100.0); // clamped value already stored
    // Only setHumidity(120.0), stored as 100, changes anything, so exactly one code is recorded.
    // The next call, setHumidity(100.0), repeats the stored value.
    EXPECT_EQ(recorder.codes, std::vector<int>{EnvironmentChanged});

    e.setTemperature(25.0);
    EXPECT_EQ(recorder.codes.size(), 2u);
    // The listener already sees 25.0, so values are stored before listeners are called.
    EXPECT_EQ(recorder.temperatureSeen, 25.0);
}

TEST(Environment, NanInputKeepsTheStoredValues)
{
    Environment e;
    Recorder recorder(e);
    const double inverse = e.getInverseSpeedOfSound();
    e.setTemperature(std::nan(""));
    e.setHumidity(std::nan(""));
    EXPECT_EQ(e.getTemperature(), 22.0);
    EXPECT_EQ(e.getHumidity(), 50.0);
    EXPECT_EQ(e.getInverseSpeedOfSound(), inverse);
    // NaN is ignored by both setters, with no notification.
    EXPECT_TRUE(recorder.codes.empty());
}

TEST(Environment, TogglingTheSwitchAnnouncesAndEmptiesTheCacheOnly)
{
    Environment e;
    e.set(true, 20.0, 50.0);
    const double inverse = e.getInverseSpeedOfSound();
    const ValueArray before = e.getAirAbsorption(3);
    // 28 values, one for each third-octave band.
    ASSERT_EQ(before.getCount(), 28u);

    Recorder recorder(e);
    e.setAirAbsorptionEnabled(false);
    EXPECT_EQ(recorder.codes, std::vector<int>{EnvironmentChanged});
    EXPECT_EQ(e.getInverseSpeedOfSound(), inverse);
    // Turning absorption off empties its values but leaves the speed of sound unchanged.
    EXPECT_TRUE(e.getAirAbsorption(3).isEmpty());

    e.setAirAbsorptionEnabled(true);
    EXPECT_EQ(recorder.codes.size(), 2u);
    // Turning it back on under the same air gives the same values.
    EXPECT_EQ(e.getAirAbsorption(3), before);
}

TEST(Environment, AirAbsorptionPerThirdOctaveIsCachedUntilAChange)
{
    Environment e;
    EXPECT_TRUE(e.getAirAbsorption(3).isEmpty());

    e.setAirAbsorptionEnabled(true);
    const ValueArray first = e.getAirAbsorption(3);
    ASSERT_EQ(first.getCount(), 28u);
    for (std::size_t i = 0; i < first.getCount(); ++i)
    {
        // The values are negative. The standard-table test turns them into dB/km with -value *
        // 1000, so they are attenuation per metre.
        EXPECT_LT(first[i], 0.0) << i;
        if (i > 0)
        {
            EXPECT_LT(first[i], first[i - 1]) << "absorption grows with frequency, band " << i;
        }
    }
    EXPECT_EQ(e.getAirAbsorption(3), first);
    // The key is ignored; any key gives the same third-octave result.
    EXPECT_EQ(e.getAirAbsorption(1), first); // any key: the third-octave centres

    e.setHumidity(20.0);
    const ValueArray drier = e.getAirAbsorption(3);
    ASSERT_EQ(drier.getCount(), 28u);
    EXPECT_NE(drier, first);
    EXPECT_LT(drier[27], first[27]); // dry air absorbs high frequencies more
}

TEST(AirAbsorption, MatchesTheStandardTables)
{
    // Octave-band attenuation in dB/km at 101.325 kPa (ISO 9613-2, Table 2).
    struct Case
    {
        double celsius, humidity;
        double dbPerKm[4]; // 1, 2, 4, 8 kHz
    };
    const Case cases[] = {
        {10, 70, {3.7, 9.7, 32.8, 117.0}},
        {20, 70, {5.0, 9.0, 22.9, 76.6}},
    };
    const std::vector<double> f = {1000, 2000, 4000, 8000};
    for (const auto& c : cases)
    {
        ValueArray values;
        ASSERT_TRUE(airAbsorption(c.celsius, c.humidity, f, values));
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(-values[i] * 1000.0, c.dbPerKm[i], 0.051 * c.dbPerKm[i]) << c.celsius << " C, " << f[i];
    }
}

TEST(AirAbsorption, DegenerateInput)
{
    ValueArray untouched(2, 7.0);
    // An empty frequency list returns false and leaves the output array as it was.
    EXPECT_FALSE(airAbsorption(20, 50, {}, untouched));
    EXPECT_EQ(untouched, ValueArray(2, 7.0));

    ValueArray values;
    ASSERT_TRUE(airAbsorption(20, 50, {0.0, 1000.0}, values));
    // A frequency of 0 Hz gives exactly 0 attenuation.
    EXPECT_EQ(values[0], 0.0);
    ASSERT_TRUE(airAbsorption(-273.15, 50, {1000.0}, values)); // absolute zero: no division by zero
    EXPECT_TRUE(std::isfinite(values[0]));
    EXPECT_LE(values[0], 0.0);
}

TEST(Environment, ReadersAndWritersOnSeveralThreads)
{
    Environment e;
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop)
            {
                const ValueArray a = e.getAirAbsorption(3);
                // A concurrent read must see either an empty array (absorption off) or a full 28
                // values, never a partial one.
                if (!a.isEmpty() && a.getCount() != 28)
                    ++badReads;
                if (!(e.getInverseSpeedOfSound() > 0.0))
                    ++badReads;
            }
        });
    for (int i = 0; i < 200; ++i)
        e.set(i % 2 == 0, 10.0 + i % 7, 30.0 + i % 11);
    stop = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(badReads, 0);
}
