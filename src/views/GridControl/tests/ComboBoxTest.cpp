// The combo box, driven with real keys on its closed box and in its open list.
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/ComboBoxPropertyImpl.h"
#include "testing/GridTestSupport.h"

#include "testing/LogCapture.h"

#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace quanvel;
using quanvel::test::EventRecorder;
using quanvel::test::FocusWindow;
using quanvel::test::RecordedEvent;

namespace {

// Three options in a fixed order. The first, "Steer / Spread", is what reset and "Escape" leave
// selected, and the arrow keys move through the options by row.
const QStringList kShapes = {"Steer / Spread", "Flat Floor", "Raked Floor"};

// Members initialise in declaration order: box is the downcast of property's widget, and window
// wraps box.
struct Combo
{
    // First, so that it outlives the control: closing the window reports a focus loss.
    EventRecorder events;
    Combo()
        : property(BindableProperty::createComboBox("Beam_Manual1"))
        , box(dynamic_cast<ComboBoxPropertyImpl*>(property->widget()))
        , window(box)
    {
        // The options are set before the listener is attached, so filling the box is never
        // recorded.
        property->setComboBoxOptions(kShapes);
        property->setEventListener(&events);
    }
    std::unique_ptr<BindableProperty> property;
    ComboBoxPropertyImpl* box;
    FocusWindow window;
};

// Turns every recorded event, focus events included, into code/value pairs that compare directly
// with an Events list.
std::vector<std::pair<int, QVariant>> eventsOf(const EventRecorder& recorder)
{
    std::vector<std::pair<int, QVariant>> result;
    for (const RecordedEvent& event : recorder.events)
        result.emplace_back(event.code, event.value);
    return result;
}

using Events = std::vector<std::pair<int, QVariant>>;

// Opening and closing the list moves the focus to the popup and back (real
// focus events); these tests look at the other reports.
Events withoutFocusEvents(const EventRecorder& recorder)
{
    Events result;
    // Order is kept. Only FocusGained and FocusLost are dropped; highlights and value changes
    // stay.
    for (const RecordedEvent& event : recorder.events)
        if (event.code != FocusGained && event.code != FocusLost)
            result.emplace_back(event.code, event.value);
    return result;
}

} // namespace

TEST(ComboBox, ModelValuesSelectOnlyExactOptionTexts)
{
    Combo c;
    test::LogCapture log;
    // Only an exact, case-sensitive option text is accepted. A different case ("raked floor") or a
    // prefix ("Raked") is refused, and the value is left as it was.
    EXPECT_TRUE(c.property->setBoundValue("Raked Floor", false));
    EXPECT_EQ(c.property->value(), QVariant("Raked Floor"));
    EXPECT_FALSE(c.property->setBoundValue("raked floor", true));
    EXPECT_FALSE(c.property->setBoundValue("Raked", true));
    EXPECT_EQ(c.property->value(), QVariant("Raked Floor"));
    // The two refusals leave no events and two log entries; only the first entry's text is
    // compared.
    EXPECT_TRUE(c.events.events.empty());
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Exception Bound value specified is not a combo box option occurred @ "
                        "'src/views/GridControl/ComboBoxPropertyImpl::onSetBoundValue() Line 221'");
}

TEST(ComboBox, ReplacingOptionsSelectsTheFirstSilentlyAndLaterChoicesAreReported)
{
    Combo c;
    ASSERT_TRUE(c.window.show());
    c.property->setBoundValue("Flat Floor", false);
    // Replacing the options drops the earlier "Flat Floor" and selects "Octave", the first new
    // option, without reporting it.
    c.property->setComboBoxOptions({"Octave", "1/3 Octave"});
    EXPECT_EQ(c.property->value(), QVariant("Octave"));
    EXPECT_TRUE(c.events.events.empty());

    c.box->setFocus();
    // Events from taking the focus are cleared, so only the key's report is left.
    c.events.events.clear();
    // Down on the closed box moves from row 0 to row 1 and reports that row's text at once.
    QTest::keyClick(c.box, Qt::Key_Down);
    EXPECT_EQ(eventsOf(c.events), (Events{{ValueChanged, "1/3 Octave"}}));
}

TEST(ComboBox, EmptyOptionsLeaveAnEmptyValueAndTheBoxStillReports)
{
    Combo c;
    ASSERT_TRUE(c.window.show());
    // With no options, the value becomes an empty string rather than an invalid variant.
    c.property->setComboBoxOptions({});
    EXPECT_EQ(c.box->count(), 0);
    EXPECT_EQ(c.property->value(), QVariant(QString()));
    c.box->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return c.box->hasFocus(); }));
    // Tab is sent to the window, which moves the focus on to the other widget.
    QTest::keyClick(c.window.window.get(), Qt::Key_Tab);
    ASSERT_TRUE(test::waitFor([&] { return c.window.other->hasFocus(); }));
    // Focus changes are still reported on an empty box, and the FocusGained report carries an
    // invalid variant.
    EXPECT_EQ(c.events.codes(), (std::vector<int>{FocusGained, FocusLost}));
    EXPECT_FALSE(c.events.events[0].value.isValid());
}

TEST(ComboBox, ChoiceInTheOpenListIsReportedTwiceAndHighlightsCarryRows)
{
    Combo c;
    ASSERT_TRUE(c.window.show());
    c.box->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return c.box->hasFocus(); }));
    // The list is opened directly; from here on, keys are sent to its view rather than to the box.
    c.box->showPopup();
    QAbstractItemView* list = c.box->view();
    ASSERT_TRUE(test::waitFor([&] { return list->isVisible(); }));
    c.events.events.clear();

    // Two Downs from row 0 highlight row 1 and then row 2, and Return chooses row 2, "Raked
    // Floor".
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    // The immediate report of the change; the deferred one follows on the next turn.
    const auto valueReports = [&] {
        // Counts only ValueChanged entries, so focus and highlight reports do not change the
        // count.
        return std::count_if(c.events.events.begin(), c.events.events.end(),
                             [](const RecordedEvent& e) { return e.code == ValueChanged; });
    };
    // Exactly one value report is present as soon as the keys have been sent.
    EXPECT_EQ(valueReports(), 1);
    ASSERT_TRUE(test::waitFor([&] { return valueReports() == 2; }));
    // One more turn lets anything queued behind the second report arrive before the list is read.
    QTest::qWait(0);
    const Events reports = withoutFocusEvents(c.events);
    // At least two highlights come before the two value reports. Only the first highlight's row
    // and the type of every highlight are fixed, not how many there are.
    ASSERT_GE(reports.size(), 4u);
    // Highlights carry rows, the first is the row moved to.
    EXPECT_EQ(reports[0], std::make_pair(int(ItemHighlighted), QVariant(1)));
    // i + 2 < size leaves the last two entries, the value reports, out of the highlight check.
    for (size_t i = 0; i + 2 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].first, ItemHighlighted);
        EXPECT_EQ(reports[i].second.userType(), QMetaType::Int);
    }
    EXPECT_EQ(reports[reports.size() - 2], std::make_pair(int(ValueChanged), QVariant("Raked Floor")));
    EXPECT_EQ(reports[reports.size() - 1], std::make_pair(int(ValueChanged), QVariant("Raked Floor")));
}

TEST(ComboBox, ClosingTheListWithoutAChangeReportsTheValueOnce)
{
    Combo c;
    ASSERT_TRUE(c.window.show());
    c.box->setFocus();
    c.box->showPopup();
    ASSERT_TRUE(test::waitFor([&] { return c.box->view()->isVisible(); }));
    c.events.events.clear();
    // Escape closes the list without a choice; the box still reports its current value, the first
    // option.
    QTest::keyClick(c.box->view(), Qt::Key_Escape);
    // The test waits for the first report that is not a focus event, then one more turn, so a
    // second report would show up in the check below.
    ASSERT_TRUE(test::waitFor([&] { return !withoutFocusEvents(c.events).empty(); }));
    QTest::qWait(0);
    EXPECT_EQ(withoutFocusEvents(c.events), (Events{{ValueChanged, "Steer / Spread"}}));
}

TEST(ComboBox, DisablingWithResetSelectsTheFirstSilentlyAndEnablingRestoresFocus)
{
    Combo c;
    // The original policy is saved so that it can be compared once enabling restores it.
    const Qt::FocusPolicy policy = c.box->focusPolicy();
    c.property->setBoundValue("Raked Floor", false);
    // Reset while disabling moves "Raked Floor" back to the first option and sets NoFocus.
    c.property->setEnabled(false, true);
    EXPECT_EQ(c.property->value(), QVariant("Steer / Spread"));
    EXPECT_EQ(c.box->focusPolicy(), Qt::NoFocus);
    // Enabling with false keeps the first option; no events arise, because the window is never
    // shown.
    c.property->setEnabled(true, false);
    EXPECT_EQ(c.property->value(), QVariant("Steer / Spread"));
    EXPECT_EQ(c.box->focusPolicy(), policy);
    EXPECT_TRUE(c.events.events.empty());
}

TEST(ComboBox, ThemeColoursFollowTheEnabledState)
{
    Combo c;
    struct Case
    {
        UiTypes::UiTheme theme;
        bool enabled;
        const char* sheet;
    };
    // Disabling changes only the text colour; the background and the focus border follow the theme
    // alone.
    const Case cases[] = {
        {UiTypes::Day, true,
         "QComboBox { background-color: #e0e0e0; color: #000000; }QComboBox:focus { border: 1px solid #000000; }"},
        {UiTypes::Night, true,
         "QComboBox { background-color: #3b3b3b; color: #FFFFFF; }QComboBox:focus { border: 1px solid #FFFFFF; }"},
        {UiTypes::Night, false,
         "QComboBox { background-color: #3b3b3b; color: #575757; }QComboBox:focus { border: 1px solid #FFFFFF; }"},
        {UiTypes::Day, false,
         "QComboBox { background-color: #e0e0e0; color: #cccccc; }QComboBox:focus { border: 1px solid #000000; }"},
    };
    // Each case applies the enabled state first and the theme second, and the sheet must match
    // both.
    for (const Case& k : cases) {
        c.property->setEnabled(k.enabled, false);
        c.property->onThemeChanged(k.theme);
        EXPECT_EQ(c.box->styleSheet(), k.sheet);
    }
    // Enabling again restyles with the enabled colour, without a broadcast.
    c.property->setEnabled(true, false);
    EXPECT_EQ(c.box->styleSheet(),
              "QComboBox { background-color: #e0e0e0; color: #000000; }QComboBox:focus { border: 1px solid #000000; }");
}

TEST(ComboBox, TestToolWritesSelectAndReportOnce)
{
    Combo c;
    // Writing squish_display_value selects the matching option and reports it once; reading it
    // back gives the chosen text.
    c.box->setProperty("squish_display_value", "Flat Floor");
    EXPECT_EQ(eventsOf(c.events), (Events{{ValueChanged, "Flat Floor"}}));
    EXPECT_EQ(c.box->property("squish_display_value"), QVariant("Flat Floor"));
    // An unknown text written through squish_bound_value adds no event.
    c.box->setProperty("squish_bound_value", "No Such Shape");
    EXPECT_EQ(c.events.events.size(), 1u);
}

TEST(ComboBox, ArrowKeysOnTheClosedBoxReportAtOnce)
{
    Combo c;
    ASSERT_TRUE(c.window.show());
    c.box->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return c.box->hasFocus(); }));
    c.events.events.clear();
    // Each arrow on the closed box is reported during its own key press: row 1, then row 2, then
    // back to row 1.
    QTest::keyClick(c.box, Qt::Key_Down);
    QTest::keyClick(c.box, Qt::Key_Down);
    QTest::keyClick(c.box, Qt::Key_Up);
    EXPECT_EQ(eventsOf(c.events),
              (Events{{ValueChanged, "Flat Floor"}, {ValueChanged, "Raked Floor"}, {ValueChanged, "Flat Floor"}}));
}
