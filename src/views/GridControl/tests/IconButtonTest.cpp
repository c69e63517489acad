// Icon buttons and tab buttons, driven with real mouse events.
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IconPropertyImpl.h"
#include "src/views/GridControl/TabPropertyImpl.h"
#include "testing/GridTestSupport.h"

#include "testing/LogCapture.h"
#include "testing/MouseBeside.h"

#include <QImage>
#include <QKeySequence>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace quanvel;
using quanvel::test::EventRecorder;
using quanvel::test::FocusWindow;

namespace {

// Registers a file for the given icon index in both the Day and Night themes, for every mode and
// state given. For example, three modes and two states give 2 x 3 x 2 = 12 entries.
IconRenderer rendererFor(int index, std::initializer_list<QIcon::Mode> modes, std::initializer_list<QIcon::State> states)
{
    IconRenderer renderer;
    for (const int theme : {int(UiTypes::Day), int(UiTypes::Night)})
        for (const QIcon::Mode mode : modes)
            for (const QIcon::State state : states)
                renderer.addFile(index, theme, mode, state);
    return renderer;
}

// Normal, Disabled and Active pictures, each On and Off, with no Selected mode.
IconRenderer linkRenderer()
{
    return rendererFor(IconRenderer::LinkViews, {QIcon::Normal, QIcon::Disabled, QIcon::Active}, {QIcon::On, QIcon::Off});
}

// Adds Selected pictures, which the test of selected over disabled needs.
IconRenderer lockRenderer()
{
    return rendererFor(IconRenderer::LockEntity, {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected},
                       {QIcon::On, QIcon::Off});
}

// Renders the icon at the button's icon size and converts it to ARGB32, so comparing with
// picture() compares pixels.
QImage shown(const QAbstractButton* button)
{
    return button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Picture names follow the pattern index_Theme_Mode_State, with Light shown for the Day theme and
// Dark for Night.
QImage picture(const char* name)
{
    return QImage(QStringLiteral(":/Resources/Icons/%1.png").arg(name)).convertToFormat(QImage::Format_ARGB32);
}

// Gives null when the property's widget is not a T.
template <typename T>
T* controlOf(const std::unique_ptr<BindableProperty>& property)
{
    return dynamic_cast<T*>(property->widget());
}

// Members initialise in declaration order: button is the downcast of property's widget, and window
// wraps it. No shortcut is given.
struct IconButton
{
    // First, so that it outlives the control: closing the window reports a focus loss.
    EventRecorder events;
    IconButton(const IconRenderer& renderer, bool checkable)
        : property(BindableProperty::createIconButton("Toolbar_LinkViews", renderer, checkable, QKeySequence()))
        , button(controlOf<IconPropertyImpl>(property))
        , window(button)
    {
        property->setEventListener(&events);
    }
    std::unique_ptr<BindableProperty> property;
    IconPropertyImpl* button;
    FocusWindow window;
};

// Also asserts that each event is a ValueChanged carrying a bool. The returned list keeps the
// events' order.
std::vector<bool> reportedValues(const EventRecorder& events)
{
    std::vector<bool> values;
    for (const auto& event : events.events) {
        EXPECT_EQ(event.code, ValueChanged);
        EXPECT_EQ(event.value.userType(), QMetaType::Bool);
        values.push_back(event.value.toBool());
    }
    return values;
}

} // namespace

TEST(IconButton, CheckableButtonShowsItsHoveredOnPictureAndReportsEachClick)
{
    IconButton b(linkRenderer(), true);
    ASSERT_TRUE(b.window.show());
    b.property->onThemeChanged(UiTypes::Day);
    // The pointer is first placed beside the button and then moved onto its centre; the wait
    // confirms the button sees it.
    test::placeMouseBeside(b.button, b.button->rect().center());
    QTest::mouseMove(b.button, b.button->rect().center());
    ASSERT_TRUE(test::waitFor([&] { return b.button->underMouse(); }));

    // While the button is hovered, the Active picture shows. The click checks the button, so the
    // On variant follows.
    QTest::mouseClick(b.button, Qt::LeftButton);
    EXPECT_TRUE(b.button->isChecked());
    EXPECT_EQ(shown(b.button), picture("LinkViews_Light_Active_On"));
    QTest::mouseClick(b.button, Qt::LeftButton);
    EXPECT_EQ(shown(b.button), picture("LinkViews_Light_Active_Off"));
    // Each click reports the new checked state.
    EXPECT_EQ(reportedValues(b.events), (std::vector<bool>{true, false}));

    // Leaving shows the normal picture again, in the current theme.
    b.property->onThemeChanged(UiTypes::Night);
    // The theme is switched to Night before the pointer leaves, so the Normal picture appears in
    // the Dark set.
    QTest::mouseMove(b.window.other, b.window.other->rect().center());
    ASSERT_TRUE(test::waitFor([&] { return !b.button->underMouse(); }));
    EXPECT_EQ(shown(b.button), picture("LinkViews_Dark_Normal_Off"));
}

TEST(IconButton, ButtonThatIsNotCheckableReportsFalseOnEveryClick)
{
    IconButton b(linkRenderer(), false);
    ASSERT_TRUE(b.window.show());
    QTest::mouseClick(b.button, Qt::LeftButton);
    QTest::mouseClick(b.button, Qt::LeftButton);
    // For a button that cannot be checked, both "OFF" and "ON" cause a click. Each click is
    // reported as false, giving four false reports in all.
    b.button->setProperty("squish_display_value", "OFF");
    b.button->setProperty("squish_display_value", "ON");
    EXPECT_EQ(reportedValues(b.events), (std::vector<bool>{false, false, false, false}));
}

TEST(IconButton, TestToolTextsClickOnlyTowardsTheOtherState)
{
    struct Case
    {
        bool checkedBefore;
        const char* text;
        int clicks;
        bool logged;
    };
    // Texts match OFF and ON regardless of case ("on", "Off"). There is one click only when the
    // text names the other state, and any other text, such as "yes", is logged and ignored.
    const Case cases[] = {
        {false, "on", 1, false}, {false, "OFF", 0, false}, {true, "ON", 0, false},
        {true, "Off", 1, false}, {false, "yes", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IconButton b(linkRenderer(), true);
        // Bound before the log capture starts, and with no event, so only the text write is
        // counted.
        b.property->setBoundValue(c.checkedBefore, false);
        test::LogCapture log;
        b.button->setProperty("squish_display_value", c.text);
        EXPECT_EQ(int(b.events.events.size()), c.clicks);
        // The checked state flips exactly when one click happened; for example, checked before
        // plus "Off" gives one click and unchecked.
        EXPECT_EQ(b.button->isChecked(), c.checkedBefore != (c.clicks == 1));
        const auto texts = log.texts();
        if (c.logged) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0], "Exception Label specified does not match label of OFF/ON occurred @ "
                                "'src/views/GridControl/IconPropertyImpl::squish_set_display_value() Line 174'");
        } else {
            EXPECT_TRUE(texts.empty());
        }
    }
}

TEST(IconButton, SelectedOutranksDisabledWhichOutranksHovered)
{
    IconButton b(lockRenderer(), true);
    ASSERT_TRUE(b.window.show());
    b.property->onThemeChanged(UiTypes::Day);
    // The button is disabled before it is hovered, so the Disabled picture must win over the
    // hovered Active one.
    b.property->setEnabled(false, false);
    test::placeMouseBeside(b.button, b.button->rect().center());
    QTest::mouseMove(b.button, b.button->rect().center());
    ASSERT_TRUE(test::waitFor([&] { return b.button->underMouse(); }));
    EXPECT_EQ(shown(b.button), picture("LockEntity_Light_Disabled_Off"));

    // Selected wins over disabled, and its picture still follows the checked state: Off, then On
    // after binding true.
    b.property->setSelected(true);
    EXPECT_EQ(shown(b.button), picture("LockEntity_Light_Selected_Off"));
    b.property->setBoundValue(true, false);
    EXPECT_EQ(shown(b.button), picture("LockEntity_Light_Selected_On"));
    b.property->setSelected(false);
    // Once neither selected nor disabled, the pointer still over the button brings back the Active
    // picture, now On.
    b.property->setEnabled(true, false);
    EXPECT_EQ(shown(b.button), picture("LockEntity_Light_Active_On"));
    // None of these state changes is reported.
    EXPECT_TRUE(b.events.events.empty());
}

TEST(IconButton, DisablingWithResetUnchecksWithoutAnEvent)
{
    IconButton b(lockRenderer(), true);
    b.property->onThemeChanged(UiTypes::Night);
    b.property->setBoundValue(true, false);
    // Reset unchecks the button, and disabling also sets NoFocus. The Night theme gives the Dark
    // pictures.
    b.property->setEnabled(false, true);
    EXPECT_FALSE(b.button->isChecked());
    EXPECT_EQ(b.button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(shown(b.button), picture("LockEntity_Dark_Disabled_Off"));
    b.property->setEnabled(true, false);
    // Enabling with false gives TabFocus and leaves the button unchecked.
    EXPECT_EQ(b.button->focusPolicy(), Qt::TabFocus);
    EXPECT_TRUE(b.events.events.empty());
}

TEST(IconButton, ValuesOtherThanBooleansAreRefused)
{
    IconButton b(lockRenderer(), true);
    test::LogCapture log;
    // Neither int 1 nor the string "true" converts; only a bool is accepted, and each refusal is
    // logged.
    EXPECT_FALSE(b.property->setBoundValue(1, true));
    EXPECT_FALSE(b.property->setBoundValue("true", true));
    EXPECT_FALSE(b.button->isChecked());
    EXPECT_TRUE(b.events.events.empty());
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Exception Boolean is the expected type for this property occurred @ "
                        "'src/views/GridControl/IconPropertyImpl::onSetBoundValue() Line 248'");
}

TEST(IconButton, NewButtonShowsNoIconUntilAThemeOrTheMouseArrives)
{
    IconButton b(linkRenderer(), true);
    ASSERT_TRUE(b.window.show());
    // Neither construction nor showing sets a picture.
    EXPECT_TRUE(b.button->icon().isNull());
    test::placeMouseBeside(b.button, b.button->rect().center());
    QTest::mouseMove(b.button, b.button->rect().center());
    // Hovering installs the Active picture with no theme call made, and the Light set is used.
    ASSERT_TRUE(test::waitFor([&] { return !b.button->icon().isNull(); }));
    EXPECT_EQ(shown(b.button), picture("LinkViews_Light_Active_Off"));
    // The button takes the size of the picture.
    EXPECT_EQ(b.button->size(), QImage(":/Resources/Icons/LinkViews_Light_Active_Off.png").size());
}

TEST(IconButton, ShortcutIsSetOnlyWhenGiven)
{
    const auto withShortcut = std::unique_ptr<BindableProperty>(
        BindableProperty::createIconButton("Toolbar_Undo", linkRenderer(), false, QKeySequence::Undo));
    // A given shortcut is set as it is; an empty QKeySequence leaves none.
    EXPECT_EQ(controlOf<IconPropertyImpl>(withShortcut)->shortcut(), QKeySequence(QKeySequence::Undo));
    const auto without = std::unique_ptr<BindableProperty>(
        BindableProperty::createIconButton("Toolbar_Redo", linkRenderer(), false, QKeySequence()));
    EXPECT_TRUE(controlOf<IconPropertyImpl>(without)->shortcut().isEmpty());
    // Icon buttons report kind 1 whether or not a shortcut is given.
    EXPECT_EQ(without->propertyType(), 1);
}

// Tab buttons.

TEST(TabButton, TextTabTurnsBoldAndUnderlinedWhileChecked)
{
    // Text with an empty renderer gives a checkable text tab that starts unchecked.
    const auto tab = std::unique_ptr<BindableProperty>(
        BindableProperty::createTabButton("buttonVenueTab", "VENUE", IconRenderer(), QKeySequence()));
    auto* button = controlOf<TabPropertyImpl>(tab);
    EXPECT_EQ(tab->propertyType(), 2);
    EXPECT_TRUE(button->isCheckable());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->text(), "VENUE");
    EXPECT_TRUE(button->styleSheet().contains("font-family: \"Montserrat\";"));
    EXPECT_TRUE(button->styleSheet().contains("text-decoration: none;"));

    // Checking switches to the bold font family with underline, and squish_display_value reads
    // back as a bool.
    EXPECT_TRUE(tab->setBoundValue(true, false));
    EXPECT_TRUE(button->styleSheet().contains("font-family: \"Montserrat Bold\";"));
    EXPECT_TRUE(button->styleSheet().contains("text-decoration: underline;"));
    const QVariant display = button->property("squish_display_value");
    EXPECT_EQ(display.userType(), QMetaType::Bool);
    EXPECT_TRUE(display.toBool());

    EXPECT_TRUE(tab->setBoundValue(false, false));
    EXPECT_TRUE(button->styleSheet().contains("font-family: \"Montserrat\";"));
}

TEST(TabButton, TextTabLooksInBothThemes)
{
    const auto tab = std::unique_ptr<BindableProperty>(
        BindableProperty::createTabButton("buttonBomTab", "REPORT", IconRenderer(), QKeySequence()));
    auto* button = controlOf<TabPropertyImpl>(tab);
    struct Look
    {
        UiTypes::UiTheme theme;
        QRgb background;
        const char* rules;
    };
    const Look looks[] = {
        {UiTypes::Day, qRgb(255, 255, 255),
         "QPushButton { background-color: #FFFFFF; border: none; border-radius: 0px; color: #242424; "
         "font-family: \"Montserrat\"; font-size: 16px; text-decoration: none; }"
         "QPushButton:focus { border: none; outline: 1px solid #000000; outline-radius: 0px; outline-style: outset; }"},
        {UiTypes::Night, qRgb(0, 0, 0),
         "QPushButton { background-color: #000000; border: none; border-radius: 0px; color: #F8F8F8; "
         "font-family: \"Montserrat\"; font-size: 16px; text-decoration: none; }"
         "QPushButton:focus { border: none; outline: 1px solid #FFFFFF; outline-radius: 0px; outline-style: outset; }"},
    };
    // Resized so the grab has a background pixel at (2, 2).
    button->resize(229, 40);
    for (const Look& look : looks) {
        tab->onThemeChanged(look.theme);
        EXPECT_EQ(button->styleSheet(), look.rules);
        const QImage image = button->grab().toImage();
        // Only the RGB part is compared; alpha is masked off with 0xffffff on both sides.
        EXPECT_EQ(image.pixel(2, 2) & 0xffffff, look.background & 0xffffff);
    }
}

TEST(TabButton, ClickOnATextTabReportsTheNewStateTwice)
{
    EventRecorder events;
    const auto tab = std::unique_ptr<BindableProperty>(
        BindableProperty::createTabButton("buttonSpeakerTab", "SPEAKERS / ANALYSIS", IconRenderer(), QKeySequence()));
    auto* button = controlOf<TabPropertyImpl>(tab);
    FocusWindow window(button);
    tab->setEventListener(&events);
    ASSERT_TRUE(window.show());
    // One click checks the tab, and the new state true is reported twice.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(reportedValues(events), (std::vector<bool>{true, true}));
    EXPECT_TRUE(button->styleSheet().contains("underline"));
}

TEST(TabButton, TabWithIconsForBothThemesBehavesAsAnIconButton)
{
    EventRecorder events;
    // Icons are registered for both themes, in the Off state only.
    const IconRenderer hamburger =
        rendererFor(IconRenderer::Hamburger, {QIcon::Normal, QIcon::Disabled, QIcon::Active}, {QIcon::Off});
    const auto tab = std::unique_ptr<BindableProperty>(
        BindableProperty::createTabButton("buttonMainMenu", QString(), hamburger, QKeySequence("Alt+F")));
    auto* button = controlOf<TabPropertyImpl>(tab);
    FocusWindow window(button);
    tab->setEventListener(&events);
    ASSERT_TRUE(window.show());
    EXPECT_FALSE(button->isCheckable());
    EXPECT_EQ(button->shortcut(), QKeySequence("Alt+F"));

    tab->onThemeChanged(UiTypes::Night);
    EXPECT_EQ(shown(button), picture("Hamburger_Dark_Normal_Off"));
    tab->onThemeChanged(UiTypes::Day);
    EXPECT_EQ(shown(button), picture("Hamburger_Light_Normal_Off"));
    // The tab cannot be checked, so the click reports false, and it does so twice, as text tabs
    // do.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(reportedValues(events), (std::vector<bool>{false, false}));
    EXPECT_FALSE(button->icon().isNull());
    // No rule from the text-tab style sheet is present.
    EXPECT_FALSE(button->styleSheet().contains("Montserrat"));
}

TEST(TabButton, ValuesOtherThanBooleansAreRefused)
{
    const auto tab = std::unique_ptr<BindableProperty>(
        BindableProperty::createTabButton("buttonVenueTab", "VENUE", IconRenderer(), QKeySequence()));
    test::LogCapture log;
    // A string is refused even when it reads "true". The one log entry names the tab's own
    // onSetBoundValue.
    EXPECT_FALSE(tab->setBoundValue(QString("true"), true));
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Exception Boolean is the expected type for this property occurred @ "
                        "'src/views/GridControl/TabPropertyImpl::onSetBoundValue() Line 127'");
}
