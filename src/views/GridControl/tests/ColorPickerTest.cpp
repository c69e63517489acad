// The colour picker: strip, icon button and the parentless modal colour dialog,
// which the tests find among the top-level widgets and answer from a timer.
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/ColorPickerPropertyImpl.h"
#include "src/views/GridControl/IconPropertyImpl.h"
#include "testing/GridTestSupport.h"

#include "testing/LogCapture.h"

#include <QApplication>
#include <QColorDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quanvel;
using quanvel::test::EventRecorder;
using quanvel::test::FocusWindow;

namespace {

// Members are initialised in declaration order, which the constructor relies on: control is read
// from property's widget, and window is then built around control.
struct Picker
{
    // First, so that it outlives the control: closing the window reports a focus loss.
    EventRecorder events;
    Picker()
        : property(BindableProperty::createColorPickerButton("Entity_Color"))
        , control(dynamic_cast<ColorPickerPropertyImpl*>(property->widget()))
        , window(control)
    {
        // Events are recorded only from this point on. The raw pointer to events stays usable
        // because events is declared first and so is destroyed last.
        property->setEventListener(&events);
    }
    std::unique_ptr<BindableProperty> property;
    // dynamic_cast gives null if the property's widget is not a ColorPickerPropertyImpl.
    ColorPickerPropertyImpl* control;
    FocusWindow window;
};

// Filled in by the timer in answerColorDialog. found stays false if no visible colour dialog ever
// appeared. buttonsSized starts true because it is folded with && over every push button of the
// dialog.
struct DialogSeen
{
    bool found = false;
    bool parentless = false;
    bool modal = false;
    bool buttonsSized = true;
};

// Waits from the event loop for the colour dialog to show among the top-level
// widgets, records how it was opened and answers it.
void answerColorDialog(DialogSeen* seen, std::function<void(QColorDialog*)> answer)
{
    // The click that opens the dialog does not return until the dialog closes, since each test
    // checks seen right after the click. So the answer must come from a timer firing inside the
    // dialog's own event loop. The timer has no parent and frees itself with deleteLater once it
    // finds the dialog.
    auto* poll = new QTimer;
    // The dialog is looked for every 5 ms, so it is answered soon after it shows.
    poll->setInterval(5);
    // poll, seen and answer are captured by value. seen is a pointer, so the DialogSeen it points
    // to must live until the click returns; each test keeps it on its stack for that long.
    QObject::connect(poll, &QTimer::timeout, [poll, seen, answer] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QColorDialog*>(widget);
            // Only a visible QColorDialog counts; the focus window and any other top-level widget
            // are passed over.
            if (dialog == nullptr || !dialog->isVisible())
                continue;
            // The timer is stopped before the answer, so it cannot fire again and answer a second
            // time while accept or reject is closing the dialog.
            poll->stop();
            poll->deleteLater();
            seen->found = true;
            // The parent and modality are read before answer runs, while the dialog is still open.
            seen->parentless = dialog->parent() == nullptr;
            seen->modal = dialog->isModal();
            // Every push button must have an 80x24 minimum size and the pointing-hand cursor. A
            // dialog with no push buttons leaves buttonsSized true.
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                seen->buttonsSized = seen->buttonsSized && button->minimumSize() == QSize(80, 24) &&
                                     button->cursor().shape() == Qt::PointingHandCursor;
            // answer is expected to close the dialog. The return leaves the widget loop, so no
            // other top-level widget is examined on this tick.
            answer(dialog);
            return;
        }
    });
    poll->start();
}

// Builds the exact style sheet the strip must carry. QColor::name() gives the #rrggbb form; for
// example, QColor(10, 20, 30) becomes #0a141e.
QString stripRule(const QColor& colour)
{
    return QStringLiteral("QLabel { background-color: %1; }").arg(colour.name());
}

} // namespace

TEST(ColorPicker, NewPickerHoldsTheDefaultColourAndPaintsItAtTheFirstTheme)
{
    Picker p;
    EXPECT_EQ(p.property->value().value<QColor>(), QColor("#ff8632"));
    // 0 is the kind that GridFactories also expects from createColorPickerButton.
    EXPECT_EQ(p.property->propertyType(), 0);
    // The strip's style sheet is compared only after a theme has been applied.
    p.property->onThemeChanged(UiTypes::Day);
    EXPECT_EQ(p.control->strip()->styleSheet(), stripRule(QColor("#ff8632")));
    EXPECT_EQ(p.control->strip()->objectName(), "ChosenColorLabel");
    EXPECT_EQ(p.control->button()->objectName(), "ColorPickerButton");
}

TEST(ColorPicker, ButtonFitsBesideTheStripInTheFixedSize)
{
    Picker p;
    ASSERT_TRUE(p.window.show());
    p.property->onThemeChanged(UiTypes::Night);
    // The 35x24 size holds after the theme change. With the 4-pixel strip beside it, the button
    // has at most 35 - 4 = 31 pixels of width left.
    EXPECT_EQ(p.control->size(), QSize(35, 24));
    const QRect strip = p.control->strip()->geometry();
    const QRect button = p.control->button()->geometry();
    EXPECT_EQ(strip.size(), QSize(4, 24));
    EXPECT_TRUE(p.control->rect().contains(button));
    EXPECT_FALSE(strip.intersects(button));
    EXPECT_FALSE(p.control->button()->icon().isNull());
}

TEST(ColorPicker, ModelValuesMustBeColours)
{
    Picker p;
    test::LogCapture log;
    EXPECT_TRUE(p.property->setBoundValue(QColor(10, 20, 30), false));
    EXPECT_EQ(p.control->strip()->styleSheet(), stripRule(QColor(10, 20, 30)));
    // An invalid QColor is still accepted (true is returned), yet it changes neither the strip nor
    // the value, so (10, 20, 30) stays.
    EXPECT_TRUE(p.property->setBoundValue(QColor(), false));
    EXPECT_EQ(p.control->strip()->styleSheet(), stripRule(QColor(10, 20, 30)));
    EXPECT_EQ(p.property->value().value<QColor>(), QColor(10, 20, 30));
    // The string "#0a141e" names the same colour as QColor(10, 20, 30), but it is refused: only a
    // QColor variant converts.
    EXPECT_FALSE(p.property->setBoundValue(QStringLiteral("#0a141e"), true));
    // Neither the accepted values nor the refused string produce an event. Only the refusal is
    // logged, as exactly one entry.
    EXPECT_TRUE(p.events.events.empty());
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Exception Bound property could not convert bound value occurred @ "
                        "'src/views/GridControl/ColorPickerPropertyImpl::onSetBoundValue() Line 257'");
}

TEST(ColorPicker, ChosenColourIsReportedOnce)
{
    Picker p;
    ASSERT_TRUE(p.window.show());
    DialogSeen seen;
    const QColor chosen(12, 200, 99);
    // The answer must be set up before the click, because the click blocks inside the dialog's
    // loop until the timer answers.
    answerColorDialog(&seen, [chosen](QColorDialog* dialog) {
        dialog->setCurrentColor(chosen);
        dialog->accept();
    });
    QTest::mouseClick(p.control->button(), Qt::LeftButton);
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.parentless);
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(seen.buttonsSized);
    // Exactly one ValueChanged is sent, and it carries the accepted colour.
    ASSERT_EQ(p.events.codes(), (std::vector<int>{ValueChanged}));
    EXPECT_EQ(p.events.events[0].value.value<QColor>(), chosen);
    EXPECT_EQ(p.control->strip()->styleSheet(), stripRule(chosen));
}

TEST(ColorPicker, CancelOrTheSameColourStillReportsTheColourShown)
{
    struct Case
    {
        const char* name;
        bool accept;
    };
    // A rejected dialog and an accepted dialog with the colour unchanged must behave alike: one
    // ValueChanged carrying the colour bound before.
    for (const Case& c : {Case{"cancel", false}, Case{"same colour", true}}) {
        SCOPED_TRACE(c.name);
        Picker p;
        ASSERT_TRUE(p.window.show());
        const QColor before(200, 10, 10);
        // Binding with false adds no event here, since the recorder later holds exactly one event,
        // the one from the dialog.
        p.property->setBoundValue(before, false);
        DialogSeen seen;
        answerColorDialog(&seen, [c](QColorDialog* dialog) {
            if (c.accept) {
                dialog->accept();
            } else {
                // The dialog's colour is changed to blue before reject, so the test shows that a
                // cancelled choice is not taken over.
                dialog->setCurrentColor(Qt::blue);
                dialog->reject();
            }
        });
        QTest::mouseClick(p.control->button(), Qt::LeftButton);
        ASSERT_TRUE(seen.found);
        ASSERT_EQ(p.events.codes(), (std::vector<int>{ValueChanged}));
        EXPECT_EQ(p.events.events[0].value.value<QColor>(), before);
        EXPECT_EQ(p.control->strip()->styleSheet(), stripRule(before));
    }
}

TEST(ColorPicker, HoveringTheStripShowsNoToolTip)
{
    Picker p;
    ASSERT_TRUE(p.window.show());
    // Another widget's tool tip shows; the strip's event hides it and shows none.
    p.window.other->setToolTip(QStringLiteral("Other"));
    QHelpEvent otherHelp(QEvent::ToolTip, QPoint(1, 5), p.window.other->mapToGlobal(QPoint(1, 5)));
    QApplication::sendEvent(p.window.other, &otherHelp);
    // The test waits until the other widget's tip is really visible, so the later check sees the
    // strip's event hide it rather than a tip that never appeared.
    ASSERT_TRUE(test::waitFor([] { return QToolTip::isVisible(); }));

    QLabel* strip = p.control->strip();
    strip->setToolTip(QStringLiteral("Set surface color"));
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 5), strip->mapToGlobal(QPoint(1, 5)));
    QApplication::sendEvent(strip, &help);
    // The strip's own text, set just before, must not be what the tool tip shows.
    EXPECT_NE(QToolTip::text(), QStringLiteral("Set surface color"));
    EXPECT_TRUE(test::waitFor([] { return !QToolTip::isVisible(); }));
}

TEST(ColorPicker, DisablingWithResetPaintsWhiteSilentlyAndTheButtonLooksDisabled)
{
    Picker p;
    ASSERT_TRUE(p.window.show());
    p.property->setBoundValue(QColor(1, 2, 3), false);
    // With reset true, disabling sets both the value and the strip to white and disables the
    // button, all without an event.
    p.property->setEnabled(false, true);
    EXPECT_EQ(p.property->value().value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(p.control->strip()->styleSheet(), stripRule(Qt::white));
    EXPECT_FALSE(p.control->button()->isEnabled());
    EXPECT_TRUE(p.events.events.empty());

    p.property->onThemeChanged(UiTypes::Day);
    const IconPropertyImpl* button = p.control->button();
    // Both images are converted to ARGB32, so the comparison looks at pixels rather than storage
    // formats. The Day theme gives the Light pictures.
    const QImage shown = button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, QImage(":/Resources/Icons/ColorPicker_Light_Disabled_Off.png").convertToFormat(QImage::Format_ARGB32));

    // Selection outranks the disabled state: the Selected picture is shown while the button stays
    // disabled.
    p.property->setSelected(true);
    const QImage selected = button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(selected, QImage(":/Resources/Icons/ColorPicker_Light_Selected_Off.png").convertToFormat(QImage::Format_ARGB32));
}
