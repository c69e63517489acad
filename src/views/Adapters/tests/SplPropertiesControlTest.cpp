/*
 * Tests for SplPropertiesControl, the panel of SPL settings. A user's choices reach a listener as
 * typed events: the mode as SplTypes::Mode, the band in hertz and the resolution in metres. Pushed
 * settings show as names and labels, and only a pushed frequency is reported back. The dB range
 * always keeps the lower level below the upper one. An EventRecorder records the events in order.
 */
#include "src/data/SplTypes.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "testing/GridTestSupport.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using namespace quanvel;

namespace {

// Reads the value a named property currently shows.
QVariant shown(SplPropertiesControl& panel, const char* name)
{
    return panel.property(QString::fromLatin1(name))->value();
}

TEST(SplPropertiesControl, AChosenModeReachesTheListenerAsTheModeItself)
{
    SplPropertiesControl panel;
    test::EventRecorder listener;
    panel.setEventListener(&listener);
    // The Mode type is registered under its qualified name, so a QVariant can carry the enum
    // itself.
    EXPECT_STREQ(QMetaType::typeName(SplTypes::ModeTypeId()), "quanvel::SplTypes::Mode");

    // A user edit of the mode sends two events, the band first and the mode second.
    ASSERT_TRUE(panel.property(QStringLiteral("Spl_Mode"))->setBoundValue(QStringLiteral("Octave"), true));
    // The band kept for the new mode comes first (no band chosen yet: the lowest), then the mode.
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[0].name, QStringLiteral("Spl_Freq"));
    // Drop the band event so that index 0 is the mode event.
    listener.events.erase(listener.events.begin());
    const test::RecordedEvent& event = listener.events[0];
    EXPECT_EQ(event.code, ValueChanged);
    EXPECT_EQ(event.name, QStringLiteral("Spl_Mode"));
    EXPECT_EQ(event.value.userType(), SplTypes::ModeTypeId());
    EXPECT_EQ(SplTypes::ModeFromVariant(event.value), SplTypes::Octave);
    // The frequency list follows the mode; a chosen band goes out in hertz.
    EXPECT_EQ(panel.property(QStringLiteral("Spl_Freq"))->value(), SplPropertiesControl::FrequencyLabels(1).front());
    // The octave-mode label for 1 kHz, chosen by the user, goes out as 1000.0. The list then holds
    // the mode event and this one.
    const QString label = SplPropertiesControl::LabelForFrequency(1, 1000);
    ASSERT_FALSE(label.isEmpty());
    ASSERT_TRUE(panel.property(QStringLiteral("Spl_Freq"))->setBoundValue(label, true));
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_DOUBLE_EQ(listener.events[1].value.toDouble(), 1000.0);
    EXPECT_EQ(panel.frequencyLabel(), QVariant(label));

    ASSERT_TRUE(panel.property(QStringLiteral("Spl_Res"))->setBoundValue(QStringLiteral("Low"), true));
    EXPECT_DOUBLE_EQ(listener.events.back().value.toDouble(), 2.0);
}

TEST(SplPropertiesControl, ModesArriveAsModesAsNumbersOrAsNothing)
{
    struct Case
    {
        QVariant value;
        int mode;
    };
    // The ThirdOctave enum gives 3, the int 1 passes through, and the numeric string "-1" gives
    // -1. The word "octave" and an empty variant both give 0.
    const Case cases[] = {{QVariant::fromValue(SplTypes::ThirdOctave), 3}, {QVariant(1), 1},
                          {QVariant(QStringLiteral("-1")), -1}, {QVariant(QStringLiteral("octave")), 0}, {QVariant(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SplTypes::ModeFromVariant(c.value), c.mode) << c.value.toString().toStdString();
}

TEST(SplPropertiesControl, PushedSettingsShowAsNamesAndLabels)
{
    SplPropertiesControl panel;
    test::EventRecorder listener;
    panel.setEventListener(&listener);
    // A new panel shows Vocal Bands, Medium and 80 to 112 dB.
    EXPECT_EQ(shown(panel, "Spl_Mode"), QStringLiteral("Vocal Bands"));
    EXPECT_EQ(shown(panel, "Spl_Res"), QStringLiteral("Medium"));
    EXPECT_EQ(panel.lowerDb(), 80);
    EXPECT_EQ(panel.upperDb(), 112);

    EXPECT_TRUE(panel.updateBoundPropertyValue(QStringLiteral("Spl_Mode"), 3));
    EXPECT_EQ(shown(panel, "Spl_Mode"), QStringLiteral("1/3 Octave"));
    // A pushed frequency picks its band label and is the only pushed value reported back, as one
    // Spl_Freq event in hertz.
    EXPECT_TRUE(panel.updateBoundPropertyValue(QStringLiteral("Spl_Freq"), 1000.0));
    EXPECT_EQ(shown(panel, "Spl_Freq"), SplPropertiesControl::LabelForFrequency(3, 1000));
    // The band chosen for a pushed frequency is reported in hertz.
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].name, QStringLiteral("Spl_Freq"));
    EXPECT_DOUBLE_EQ(listener.events[0].value.toDouble(), 1000.0);
    listener.events.clear();
    EXPECT_EQ(panel.frequencyLabel(), shown(panel, "Spl_Freq"));
    // 0.75, which is none of the three resolutions, shows as Medium.
    const std::pair<double, const char*> resolutions[] = {{0.5, "High"}, {1.0, "Medium"}, {2.0, "Low"}, {0.75, "Medium"}};
    for (const auto& [metres, name] : resolutions) {
        EXPECT_TRUE(panel.updateBoundPropertyValue(QStringLiteral("Spl_Res"), metres));
        EXPECT_EQ(shown(panel, "Spl_Res"), QString::fromLatin1(name));
    }
    EXPECT_TRUE(panel.updateBoundPropertyValue(QStringLiteral("Spl_Auto_Adjust"), false));
    EXPECT_EQ(shown(panel, "Spl_Auto_Adjust"), QVariant(false));
    // The other pushed values never come back as events.
    EXPECT_TRUE(listener.events.empty());
}

TEST(SplPropertiesControl, SetRangeKeepsTheLowerLevelBelowTheUpper)
{
    struct Case
    {
        double lower, upper, expectedLower, expectedUpper;
    };
    // When lower is not below upper, upper is kept and lower becomes upper - 1: (100, 100) and
    // (120, 100) both give 99..100. 36..132 passes unchanged, and setSplRange sends no events.
    const Case cases[] = {{70, 100, 70, 100}, {100, 100, 99, 100}, {120, 100, 99, 100}, {36, 132, 36, 132}};
    SplPropertiesControl panel;
    test::EventRecorder listener;
    panel.setEventListener(&listener);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << " " << c.upper);
        panel.setSplRange(c.lower, c.upper);
        EXPECT_EQ(panel.lowerDb(), c.expectedLower);
        EXPECT_EQ(panel.upperDb(), c.expectedUpper);
        EXPECT_DOUBLE_EQ(shown(panel, "Spl_Min_dB").toDouble(), c.expectedLower);
        EXPECT_DOUBLE_EQ(shown(panel, "Spl_Max_dB").toDouble(), c.expectedUpper);
    }
    EXPECT_TRUE(listener.events.empty());
}

TEST(SplPropertiesControl, ALevelAcrossTheOtherPutsTheLastAcceptedOneBack)
{
    SplPropertiesControl panel;
    test::EventRecorder listener;
    panel.setEventListener(&listener);
    // A lower level of 120 is above the upper 112, so the last accepted value, 80, is shown and
    // reported. An upper level of 50 likewise gives 112 back, while an upper of 100 above 80 is
    // accepted.
    panel.property(QStringLiteral("Spl_Min_dB"))->setBoundValue(120.0, true);
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_DOUBLE_EQ(listener.events[0].value.toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(shown(panel, "Spl_Min_dB").toDouble(), 80.0);
    panel.property(QStringLiteral("Spl_Max_dB"))->setBoundValue(50.0, true);
    EXPECT_DOUBLE_EQ(listener.events.back().value.toDouble(), 112.0);
    EXPECT_DOUBLE_EQ(shown(panel, "Spl_Max_dB").toDouble(), 112.0);
    panel.property(QStringLiteral("Spl_Max_dB"))->setBoundValue(100.0, true);
    EXPECT_EQ(panel.upperDb(), 100.0);
}

} // namespace
