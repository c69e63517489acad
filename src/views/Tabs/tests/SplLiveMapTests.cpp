// The live-map strip, shown offscreen and clicked like a user would; its
// listener records what the loudspeakers tab would pass on to the adapter.
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"
#include "testing/GridTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// Fixture that shows the strip at 900 by 40 pixels and waits until it is exposed, so that
// visibility checks and mouse clicks act on a laid-out widget. The listener is set before the
// strip is shown, so events raised while showing are recorded, and tests that count events clear
// them first.
class SplLiveMap : public ::testing::Test
{
protected:
    SplLiveMap()
    {
        strip.setEventListener(&listener);
        strip.widget()->resize(900, 40);
        strip.widget()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(strip.widget()));
    }

    // Looks up the bound property by name and returns its editor widget; the result is used
    // without a null check, so the name must be one the strip defines.
    QWidget* switchOf(const char* name) const { return strip.property(QString::fromLatin1(name))->widget(); }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

    // Which parts are shown: A the automatic switch, C its caption, S the status
    // text, B the Recalculate button.
    QString shown() const
    {
        // Builds a code from the visible parts in the fixed order A, C, S, B; for example "ACS"
        // means all parts are visible except the Recalculate button.
        QString parts;
        if (switchOf("Spl_AutoCalculate")->isVisible())
            parts += QLatin1Char('A');
        if (strip.autoCalculateCaption()->isVisible())
            parts += QLatin1Char('C');
        if (strip.statusLabel()->isVisible())
            parts += QLatin1Char('S');
        if (strip.recalculateButton()->isVisible())
            parts += QLatin1Char('B');
        return parts;
    }

    SplLiveMapControls strip;
    EventRecorder listener;
};

} // namespace

// The steps trace two rules: A, C and S are shown only while the map switch is on, and B is shown
// whenever automatic calculation is off, whatever the map switch says. The map switch itself stays
// visible throughout.
TEST_F(SplLiveMap, PartsShowByTheTwoSwitches)
{
    EXPECT_EQ(strip.widget()->objectName(), QStringLiteral("SplLiveMapControls"));
    EXPECT_EQ(strip.statusLabel()->objectName(), QStringLiteral("CalcEngineStatusLabel"));
    EXPECT_EQ(strip.recalculateButton()->objectName(), QStringLiteral("Spl_RecalculateButton"));
    EXPECT_EQ(strip.recalculateButton()->text(), QStringLiteral("Recalculate"));
    EXPECT_FALSE(strip.recalculateButton()->isCheckable());
    EXPECT_EQ(strip.property(QStringLiteral("Spl_ShowSplMap"))->value(), QVariant(true));
    EXPECT_EQ(strip.property(QStringLiteral("Spl_AutoCalculate"))->value(), QVariant(false));
    EXPECT_EQ(shown(), QStringLiteral("ACSB"));
    EXPECT_TRUE(switchOf("Spl_ShowSplMap")->isVisible());

    struct Step
    {
        const char* what;
        std::function<void()> act;
        const char* parts;
        const char* reported; // the value change sent, "" for none
    };
    // Builds a step that sets a value as the program would, rather than as a user click; the table
    // expects such steps to change the visible parts but send no event.
    auto push = [this](const char* name, bool on) {
        return [this, name, on] { strip.updateBoundPropertyValue(QString::fromLatin1(name), on); };
    };
    // The steps run in order, and each one starts from the state the one before it left.
    const Step steps[] = {
        {"automatic calculation on", [this] { click(switchOf("Spl_AutoCalculate")); }, "ACS", "Spl_AutoCalculate"},
        {"map off", [this] { click(switchOf("Spl_ShowSplMap")); }, "", "Spl_ShowSplMap"},
        // This rule does not look at the map switch.
        {"automatic calculation off while the map is off", push("Spl_AutoCalculate", false), "B", ""},
        {"map on", [this] { click(switchOf("Spl_ShowSplMap")); }, "ACSB", "Spl_ShowSplMap"},
        {"automatic calculation pushed on", push("Spl_AutoCalculate", true), "ACS", ""},
        {"map pushed off", push("Spl_ShowSplMap", false), "", ""},
        {"map pushed on: the automatic switch reads on", push("Spl_ShowSplMap", true), "ACS", ""},
        {"automatic calculation off", [this] { click(switchOf("Spl_AutoCalculate")); }, "ACSB", "Spl_AutoCalculate"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Clearing first means only events raised by this step are counted.
        listener.events.clear();
        s.act();
        EXPECT_EQ(shown(), QString::fromLatin1(s.parts));
        EXPECT_TRUE(switchOf("Spl_ShowSplMap")->isVisible());
        // An empty reported name means no event is expected; the test only checks whether the
        // first character is zero.
        if (*s.reported) {
            ASSERT_EQ(listener.events.size(), 1u);
            EXPECT_EQ(listener.events[0].code, ValueChanged);
            EXPECT_EQ(listener.events[0].name, QString::fromLatin1(s.reported));
            // The reported value must match the property's value after the click, so the event
            // carries the new state.
            EXPECT_EQ(listener.events[0].value, strip.property(QString::fromLatin1(s.reported))->value());
        } else {
            EXPECT_TRUE(listener.events.empty());
        }
    }
}

TEST_F(SplLiveMap, RecalculateSendsOneHighlightEventWithoutAValue)
{
    listener.events.clear(); // the focus the shown window gave its first switch
    click(strip.recalculateButton());
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].code, ItemHighlighted);
    EXPECT_EQ(listener.events[0].name, QStringLiteral("Spl_RecalculateButton"));
    // A Recalculate click carries an invalid QVariant, so listeners cannot read a value from it.
    EXPECT_FALSE(listener.events[0].value.isValid());
}

TEST_F(SplLiveMap, StatusDotsGrowEachTickAndRestart)
{
    // Each call with true is one tick and adds a dot. After three dots the count wraps, so the
    // fifth tick shows no dots again.
    const char* const texts[] = {"SPL calculating", "SPL calculating.", "SPL calculating..", "SPL calculating...",
                                 "SPL calculating"};
    for (const char* text : texts) {
        strip.updateCalculatingStatus(true);
        EXPECT_EQ(strip.statusLabel()->text(), QString::fromLatin1(text));
    }
    // Passing false clears the text and resets the step to 0.
    strip.updateCalculatingStatus(false);
    EXPECT_EQ(strip.statusLabel()->text(), QString());
    EXPECT_EQ(strip.statusStep(), 0);
    // A new calculation starts without dots.
    strip.updateCalculatingStatus(true);
    strip.updateCalculatingStatus(true);
    strip.updateCalculatingStatus(false);
    // Two ticks followed by false would otherwise leave the count at 2; the expected text shows
    // the reset.
    strip.updateCalculatingStatus(true);
    EXPECT_EQ(strip.statusLabel()->text(), QStringLiteral("SPL calculating"));

    // Without an application object there is no engine: idle.
    strip.pollEngineStatus();
    EXPECT_EQ(strip.statusLabel()->text(), QString());
}

// The timer polls once a second from construction on, also while the strip is hidden.
TEST_F(SplLiveMap, StatusIsPolledEverySecond)
{
    const QTimer* timer = strip.statusTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isSingleShot());

    // The strip is hidden before the status is set, to show that polling does not depend on
    // visibility.
    strip.widget()->hide();
    strip.updateCalculatingStatus(true);
    ASSERT_FALSE(strip.statusLabel()->text().isEmpty());
    // The next tick finds no engine calculating.
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip.statusLabel()->text().isEmpty(); }, 2500));
}
