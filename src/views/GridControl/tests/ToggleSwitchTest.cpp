// The toggle switch: values, events, the knob's slide and its look by pixels.
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/ToggleSwitchPropertyImpl.h"
#include "testing/GridTestSupport.h"

#include "testing/LogCapture.h"

#include <QHBoxLayout>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace quanvel;
using quanvel::test::EventRecorder;
using quanvel::test::FocusWindow;

namespace {

// Wraps a switch named "Toolbar_ThrowLines" with the off and on labels, "OFF" and "ON" by default.
// Members are built in order: property, control, window.
struct Switch
{
    // First, so that it outlives the control: closing the window reports a focus loss.
    EventRecorder events;
    explicit Switch(const QString& off = "OFF", const QString& on = "ON")
        : property(BindableProperty::createToggleSwitch("Toolbar_ThrowLines", off, on))
        , control(dynamic_cast<ToggleSwitchPropertyImpl*>(property->widget()))
        , window(control)
    {
        property->setEventListener(&events);
    }
    // Reads the knob position from the control's "offset" property. The small switch shows 7 when
    // off and 21 when on.
    int offset() const { return control->property("offset").toInt(); }
    std::unique_ptr<BindableProperty> property;
    ToggleSwitchPropertyImpl* control;
    FocusWindow window;
};

// Records the knob's position at the moment each event arrives.
class KnobAtEvent : public IBindablePropertyEventListener
{
public:
    // Records the code, the value and the knob offset at the moment each event arrives. The
    // control must outlive this listener.
    explicit KnobAtEvent(QWidget* control) : m_control(control) {}
    void onBoundPropertyChanged(BoundPropertyEvent code, const QString&, const QVariant& value) override
    {
        codes.push_back(code);
        values.push_back(value);
        offsets.push_back(m_control->property("offset").toInt());
    }
    std::vector<int> codes;
    std::vector<QVariant> values;
    std::vector<int> offsets;

private:
    QWidget* m_control;
};

} // namespace

TEST(ToggleSwitch, OnlyBooleanModelValuesAreAccepted)
{
    Switch s;
    test::LogCapture log;
    // The int 1 and the string "true" are both refused, giving two log lines; the second line is
    // checked below.
    EXPECT_FALSE(s.property->setBoundValue(1, true));
    EXPECT_FALSE(s.property->setBoundValue("true", true));
    EXPECT_FALSE(s.property->value().toBool());
    // Only a real bool is accepted, and setting it with false reports no event.
    EXPECT_TRUE(s.property->setBoundValue(true, false));
    EXPECT_TRUE(s.property->value().toBool());
    EXPECT_TRUE(s.events.events.empty());
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Exception Boolean is the expected type for this property occurred @ "
                        "'src/views/GridControl/ToggleSwitchPropertyImpl::onSetBoundValue() Line 280'");
}

TEST(ToggleSwitch, KnobSlidesToTheAppliedStateAndARepeatStartsNoSlide)
{
    Switch s;
    ASSERT_TRUE(s.window.show());
    // The knob starts at the off position.
    EXPECT_EQ(s.offset(), 7);
    EXPECT_TRUE(s.property->setBoundValue(true, false));
    ASSERT_TRUE(test::waitFor([&] { return s.offset() == 21; }));
    // A slide towards "on" starts from the off position; a repeat would jump
    // the knob back there.
    EXPECT_TRUE(s.property->setBoundValue(true, false));
    // One event-loop pass gives any restarted slide a chance to move the knob before the check.
    QTest::qWait(0);
    EXPECT_EQ(s.offset(), 21);
    EXPECT_TRUE(s.property->setBoundValue(false, false));
    ASSERT_TRUE(test::waitFor([&] { return s.offset() == 7; }));
    EXPECT_TRUE(s.events.events.empty());
}

TEST(ToggleSwitch, ClickReportsTheNewStateBeforeTheKnobMoves)
{
    Switch s;
    KnobAtEvent knob(s.control);
    // This listener replaces the fixture's recorder for this test.
    s.property->setEventListener(&knob);
    ASSERT_TRUE(s.window.show());
    QTest::mouseClick(s.control, Qt::LeftButton);
    ASSERT_EQ(knob.codes, (std::vector<int>{ValueChanged}));
    EXPECT_EQ(knob.values[0], QVariant(true));
    // The click reports true while the knob still sits at 7, so the event comes before the slide.
    EXPECT_EQ(knob.offsets[0], 7);
    ASSERT_TRUE(test::waitFor([&] { return s.offset() == 21; }));
    // The knob listener is destroyed before the Switch. Closing the window reports a focus loss,
    // so the listener is detached first.
    s.property->setEventListener(nullptr);
}

TEST(ToggleSwitch, KeysToggleWhileFocused)
{
    Switch s;
    ASSERT_TRUE(s.window.show());
    // Backtab from the other widget moves focus onto the switch.
    QTest::keyClick(s.window.other, Qt::Key_Backtab);
    ASSERT_TRUE(test::waitFor([&] { return s.control->hasFocus(); }));
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(s.control, key);
    QTest::keyClick(s.control, Qt::Key_Tab);
    ASSERT_TRUE(test::waitFor([&] { return s.window.other->hasFocus(); }));
    EXPECT_EQ(s.events.codes(), (std::vector<int>{FocusGained, ValueChanged, ValueChanged, ValueChanged, FocusLost}));
    EXPECT_EQ(s.events.events[1].value, QVariant(true));
    EXPECT_EQ(s.events.events[2].value, QVariant(false));
    EXPECT_EQ(s.events.events[3].value, QVariant(true));
}

TEST(ToggleSwitch, LabelsChooseTheShape)
{
    Switch small;
    // The OFF/ON labels give a fixed 35 by 20 switch.
    EXPECT_EQ(small.control->minimumSize(), QSize(35, 20));
    EXPECT_EQ(small.control->maximumSize(), QSize(35, 20));

    Switch wide("Manual", "Auto");
    wide.window.window->resize(300, 80);
    ASSERT_TRUE(wide.window.show());
    // Longer labels give a 24-high selector that widens to fill the 300-wide window.
    EXPECT_EQ(wide.control->height(), 24);
    EXPECT_GT(wide.control->width(), 200);

    // An empty label on either side is refused when the switch is created.
    EXPECT_THROW(BindableProperty::createToggleSwitch("Spl_Auto_Adjust", "", "ON"), std::exception);
    try {
        delete BindableProperty::createToggleSwitch("Spl_Auto_Adjust", "OFF", "");
        FAIL() << "an empty ON label was accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "ON label was empty");
    }
}

TEST(ToggleSwitch, TestToolReadsAndWritesLabels)
{
    Switch s;
    s.property->setBoundValue(true, false);
    // Reading squish_display_value returns the label of the current state.
    EXPECT_EQ(s.control->property("squish_display_value"), QVariant("ON"));
    // "on" matches "ON" while the switch is already on, so nothing is reported.
    s.control->setProperty("squish_display_value", "on");
    EXPECT_TRUE(s.events.events.empty());
    s.control->setProperty("squish_display_value", "off");
    ASSERT_EQ(s.events.codes(), (std::vector<int>{ValueChanged}));
    EXPECT_EQ(s.events.events[0].value, QVariant(false));

    test::LogCapture log;
    // An unknown label is logged and changes nothing; the count stays at 1.
    s.control->setProperty("squish_display_value", "maybe");
    EXPECT_EQ(s.events.events.size(), 1u);
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Exception Label specified does not match label of OFF/ON switch of the toggle property "
                        "occurred @ 'src/views/GridControl/ToggleSwitchPropertyImpl::squish_set_display_value() Line 223'");

    Switch wide("Dual (Dante)", "Main");
    wide.control->setProperty("squish_display_value", "MAIN");
    // Matching ignores case, but reading back gives the label as it was given.
    EXPECT_EQ(wide.control->property("squish_display_value"), QVariant("Main"));
}

TEST(ToggleSwitch, SmallSwitchLookByPixels)
{
    struct Case
    {
        UiTypes::UiTheme theme;
        bool on;
        QRgb track;
        QRgb knob;
    };
    // The expected track and knob colours for each theme and state.
    const Case cases[] = {
        {UiTypes::Day, false, qRgb(0xe0, 0xe0, 0xe0), qRgb(0xff, 0xff, 0xff)},
        {UiTypes::Day, true, qRgb(0x57, 0x57, 0x57), qRgb(0xff, 0xff, 0xff)},
        {UiTypes::Night, false, qRgb(0x3b, 0x3b, 0x3b), qRgb(0, 0, 0)},
        {UiTypes::Night, true, qRgb(0xcc, 0xcc, 0xcc), qRgb(0, 0, 0)},
    };
    // One switch is reused, so theme and state change in place from case to case.
    Switch s;
    ASSERT_TRUE(s.window.show());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.theme << " " << c.on);
        s.property->onThemeChanged(c.theme);
        s.property->setBoundValue(c.on, false);
        // Waits for the slide to finish before grabbing the picture.
        ASSERT_TRUE(test::waitFor([&] { return s.offset() == (c.on ? 21 : 7); }));
        const QImage image = s.control->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The knob centre sits at x 11 when off and 25 when on. The sample for bare track is taken
        // on the opposite side of the knob.
        const QPoint knobCentre = c.on ? QPoint(25, 10) : QPoint(11, 10);
        const QPoint bareTrack = c.on ? QPoint(8, 10) : QPoint(28, 10);
        EXPECT_EQ(image.pixel(knobCentre), c.knob);
        EXPECT_EQ(image.pixel(bareTrack), c.track);
    }
}

TEST(ToggleSwitch, DisablingWithResetTurnsOffSilentlyAndPaintsAtFortyPercent)
{
    Switch s;
    ASSERT_TRUE(s.window.show());
    s.property->onThemeChanged(UiTypes::Day);
    s.property->setBoundValue(true, false);
    ASSERT_TRUE(test::waitFor([&] { return s.offset() == 21; }));
    // Disabling with reset turns the switch off without an event and slides the knob back to 7.
    s.property->setEnabled(false, true);
    EXPECT_FALSE(s.property->value().toBool());
    ASSERT_TRUE(test::waitFor([&] { return s.offset() == 7; }));
    EXPECT_TRUE(s.events.events.empty());
    EXPECT_EQ(s.control->focusPolicy(), Qt::NoFocus);

    // At 40 % the track is blended into what lies behind it (the corner,
    // outside the rounded track, shows that background).
    const QImage image = s.control->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.pixel(0, 0);
    const QRgb track = image.pixel(28, 10);
    // A 40 % front over a 60 % back. For example, a track red of 0xe0 (224) over a background red
    // of 240 gives 0.4*224 + 0.6*240 = 233.6, within the tolerance of 2.
    const auto blend = [](int front, int back) { return 0.4 * front + 0.6 * back; };
    EXPECT_NEAR(qRed(track), blend(0xe0, qRed(background)), 2);
    EXPECT_NEAR(qGreen(track), blend(0xe0, qGreen(background)), 2);
    const QRgb knob = image.pixel(11, 10);
    EXPECT_NEAR(qRed(knob), blend(0xff, qRed(track)), 2); // the knob lies over the faded track

    // Enabling restores Tab focus and full-strength track colour.
    s.property->setEnabled(true, false);
    EXPECT_EQ(s.control->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(s.control->grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(28, 10), qRgb(0xe0, 0xe0, 0xe0));
}

TEST(ToggleSwitch, WideSelectorFillsTheChosenHalf)
{
    Switch s("Manual", "Auto");
    s.window.window->resize(300, 80);
    ASSERT_TRUE(s.window.show());
    struct Case
    {
        UiTypes::UiTheme theme;
        bool on;
        QRgb selected;
        QRgb track;
    };
    const Case cases[] = {
        {UiTypes::Day, false, qRgb(0x57, 0x57, 0x57), qRgb(0xe0, 0xe0, 0xe0)},
        {UiTypes::Night, true, qRgb(0xcc, 0xcc, 0xcc), qRgb(0x3d, 0x3d, 0x3d)},
    };
    for (const Case& c : cases) {
        s.property->onThemeChanged(c.theme);
        // The wide selector is grabbed right after the set, with no wait for a slide as the small
        // switch has.
        s.property->setBoundValue(c.on, false);
        const QImage image = s.control->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const int w = image.width();
        // Samples the middle of the chosen half and of the other half, 3 pixels from the top.
        const QPoint chosen(c.on ? 3 * w / 4 : w / 4, 3);
        const QPoint other(c.on ? w / 4 : 3 * w / 4, 3);
        EXPECT_EQ(image.pixel(chosen), c.selected);
        EXPECT_EQ(image.pixel(other), c.track);
    }
}
