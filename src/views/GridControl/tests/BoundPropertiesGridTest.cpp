/*
 * Tests BoundPropertiesGrid through TestPanel, a subclass with two Distance fields and a text
 * field. It checks the frame and layout the grid builds, how model values reach controls by name
 * without events, and how control events pass through to a single listener. It also covers
 * refusing a second property of a taken name, disabling with reset, theme changes, and who deletes
 * the frame, properties and helper widgets. SetUp fixes the locale and the metric setting, so the
 * number texts compared here are stable.
 */
#include "src/data/Settings/AppSettings.h"
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "testing/GridTestSupport.h"
#include "testing/LogCapture.h"

#include <QGridLayout>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace quanvel;
using test::EventRecorder;
using test::waitFor;

namespace {

// A panel of two number fields and a text field, laid out in one column.
class TestPanel : public BoundPropertiesGrid
{
public:
    // The properties must be created before layout, because layoutProperties looks each one up by
    // name and property() returns null for a name that is not yet bound.
    TestPanel() : BoundPropertiesGrid(QStringLiteral("TestPanel"))
    {
        createProperties();
        layoutProperties();
    }

    void createProperties() override
    {
        // The grid takes over each property it binds and deletes it along with itself.
        bindProperty(BindableProperty::createLineEdit(QStringLiteral("Quad_P1X"), UnitType::Distance, 16, -100, 100, 2));
        bindProperty(BindableProperty::createLineEdit(QStringLiteral("Quad_P1Y"), UnitType::Distance, 16, -100, 100, 2));
        bindProperty(BindableProperty::createLineEdit(QStringLiteral("Entity_Name"), UnitType::Text, 64, 0, 1, 0));
    }
    void layoutProperties() override
    {
        int row = 0;
        // The layout order differs from the creation order: Entity_Name goes in row 0 and the two
        // numbers in rows 1 and 2.
        for (const char* name : {"Entity_Name", "Quad_P1X", "Quad_P1Y"}) {
            // The second argument fixes the label's width at 120, as checked in
            // LayoutHelpersAndTheirWidgetsLiveAsLongAsTheGrid.
            addWidget(addLabel(QString::fromLatin1(name), 120), row, 0);
            addWidget(property(QString::fromLatin1(name))->widget(), row, 1);
            ++row;
        }
    }
};

MyLineEdit* fieldOf(BindableProperty* property)
{
    // static_cast is sound here only because every TestPanel property comes from createLineEdit.
    return static_cast<LineEditPropertyImpl*>(property->control())->textField();
}

class BoundPropertiesGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With a US English locale and metric units, "2.5" parses and a Distance value shows as
        // given with two decimals, as "2.50".
        test::useNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        AppSettings::instance().GetUnitSettings()->setMeasurementUnits(Metric);
        panel.setEventListener(&listener);
    }

    TestPanel panel;
    EventRecorder listener;
};

} // namespace

TEST_F(BoundPropertiesGridTest, FrameIsNamedAfterThePanel)
{
    // The frame carries the panel's name and a left-aligned grid layout with no margins. Bound
    // widgets are reparented into it, and an unknown name returns nullptr.
    QWidget* frame = panel.widget();
    EXPECT_EQ(frame->objectName(), QStringLiteral("TestPanel"));
    auto* layout = qobject_cast<QGridLayout*>(frame->layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->alignment(), Qt::AlignLeft);
    EXPECT_EQ(layout->contentsMargins(), QMargins());
    EXPECT_EQ(panel.theme(), UiTypes::Day);
    EXPECT_EQ(panel.property(QStringLiteral("Quad_P1X"))->widget()->parentWidget(), frame);
    EXPECT_EQ(panel.property(QStringLiteral("Quad_P9X")), nullptr);
}

TEST_F(BoundPropertiesGridTest, ModelValuesReachControlsByNameWithoutEvents)
{
    // Values are routed by property name, and precision 2 pads 2.5 to "2.50".
    EXPECT_TRUE(panel.updateBoundPropertyValue(QStringLiteral("Quad_P1X"), QStringLiteral("2.5")));
    EXPECT_TRUE(panel.updateBoundPropertyValue(QStringLiteral("Entity_Name"), QStringLiteral("Stalls")));
    EXPECT_EQ(fieldOf(panel.property(QStringLiteral("Quad_P1X")))->text(), QStringLiteral("2.50"));
    EXPECT_EQ(panel.property(QStringLiteral("Entity_Name"))->value(), QVariant(QStringLiteral("Stalls")));

    {
        test::LogCapture log;
        // A value that does not parse is refused with one log line, and the field keeps its
        // previous text.
        EXPECT_FALSE(panel.updateBoundPropertyValue(QStringLiteral("Quad_P1X"), QStringLiteral("left")));
        EXPECT_EQ(log.texts().size(), 1u);
    }
    EXPECT_EQ(fieldOf(panel.property(QStringLiteral("Quad_P1X")))->text(), QStringLiteral("2.50"));

    test::LogCapture log;
    // A name that is not bound returns false and is logged with the grid's own location.
    EXPECT_FALSE(panel.updateBoundPropertyValue(QStringLiteral("Quad_P2X"), QStringLiteral("1")));
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Exception Quad_P2X not bound for property update occurred @ "
                        "'src/views/GridControl/BoundPropertiesGrid::updateBoundPropertyValue() Line 121'");
    // None of these updates, successful or not, sends an event.
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(BoundPropertiesGridTest, ControlEventsPassUnchangedToTheOneListener)
{
    test::FocusWindow window(panel.widget());
    ASSERT_TRUE(window.show());
    MyLineEdit* name = fieldOf(panel.property(QStringLiteral("Entity_Name")));
    name->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return name->hasFocus(); }));
    QTest::keyClicks(name, QStringLiteral("Balcony"));
    panel.clearPropertyFocus();
    // Seven keystrokes give one ValueChanged carrying the whole word, sent between FocusGained and
    // FocusLost.
    ASSERT_EQ(listener.codes(), (std::vector<int>{FocusGained, ValueChanged, FocusLost}));
    EXPECT_EQ(listener.events[1].name, QStringLiteral("Entity_Name"));
    EXPECT_EQ(listener.events[1].value, QVariant(QStringLiteral("Balcony")));

    // Without an external listener the events end at the grid.
    panel.setEventListener(nullptr);
    name->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return name->hasFocus(); }));
    QTest::keyClicks(name, QStringLiteral("s"));
    panel.clearPropertyFocus();
    // With no external listener, the second edit adds no events.
    EXPECT_EQ(listener.events.size(), 3u);
    // Takes the frame back from the window before the window goes out of scope, so the window does
    // not delete it.
    panel.widget()->setParent(nullptr);
}

TEST_F(BoundPropertiesGridTest, ASecondPropertyOfATakenNameIsRefusedButStillReports)
{
    auto* first = panel.property(QStringLiteral("Quad_P1Y"));
    QPointer<QWidget> firstWidget = first->widget();
    std::unique_ptr<BindableProperty> second(
        BindableProperty::createLineEdit(QStringLiteral("Quad_P1Y"), UnitType::Distance, 16, -100, 100, 2));
    {
        test::LogCapture log;
        // The duplicate is refused with a log line at bindProperty, while the first property stays
        // bound.
        panel.bindProperty(second.get());
        const auto texts = log.texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], "Exception BindableProperty already exists with this control occurred @ "
                            "'src/views/GridControl/BoundPropertiesGrid::bindProperty() Line 43'");
    }
    // A null property is ignored.
    panel.bindProperty(nullptr);
    EXPECT_EQ(panel.property(QStringLiteral("Quad_P1Y")), first);

    // The refused one reports to the grid, and through it to the listener.
    EXPECT_TRUE(second->setBoundValue(QStringLiteral("4"), true));
    ASSERT_EQ(listener.codes(), (std::vector<int>{ValueChanged}));
    EXPECT_EQ(listener.events[0].value, QVariant(4.0));

    // A grid deletes only what it took over.
    QPointer<QWidget> secondWidget = second->widget();
    QPointer<QWidget> otherFirst;
    {
        TestPanel other;
        otherFirst = other.property(QStringLiteral("Quad_P1Y"))->widget();
        // The other panel already has Quad_P1Y, so this bind is refused too. On destruction that
        // panel deletes only its own properties.
        other.bindProperty(second.get());
    }
    // The second property's listener pointed at the panel that has just been destroyed, so it is
    // cleared.
    second->setEventListener(nullptr);
    EXPECT_TRUE(otherFirst.isNull());
    EXPECT_FALSE(secondWidget.isNull());
    EXPECT_FALSE(firstWidget.isNull());
}

TEST_F(BoundPropertiesGridTest, DisablingWithResetCommitsTheFocusedEditThenResetsSilently)
{
    ASSERT_TRUE(panel.updateBoundPropertyValue(QStringLiteral("Quad_P1X"), QStringLiteral("1")));
    ASSERT_TRUE(panel.updateBoundPropertyValue(QStringLiteral("Quad_P1Y"), QStringLiteral("2")));
    test::FocusWindow window(panel.widget());
    ASSERT_TRUE(window.show());
    MyLineEdit* x = fieldOf(panel.property(QStringLiteral("Quad_P1X")));
    QTest::mouseClick(x, Qt::LeftButton);
    // A click selects the whole text "1", so the typed 6 replaces it.
    ASSERT_TRUE(waitFor([&] { return x->hasFocus() && x->selectedText() == QStringLiteral("1"); }));
    QTest::keyClicks(x, QStringLiteral("6"));

    // Disabling with reset first commits the focused edit, giving ValueChanged 6.0 and then
    // FocusLost, and after that clears every field without further events.
    panel.setPropertiesEnabled(false, true);
    ASSERT_EQ(listener.codes(), (std::vector<int>{FocusGained, ValueChanged, FocusLost}));
    EXPECT_EQ(listener.events[1].name, QStringLiteral("Quad_P1X"));
    EXPECT_EQ(listener.events[1].value, QVariant(6.0));
    for (const char* name : {"Entity_Name", "Quad_P1X", "Quad_P1Y"}) {
        SCOPED_TRACE(name);
        MyLineEdit* field = fieldOf(panel.property(QString::fromLatin1(name)));
        EXPECT_FALSE(field->isEnabled());
        EXPECT_FALSE(field->hasFocus());
        EXPECT_TRUE(field->text().isEmpty());
    }
    // Lets queued events run, to show that none arrive late.
    QTest::qWait(0);
    EXPECT_EQ(listener.events.size(), 3u);

    // Re-enabling without reset leaves the fields editable and sends nothing.
    panel.setPropertiesEnabled(true, false);
    EXPECT_TRUE(x->isEnabled());
    EXPECT_FALSE(x->isReadOnly());
    EXPECT_EQ(listener.events.size(), 3u);
    panel.widget()->setParent(nullptr);
}

TEST_F(BoundPropertiesGridTest, ThemeReachesEveryControl)
{
    // onThemeChanged restyles every control, and the style sheets of the two themes differ in the
    // colours checked here.
    panel.onThemeChanged(UiTypes::Night);
    EXPECT_EQ(panel.theme(), UiTypes::Night);
    for (const char* name : {"Entity_Name", "Quad_P1X", "Quad_P1Y"})
        EXPECT_TRUE(fieldOf(panel.property(QString::fromLatin1(name)))->styleSheet().contains(QStringLiteral("#777777")))
            << name;
    panel.onThemeChanged(UiTypes::Day);
    EXPECT_TRUE(fieldOf(panel.property(QStringLiteral("Quad_P1X")))->styleSheet().contains(QStringLiteral("#aaaaaa")));
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(BoundPropertiesGridTest, ARegisteredPanelFollowsTheThemeSetting)
{
    AppThemeAdapter& themes = AppThemeAdapter::instance();
    themes.configure(qApp);
    // Registering the panel lets a change of the theme setting in UiSettings reach it without a
    // direct call.
    themes.addListener(&panel);
    UiSettings* ui = AppSettings::instance().GetUiSettings();
    MyLineEdit* x = fieldOf(panel.property(QStringLiteral("Quad_P1X")));

    ui->setTheme(UiTypes::Night);
    EXPECT_EQ(panel.theme(), UiTypes::Night);
    EXPECT_TRUE(x->styleSheet().contains(QStringLiteral("color: #FFFFFF;")));
    ui->setTheme(UiTypes::Day);
    EXPECT_EQ(panel.theme(), UiTypes::Day);
    EXPECT_TRUE(x->styleSheet().contains(QStringLiteral("color: #000000;")));
    // Unregisters the panel so the singleton keeps no pointer to the fixture's panel once it is
    // destroyed.
    themes.removeListener(&panel);
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(BoundPropertiesGridTest, LayoutHelpersAndTheirWidgetsLiveAsLongAsTheGrid)
{
    QPointer<QLabel> free;
    QPointer<QLabel> fixed;
    QPointer<QFrame> line;
    QPointer<QLabel> inFrame;
    QPointer<QWidget> frame;
    QPointer<QWidget> control;
    {
        TestPanel grid;
        frame = grid.widget();
        control = grid.property(QStringLiteral("Quad_P1X"))->widget();
        free = grid.addLabel(QStringLiteral("Free"));
        fixed = grid.addLabel(QStringLiteral("Fixed"), 120);
        // Helper labels and frames start unparented, yet the grid deletes them when it is
        // destroyed.
        EXPECT_EQ(free->parent(), nullptr);
        EXPECT_EQ(free->minimumWidth(), 0);
        EXPECT_EQ(fixed->minimumWidth(), 120);
        EXPECT_EQ(fixed->maximumWidth(), 120);

        line = grid.addFrame(QFrame::HLine);
        EXPECT_EQ(line->frameShape(), QFrame::HLine);
        EXPECT_EQ(line->frameShadow(), QFrame::Plain);
        EXPECT_EQ(line->parent(), nullptr);
        // A label the panel placed inside one of its own frames: deleting the
        // frame first must not leave the grid deleting it again.
        inFrame = grid.addLabel(QStringLiteral("Inside"));
        // The label is moved into the frame, so deleting the frame deletes the label first, and
        // the grid must not delete it again.
        auto* box = new QGridLayout(line.data());
        box->addWidget(inFrame.data(), 0, 0);

        int row = 3;
        // The row is advanced before the spacer is placed: 3 becomes 4, and an empty label goes to
        // row 4, column 1.
        grid.addRowSpacer(grid.widget(), &row, 1);
        EXPECT_EQ(row, 4);
        auto* layout = qobject_cast<QGridLayout*>(grid.widget()->layout());
        auto* spacer = qobject_cast<QLabel*>(layout->itemAtPosition(4, 1)->widget());
        ASSERT_NE(spacer, nullptr);
        EXPECT_TRUE(spacer->text().isEmpty());
        // A null widget or a null row pointer does nothing, and the row stays 4.
        grid.addRowSpacer(nullptr, &row, 1);
        grid.addRowSpacer(grid.widget(), nullptr, 1);
        EXPECT_EQ(row, 4);

        QWidget noGrid;
        new QVBoxLayout(&noGrid);
        test::LogCapture log;
        // A widget whose layout is not a QGridLayout throws std::logic_error and leaves the row
        // untouched.
        EXPECT_THROW(grid.addRowSpacer(&noGrid, &row, 0), std::logic_error);
        EXPECT_EQ(row, 4);
        // Null widgets and items are ignored.
        grid.addWidget(nullptr, 0, 0);
        grid.addItem(nullptr, 0, 0);
    }
    EXPECT_TRUE(free.isNull());
    EXPECT_TRUE(fixed.isNull());
    EXPECT_TRUE(line.isNull());
    EXPECT_TRUE(inFrame.isNull());
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(control.isNull());
}

TEST_F(BoundPropertiesGridTest, AWindowMayDeleteTheFrameBeforeTheGrid)
{
    auto grid = std::make_unique<TestPanel>();
    QPointer<QWidget> control = grid->property(QStringLiteral("Quad_P1X"))->widget();
    auto window = std::make_unique<QWidget>();
    grid->widget()->setParent(window.get());
    // The window deletes the frame, and the controls inside it, before the grid does.
    window.reset();
    EXPECT_TRUE(control.isNull());
    grid.reset(); // must not delete the frame or the properties again
}
