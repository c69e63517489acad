/*
 * Checks the text conversions of the theme, toolbar position, measurement and temperature enums,
 * and which SPL resolutions count as valid. The conversions ignore letter case but do not trim
 * spaces. A failed parse or a null output pointer makes the call return false and leaves the
 * output as it was. An enum value outside the known ones converts to an empty QString.
 */
#include "src/data/Settings/UnitTypes.h"
#include "src/data/SplResolution.h"
#include "src/data/UiTypes.h"
#include "testing/QtPrint.h"

#include <gtest/gtest.h>

using namespace quanvel;

TEST(UiTypesTest, ThemeTexts)
{
    // Each case gives the input text, whether parsing should succeed, and the value expected when
    // it does.
    struct Case { const char* text; bool ok; UiTypes::UiTheme value; };
    // The cases cover case-insensitive matching ("night", "DAY"), an unknown word, the empty
    // string, and a leading space, which shows that no trimming is done.
    const Case cases[] = {{"Night", true, UiTypes::Night}, {"night", true, UiTypes::Night},
                          {"DAY", true, UiTypes::Day},     {"Dusk", false, UiTypes::Day},
                          {"", false, UiTypes::Day},       {" Day", false, UiTypes::Day}};
    for (const Case& c : cases) {
        UiTypes::UiTheme value = UiTypes::Day;
        if (!c.ok)
            value = static_cast<UiTypes::UiTheme>(7); // shows that a failure leaves it alone
        EXPECT_EQ(UiThemeFromString(QString::fromLatin1(c.text), &value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : static_cast<UiTypes::UiTheme>(7)) << c.text;
    }
    // A null output pointer makes parsing fail even for text that would otherwise match.
    EXPECT_FALSE(UiThemeFromString(QStringLiteral("Night"), nullptr));
    EXPECT_EQ(UiThemeToString(UiTypes::Night), QStringLiteral("Night"));
    EXPECT_EQ(UiThemeToString(UiTypes::Day), QStringLiteral("Day"));
    EXPECT_EQ(UiThemeToString(static_cast<UiTypes::UiTheme>(2)), QString());
}

TEST(UiTypesTest, ToolbarPositionTexts)
{
    UiTypes::ToolbarPosition value = UiTypes::Top;
    // "rIGHT" parses to Right, so case is ignored in every letter, not only the first.
    EXPECT_TRUE(ToolbarPositionFromString(QStringLiteral("rIGHT"), &value));
    EXPECT_EQ(value, UiTypes::Right);
    EXPECT_TRUE(ToolbarPositionFromString(QStringLiteral("top"), &value));
    EXPECT_EQ(value, UiTypes::Top);
    value = UiTypes::Right;
    // "Left" is not one of the accepted positions, so the call fails and value keeps the Right set
    // just above.
    EXPECT_FALSE(ToolbarPositionFromString(QStringLiteral("Left"), &value));
    EXPECT_EQ(value, UiTypes::Right);
    EXPECT_FALSE(ToolbarPositionFromString(QStringLiteral("Top"), nullptr));
    EXPECT_EQ(ToolbarPositionToString(UiTypes::Top), QStringLiteral("Top"));
    EXPECT_EQ(ToolbarPositionToString(UiTypes::Right), QStringLiteral("Right"));
    EXPECT_EQ(ToolbarPositionToString(static_cast<UiTypes::ToolbarPosition>(-1)), QString());
}

TEST(UiTypesTest, UnitTexts)
{
    MeasurementType measurement = Metric;
    EXPECT_TRUE(MeasurementTypeFromString(QStringLiteral("IMPERIAL"), &measurement));
    EXPECT_EQ(measurement, Imperial);
    EXPECT_FALSE(MeasurementTypeFromString(QStringLiteral("SI"), &measurement));
    EXPECT_EQ(measurement, Imperial);
    EXPECT_EQ(MeasurementTypeToString(Metric), QStringLiteral("Metric"));
    EXPECT_EQ(MeasurementTypeToString(static_cast<MeasurementType>(5)), QString());

    TemperatureType temperature = Celsius;
    // Lower-case "f" matches, so the temperature texts are single letters compared without case;
    // "K" is rejected.
    EXPECT_TRUE(TemperatureTypeFromString(QStringLiteral("f"), &temperature));
    EXPECT_EQ(temperature, Fahrenheit);
    EXPECT_FALSE(TemperatureTypeFromString(QStringLiteral("K"), &temperature));
    EXPECT_EQ(temperature, Fahrenheit);
    EXPECT_EQ(TemperatureTypeToString(Celsius), QStringLiteral("C"));
    EXPECT_EQ(TemperatureTypeToString(Fahrenheit), QStringLiteral("F"));
}

TEST(UiTypesTest, SplResolutions)
{
    for (double ok : {0.5, 1.0, 2.0})
        EXPECT_TRUE(isValidSplResolution(ok)) << ok;
    // 0.5000001 is rejected, so a value that is only near an allowed one does not pass; zero,
    // negatives, and values between or beyond 0.5, 1 and 2 fail too.
    for (double bad : {0.0, 0.25, 0.5000001, 1.5, 3.0, -1.0, 4.0})
        EXPECT_FALSE(isValidSplResolution(bad)) << bad;
}
