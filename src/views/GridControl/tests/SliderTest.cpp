// The slider with its "-" and "+" buttons, driven with real clicks and keys.
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/GridControl/MySlider.h"
#include "src/views/GridControl/SliderPropertyImpl.h"
#include "testing/GridTestSupport.h"

#include "testing/LogCapture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace quanvel;
using quanvel::test::EventRecorder;
using quanvel::test::FocusWindow;

namespace {

// Wraps a slider named "Toolbar_SliderPlan" with the range 1 to 100. Members are built in order:
// property, then the control taken from its widget, then the FocusWindow around it.
struct Zoom
{
    // First, so that it outlives the control: closing the window reports a focus loss.
    EventRecorder events;
    Zoom()
        : property(BindableProperty::createSlider("Toolbar_SliderPlan", 1, 100))
        , control(dynamic_cast<SliderPropertyImpl*>(property->widget()))
        , window(control)
    {
        property->setEventListener(&events);
    }
    // Turns the recorded events into their integer values and checks that each one is a
    // ValueChanged. For example, a single ValueChanged carrying 2 gives {2}; a focus event fails
    // the check, but its value is still pushed.
    std::vector<int> values() const
    {
        std::vector<int> result;
        for (const auto& event : events.events) {
            EXPECT_EQ(event.code, ValueChanged);
            result.push_back(event.value.toInt());
        }
        return result;
    }
    std::unique_ptr<BindableProperty> property;
    SliderPropertyImpl* control;
    FocusWindow window;
};

} // namespace

TEST(Slider, PartsAreNamedAfterTheProperty)
{
    Zoom z;
    // Each part's objectName is the property name plus a fixed suffix.
    EXPECT_EQ(z.control->subtractButton()->objectName(), "Toolbar_SliderPlanSubtractButton");
    EXPECT_EQ(z.control->slider()->objectName(), "Toolbar_SliderPlanSlider");
    EXPECT_EQ(z.control->addButton()->objectName(), "Toolbar_SliderPlanAddButton");
    EXPECT_EQ(z.control->width(), 110);
    EXPECT_EQ(z.property->propertyType(), 8);
}

TEST(Slider, StepButtonsStayWithinTheRange)
{
    Zoom z;
    ASSERT_TRUE(z.window.show());
    // Setting the value with false emits nothing, so only clicks produce entries.
    z.property->setBoundValue(1, false);
    // At the minimum of 1, "-" emits nothing. "+" then gives 2. Setting 100 emits nothing, and "+"
    // at 100 emits nothing, so the only value is 2.
    QTest::mouseClick(z.control->subtractButton(), Qt::LeftButton);
    QTest::mouseClick(z.control->addButton(), Qt::LeftButton);
    z.property->setBoundValue(100, false);
    QTest::mouseClick(z.control->addButton(), Qt::LeftButton);
    EXPECT_EQ(z.values(), (std::vector<int>{2}));
    // A mouse click does not take the focus: no focus events.
    EXPECT_FALSE(z.control->addButton()->hasFocus());
}

TEST(Slider, ModelValuesMustBeWholeNumbers)
{
    struct Case
    {
        QVariant value;
        bool accepted;
        int shown;
    };
    // Each case gives the input, whether it is accepted, and the value shown afterwards. 150
    // clamps to 100 and -3 to 1. "7" and 5.0 convert to whole numbers. 2.5, "abc" and true are
    // refused and leave the prior 5.
    const Case cases[] = {
        {QVariant(150), true, 100}, {QVariant("7"), true, 7}, {QVariant(5.0), true, 5},
        {QVariant(-3), true, 1},    {QVariant(2.5), false, 5}, {QVariant("abc"), false, 5},
        {QVariant(true), false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        Zoom z;
        // Every case starts from 5, so a refused value is seen to leave 5 in place.
        z.property->setBoundValue(5, false);
        // Created after the initial set, so only the case's own log line is counted.
        test::LogCapture log;
        EXPECT_EQ(z.property->setBoundValue(c.value, false), c.accepted);
        EXPECT_EQ(z.property->value(), QVariant(c.shown));
        EXPECT_TRUE(z.events.events.empty());
        const auto texts = log.texts();
        if (c.accepted) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0], "Exception Unexpected bound value type received occurred @ "
                                "'src/views/GridControl/SliderPropertyImpl::onSetBoundValue() Line 305'");
        }
    }
}

TEST(Slider, TestToolStepsReportEveryValue)
{
    Zoom z;
    z.property->setBoundValue(50, false);
    // A step of -3 from 50 goes one unit at a time and reports 49, 48 and 47.
    z.control->setProperty("squish_display_value", -3);
    EXPECT_EQ(z.values(), (std::vector<int>{49, 48, 47}));
    // A step of 0 reports nothing.
    z.control->setProperty("squish_display_value", 0);
    EXPECT_EQ(z.events.events.size(), 3u);

    test::LogCapture log;
    // A string, even one holding a number, is refused, and the event count stays at 3.
    z.control->setProperty("squish_display_value", QStringLiteral("2"));
    EXPECT_EQ(z.events.events.size(), 3u);
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Exception QVariant is not of type integer expected by API. occurred @ "
                        "'src/views/GridControl/SliderPropertyImpl::squish_set_display_value() Line 233'");
}

TEST(Slider, EmptyRangeIsRefused)
{
    try {
        // A range whose minimum equals its maximum must throw. The delete and FAIL run only if
        // creation returned.
        delete BindableProperty::createSlider("Toolbar_SliderSide", 5, 5);
        FAIL() << "an empty range was accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "min is greater than or equal to max");
    }
}

TEST(Slider, TabSkipsTheSliderUntilTheControlIsEnabledAgain)
{
    Zoom z;
    ASSERT_TRUE(z.window.show());
    QWidget* window = z.window.window.get();
    // Focus is placed on the "-" button to start the Tab walk.
    z.control->subtractButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitFor([&] { return z.control->subtractButton()->hasFocus(); }));
    // Before any disable, Tab from "-" skips the slider and lands on "+".
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(test::waitFor([&] { return z.control->addButton()->hasFocus(); }));
    // Moving between the parts is a loss and a gain of the one property.
    EXPECT_EQ(z.events.codes(), (std::vector<int>{FocusGained, FocusLost, FocusGained}));
    for (const auto& event : z.events.events)
        EXPECT_EQ(event.name, "Toolbar_SliderPlan");

    // One disable and enable round trip, neither resetting, puts the slider into the Tab chain.
    z.property->setEnabled(false, false);
    z.property->setEnabled(true, false);
    z.control->subtractButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitFor([&] { return z.control->subtractButton()->hasFocus(); }));
    QTest::keyClick(window, Qt::Key_Tab);
    // After the round trip, Tab from "-" reaches the slider itself.
    ASSERT_TRUE(test::waitFor([&] { return z.control->slider()->hasFocus(); }));
}

TEST(Slider, KeysOnAFocusedButtonStepAndDisablingResetsSilently)
{
    Zoom z;
    ASSERT_TRUE(z.window.show());
    z.property->setBoundValue(10, false);
    z.control->addButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitFor([&] { return z.control->addButton()->hasFocus(); }));
    z.events.events.clear();
    // Space and Return on the focused "+" button each step once: 10, then 11, then 12.
    QTest::keyClick(z.control->addButton(), Qt::Key_Space);
    QTest::keyClick(z.control->addButton(), Qt::Key_Return);
    EXPECT_EQ(z.values(), (std::vector<int>{11, 12}));

    z.events.events.clear();
    // Disabling with reset leaves 50, not the range minimum 1, and reports no ValueChanged. Focus
    // events may still appear, which is why only ValueChanged is ruled out.
    z.property->setEnabled(false, true);
    EXPECT_EQ(z.property->value(), QVariant(50));
    // The disabled button refuses focus.
    EXPECT_EQ(z.control->addButton()->focusPolicy(), Qt::NoFocus);
    for (const auto& event : z.events.events)
        EXPECT_NE(event.code, ValueChanged);
}

TEST(Slider, DraggingReportsEveryIntermediateValue)
{
    Zoom z;
    ASSERT_TRUE(z.window.show());
    z.property->setBoundValue(1, false);
    MySlider* slider = z.control->slider();
    // The press starts 3 pixels from the left at half height, near the low end of the range.
    const QPoint start(3, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    ASSERT_TRUE(slider->isSliderDown());
    // Moves with the button held, as a drag delivers them.
    for (int x = 5; x <= slider->width() / 2; x += 2) {
        // The event is built by hand so that it reports no button changing while LeftButton is
        // held, as a real drag does.
        QMouseEvent move(QEvent::MouseMove, QPoint(x, start.y()), slider->mapToGlobal(QPoint(x, start.y())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 2, start.y()));
    const std::vector<int> values = z.values();
    // At least two values, strictly increasing, show that intermediate positions are reported, not
    // just the end point.
    ASSERT_GE(values.size(), 2u);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GT(values[i], values[i - 1]);
    // The last reported value matches where the slider ended.
    EXPECT_EQ(values.back(), slider->value());
}
