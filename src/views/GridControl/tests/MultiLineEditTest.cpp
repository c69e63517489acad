// The multi-line text field: the length guard, commits on focus loss, Tab, and
// notes longer than the field that must survive a visit without typing.
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/MultiLineEditPropertyImpl.h"
#include "testing/GridTestSupport.h"

#include "testing/LogCapture.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace quanvel;
using quanvel::test::EventRecorder;
using quanvel::test::FocusWindow;

namespace {

// Members are built in declaration order, so the property exists before the edit is taken from its
// widget, and the edit exists before the FocusWindow wraps it.
struct Notes
{
    // First, so that it outlives the control: closing the window reports a focus loss.
    EventRecorder events;
    // The default limit of 280 is the cut the tests compare with through note.left(280). The
    // widget must really be a MultiLineEditPropertyImpl, because the dynamic_cast gives null
    // otherwise.
    explicit Notes(int maxLength = 280)
        : property(BindableProperty::createMultiLineEdit("Project_Notes", maxLength))
        , edit(dynamic_cast<MultiLineEditPropertyImpl*>(property->widget()))
        , window(edit)
    {
        // The listener is attached only after creation, so nothing the control emits while it is
        // being built reaches the recorder.
        property->setEventListener(&events);
    }
    void focusIn()
    {
        edit->setFocus(Qt::MouseFocusReason);
        // Focus arrives through the event loop, hence the wait. An ASSERT inside a void helper
        // returns only from the helper, not from the calling test.
        ASSERT_TRUE(test::waitFor([&] { return edit->hasFocus(); }));
    }
    void focusOutByTab()
    {
        QTest::keyClick(edit, Qt::Key_Tab);
        // Tab must move focus on to window.other rather than insert a tab character. Waiting for
        // the other widget proves that the focus loss really happened.
        ASSERT_TRUE(test::waitFor([&] { return window.other->hasFocus(); }));
    }
    std::unique_ptr<BindableProperty> property;
    MultiLineEditPropertyImpl* edit;
    FocusWindow window;
};

// 300 distinct-looking characters, so that a cut shows where it happened.
QString longNote()
{
    QString text;
    // Appends "word0 ", "word1 ", and so on until at least 300 characters exist. Each piece adds
    // at least 6 characters, so the loop ends; words 0 to 9 alone give 60 characters.
    for (int i = 0; text.size() < 300; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    // Cuts the text to exactly 300 characters, 20 more than the default limit.
    return text.left(300);
}

} // namespace

TEST(MultiLineEdit, LongNoteSurvivesAVisitWithoutTyping)
{
    Notes n;
    ASSERT_TRUE(n.window.show());
    const QString note = longNote();
    // Passing false records nothing: the first event checked below is FocusGained.
    ASSERT_TRUE(n.property->setBoundValue(note, false));
    // The model keeps all 300 characters while the widget shows only the first 280.
    EXPECT_EQ(n.edit->toPlainText(), note.left(280));
    EXPECT_EQ(n.property->value(), QVariant(note));

    n.focusIn();
    n.focusOutByTab();
    // Even without typing, a ValueChanged sits between the gain and the loss. It carries the full
    // 300-character note, so an untouched visit does not cut the model value.
    ASSERT_EQ(n.events.codes(), (std::vector<int>{FocusGained, ValueChanged, FocusLost}));
    EXPECT_EQ(n.events.events[1].value.toString(), note);

    // Typing obeys the limit, and from then on the field holds what it shows.
    n.events.events.clear();
    n.focusIn();
    QTest::keyClick(n.edit, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End puts the cursor after the 280th character. The typed x is removed again, so the
    // text stays at 280.
    QTest::keyClick(n.edit, Qt::Key_X);
    ASSERT_TRUE(test::waitFor([&] { return n.edit->toPlainText().size() == 280; }));
    n.focusOutByTab();
    ASSERT_EQ(n.events.codes(), (std::vector<int>{FocusGained, ValueChanged, FocusLost}));
    // After any typing, the committed value is the shown 280 characters rather than the stored
    // 300.
    EXPECT_EQ(n.events.events[1].value.toString(), note.left(280));
}

TEST(MultiLineEdit, TypingBeyondTheMaximumRemovesTheLastTypedCharacter)
{
    Notes n;
    ASSERT_TRUE(n.window.show());
    const QString full(280, QLatin1Char('a'));
    n.property->setBoundValue(full, false);
    n.focusIn();
    QTest::keyClick(n.edit, Qt::Key_End, Qt::ControlModifier);
    // Both characters land beyond a full 280-character field and must each be dropped.
    QTest::keyClicks(n.edit, QStringLiteral("bc"));
    ASSERT_TRUE(test::waitFor([&] { return n.edit->toPlainText().size() <= 280; }));
    // One more event-loop pass lets any queued removal run before the final comparison.
    QTest::qWait(0);
    EXPECT_EQ(n.edit->toPlainText(), full);
}

TEST(MultiLineEdit, PasteThatOvershootsKeepsTheFirstCharacters)
{
    Notes n;
    ASSERT_TRUE(n.window.show());
    const QString note = longNote();
    // Uses the system clipboard, so the test needs one to be available.
    QApplication::clipboard()->setText(note);
    n.focusIn();
    QTest::keyClick(n.edit, Qt::Key_V, Qt::ControlModifier);
    // The 300-character paste into an empty field is cut back to the limit.
    ASSERT_TRUE(test::waitFor([&] { return n.edit->toPlainText().size() == 280; }));
    QTest::qWait(0);
    EXPECT_EQ(n.edit->toPlainText(), note.left(280));
}

TEST(MultiLineEdit, TabMovesOnAndCommitsReturnBreaksTheLine)
{
    // A limit of 50 leaves room for "one\ntwo".
    Notes n(50);
    ASSERT_TRUE(n.window.show());
    n.focusIn();
    QTest::keyClicks(n.edit, QStringLiteral("one"));
    QTest::keyClick(n.edit, Qt::Key_Return);
    QTest::keyClicks(n.edit, QStringLiteral("two"));
    // Typing and Return commit nothing; only the focus loss below reports the value.
    EXPECT_EQ(n.events.codes(), (std::vector<int>{FocusGained}));
    n.focusOutByTab();
    ASSERT_EQ(n.events.codes(), (std::vector<int>{FocusGained, ValueChanged, FocusLost}));
    EXPECT_EQ(n.events.events[1].value, QVariant("one\ntwo"));
    EXPECT_FALSE(n.edit->toPlainText().contains('\t'));
}

TEST(MultiLineEdit, DisablingWithResetEmptiesSilentlyAndRefusesFocus)
{
    Notes n;
    ASSERT_TRUE(n.window.show());
    n.property->setBoundValue(QStringLiteral("Hall A"), false);
    // Disabling with reset set to true empties the value without any event.
    n.property->setEnabled(false, true);
    EXPECT_EQ(n.property->value(), QVariant(QString()));
    EXPECT_TRUE(n.edit->isReadOnly());
    QTest::mouseClick(n.edit->viewport(), Qt::LeftButton);
    // Tab from the other widget would land on the edit if the edit still accepted focus.
    QTest::keyClick(n.window.other, Qt::Key_Tab);
    QTest::qWait(0);
    EXPECT_FALSE(n.edit->hasFocus());
    EXPECT_TRUE(n.events.events.empty());

    // Enabling again with reset set to false makes the edit writable and focusable.
    n.property->setEnabled(true, false);
    EXPECT_FALSE(n.edit->isReadOnly());
    n.focusIn();
    EXPECT_EQ(n.events.codes(), (std::vector<int>{FocusGained}));
}

TEST(MultiLineEdit, OnlyTextIsAccepted)
{
    Notes n;
    // Captures the log lines written while it lives, so it must exist before the failing call.
    test::LogCapture log;
    // A non-string is refused with one logged exception and no event.
    EXPECT_FALSE(n.property->setBoundValue(5, true));
    EXPECT_TRUE(n.events.events.empty());
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Exception Bound type was of an unexpected type occurred @ "
                        "'src/views/GridControl/MultiLineEditPropertyImpl::onSetBoundValue() Line 267'");
    // A maximum length of 0 is refused when the property is created.
    EXPECT_THROW(BindableProperty::createMultiLineEdit("Beam_Comments", 0), std::exception);
}

TEST(MultiLineEdit, TestToolTypesAtTheCursorAndCommitsOnFocusLoss)
{
    Notes n(50);
    ASSERT_TRUE(n.window.show());
    n.edit->setProperty("squish_display_value", QStringLiteral("left"));
    // Writing squish_display_value takes the focus itself; focusIn is never called here.
    ASSERT_TRUE(test::waitFor([&] { return n.edit->hasFocus(); }));
    EXPECT_EQ(n.edit->toPlainText(), "left");
    EXPECT_EQ(n.events.codes(), (std::vector<int>{FocusGained}));
    n.focusOutByTab();
    // The text written by the property is committed on the following focus loss, exactly like
    // typed text.
    EXPECT_EQ(n.events.events[1].value, QVariant("left"));

    test::LogCapture log;
    // A non-string write is refused and logged.
    n.edit->setProperty("squish_display_value", 12);
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Exception QVariant is not of type String expected by API. occurred @ "
                        "'src/views/GridControl/MultiLineEditPropertyImpl::squish_set_display_value() Line 178'");
}

TEST(MultiLineEdit, ThemeStyleSheets)
{
    Notes n;
    // Each theme replaces the whole style sheet. The strings are compared exactly, so even a
    // spacing change fails the test.
    n.property->onThemeChanged(UiTypes::Day);
    EXPECT_EQ(n.edit->styleSheet(), "QPlainTextEdit { border: 0.5px solid #aaaaaa; color: #000000; } "
                                    "QPlainTextEdit:disabled { color: #aaaaaa; }");
    n.property->onThemeChanged(UiTypes::Night);
    EXPECT_EQ(n.edit->styleSheet(), "QPlainTextEdit { border: 0.5px solid #777777; color: #FFFFFF; } "
                                    "QPlainTextEdit:disabled { color: #575757; }");
}
