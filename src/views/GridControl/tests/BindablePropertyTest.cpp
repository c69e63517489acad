/*
 * Tests BindableProperty's factories and the control it wraps. A failed createLineEdit must throw,
 * log one report per layer it passed through and leave no widget behind. A built property forwards
 * its name, type and widget to its control, and reports a programmatic value only when asked to.
 * Deleting the property deletes its widget, while a parent that deletes the widget first must not
 * cause a second delete. createButton and MyPropertyButton are checked for their settings and for
 * clicking on the key press.
 */
#include "src/data/Settings/AppSettings.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BindablePropertyType.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "testing/GridTestSupport.h"
#include "testing/LogCapture.h"

#include <QAbstractButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace quanvel;
using test::EventRecorder;

namespace {

std::string at(const char* file, const char* function, int line)
{
    return std::string(" occurred @ '") + file + "::" + function + "() Line " + std::to_string(line) + "'";
}

} // namespace

TEST(BindableProperty, FailedLineEditFactoriesReportEveryLayerAndLeaveNothingBehind)
{
    AppSettings::instance(); // loaded before the log is captured
    // A NaN minimum gets through the max-versus-min comparison, and the table expects it to be
    // caught by its own message.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const char* factory = "src/views/GridControl/BindableProperty";
    // An empty name fails four layers deep and is logged by each of them, innermost first. Every
    // other case is refused by createLineEdit itself, so it produces a single report.
    const struct
    {
        QString name;
        int maxLength;
        double minimum;
        double maximum;
        int precision;
        std::string text;
        std::vector<std::string> reports; // where the failure is logged, in order
    } cases[] = {
        {QString(), 10, 0, 1, 2, "Expected string variable was empty",
         {at("src/Utility/ApiChecker", "CheckTextEmpty", 77),
          at("src/views/GridControl/LineEditPropertyImpl", "LineEditPropertyImpl", 140),
          at(factory, "BindableProperty", 64), at(factory, "createLineEdit", 312)}},
        {QStringLiteral("Spl_Freq"), 0, 0, 1, 2, "Max length must be greater than 0", {at(factory, "createLineEdit", 312)}},
        {QStringLiteral("Spl_Freq"), -5, 0, 1, 2, "Max length must be greater than 0", {at(factory, "createLineEdit", 312)}},
        {QStringLiteral("Spl_Freq"), 10, 1, 1, 2, "Max must be greater than min", {at(factory, "createLineEdit", 312)}},
        {QStringLiteral("Spl_Freq"), 10, 2, 1, 2, "Max must be greater than min", {at(factory, "createLineEdit", 312)}},
        {QStringLiteral("Spl_Freq"), 10, nan, 1, 2, "Min must be less than max", {at(factory, "createLineEdit", 312)}},
        {QStringLiteral("Spl_Freq"), 10, 0, 1, -1, "Precision must be greater than or equal to 0",
         {at(factory, "createLineEdit", 312)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int widgetsBefore = QApplication::allWidgets().size();
        test::LogCapture log;
        BindableProperty* property = nullptr;
        std::string caught;
        try {
            property = BindableProperty::createLineEdit(c.name, UnitType::Distance, c.maxLength, c.minimum,
                                                        c.maximum, c.precision);
        } catch (const std::exception& e) {
            caught = e.what();
        }
        EXPECT_EQ(property, nullptr);
        EXPECT_EQ(caught, c.text);
        const auto texts = log.texts();
        ASSERT_EQ(texts.size(), c.reports.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], "Exception " + c.text + c.reports[i]);
        // A property that throws part-way through construction must not leave a stray widget
        // behind.
        EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    }
}

TEST(BindableProperty, ForwardsToItsControl)
{
    std::unique_ptr<BindableProperty> property(
        BindableProperty::createLineEdit(QStringLiteral("Cluster_Gain"), UnitType::Decibels, 8, -60, 10, 1));
    EXPECT_EQ(property->name(), QStringLiteral("Cluster_Gain"));
    EXPECT_EQ(property->propertyType(), static_cast<int>(BindablePropertyType::LineEdit));
    EXPECT_EQ(property->widget()->objectName(), QStringLiteral("Cluster_Gain"));
    // The factory creates the widget unparented; a grid or window must adopt it.
    EXPECT_EQ(property->widget()->parent(), nullptr);
    auto* edit = static_cast<LineEditPropertyImpl*>(property->control())->textField();
    EXPECT_EQ(edit->maxLength(), 8);
    ASSERT_TRUE(property->setBoundValue(QStringLiteral("-3.24"), false));
    EXPECT_EQ(property->value(), QVariant(-3.24));
    // Only the displayed text is rounded to precision 1; the value keeps -3.24. Decibels convert
    // as identity, so the text is not scaled.
    EXPECT_EQ(edit->text(), QStringLiteral("-3.2"));
}

TEST(BindableProperty, ProgrammaticValuesSendAtMostOneEvent)
{
    std::unique_ptr<BindableProperty> property(
        BindableProperty::createLineEdit(QStringLiteral("Cluster_Delay"), UnitType::Milliseconds, 8, 0, 100, 2));
    EventRecorder recorder;
    property->setEventListener(&recorder);
    QSignalSpy textChanged(static_cast<LineEditPropertyImpl*>(property->control())->textField(),
                           &QLineEdit::textChanged);

    // With false the control's own signal still fires, but nothing reaches the listener.
    EXPECT_TRUE(property->setBoundValue(QStringLiteral("12"), false));
    EXPECT_EQ(textChanged.count(), 1); // the control's own signal fired, and was not reported
    EXPECT_TRUE(recorder.events.empty());

    EXPECT_TRUE(property->setBoundValue(QStringLiteral("20"), true));
    ASSERT_EQ(recorder.codes(), (std::vector<int>{ValueChanged}));
    EXPECT_EQ(recorder.events[0].name, QStringLiteral("Cluster_Delay"));
    // The value comes back as a double: Milliseconds convert as identity, so 20 stays 20.0.
    EXPECT_EQ(recorder.events[0].value, QVariant(20.0));

    recorder.events.clear();
    {
        test::LogCapture log;
        // Unparseable text is refused and logged, and the capture keeps that log out of the
        // output. No event is sent and the old value stays.
        EXPECT_FALSE(property->setBoundValue(QStringLiteral("twenty"), true));
    }
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(property->value(), QVariant(20.0));

    // Detached: nothing is called any more.
    property->setEventListener(nullptr);
    // After the listener is detached, setting a value still succeeds; it is just no longer
    // reported.
    EXPECT_TRUE(property->setBoundValue(QStringLiteral("30"), true));
    EXPECT_TRUE(recorder.events.empty());
}

TEST(BindableProperty, DeletingThePropertyDeletesItsWidgetAndAParentMayDeleteItFirst)
{
    auto* property =
        BindableProperty::createLineEdit(QStringLiteral("Spl_Res"), UnitType::Distance, 8, 0.1, 10, 2);
    QPointer<QWidget> widget = property->widget();
    delete property;
    EXPECT_TRUE(widget.isNull());

    std::unique_ptr<BindableProperty> second(
        BindableProperty::createLineEdit(QStringLiteral("Spl_Res"), UnitType::Distance, 8, 0.1, 10, 2));
    // The parent deletes the widget first, and the property must not delete it again when it is
    // reset.
    auto parent = std::make_unique<QWidget>();
    second->widget()->setParent(parent.get());
    parent.reset();
    second.reset(); // must not delete the widget a second time
}

TEST(BindableProperty, CreatesPlainButtons)
{
    std::unique_ptr<QAbstractButton> button(
        BindableProperty::createButton(QStringLiteral("Spl_RecalculateButton"), QStringLiteral("Recalculate"), true));
    ASSERT_NE(qobject_cast<MyPropertyButton*>(button.get()), nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("Spl_RecalculateButton"));
    EXPECT_EQ(button->text(), QStringLiteral("Recalculate"));
    EXPECT_TRUE(button->isCheckable());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
    // The button defaults the factory applies: a pointing-hand cursor, tab focus only, and a
    // minimum height of 30.
    EXPECT_EQ(button->minimumHeight(), 30);

    // An empty name and empty text are each refused. Only the second log line, the factory's own
    // report, is compared, and no widget may be left over.
    for (const auto& [name, text] : {std::pair{QString(), QStringLiteral("Go")},
                                     std::pair{QStringLiteral("Go"), QString()}}) {
        const int widgetsBefore = QApplication::allWidgets().size();
        test::LogCapture log;
        EXPECT_THROW(BindableProperty::createButton(name, text, false), std::logic_error);
        const auto texts = log.texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1], "Exception Expected string variable was empty" +
                                at("src/views/GridControl/BindableProperty", "createButton", 264));
        EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    }
}

TEST(BindableProperty, PropertyButtonClicksOnTheKeyPress)
{
    QWidget window;
    auto* button = new MyPropertyButton(&window);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QSignalSpy gained(button, &MyPropertyButton::focusGained);
    window.show();
    QApplication::setActiveWindow(&window);
    // The window must be active before setFocus can give the button focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitFor([&] { return button->hasFocus(); }));
    EXPECT_EQ(gained.count(), 1);

    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        const int before = clicked.count();
        // The click counts after the press and does not change after the release, for each of
        // Space, Return and Enter.
        QTest::keyPress(button, key);
        EXPECT_EQ(clicked.count(), before + 1) << key;
        QTest::keyRelease(button, key);
        EXPECT_EQ(clicked.count(), before + 1) << key;
    }
    QTest::keyClick(button, Qt::Key_A);
    // Key_A adds nothing, so the total is the three clicks from the keys above.
    EXPECT_EQ(clicked.count(), 3);
}
