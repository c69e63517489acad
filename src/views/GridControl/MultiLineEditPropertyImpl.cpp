/*
 * Binds a word-wrapping plain-text field to the model and keeps it within a length limit as the
 * user types. onSetBoundValue shows at most m_maxLength characters. It keeps any longer model text
 * in m_uncutText so that boundValue still returns the whole of it. handleTextChanged drops that
 * copy as soon as a change comes from outside an update. Typing past the limit is cut back by
 * trimBeforeCursor, which is queued on the event loop. Each focus loss reports ValueChanged and
 * then FocusLost.
 */
#include "src/views/GridControl/MultiLineEditPropertyImpl.h"

#include "src/views/GridControl/BindablePropertyType.h"
#include "src/views/GridControl/BuildStyleSheet.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTimer>

#include <stdexcept>

namespace quanvel {

namespace {

// Source name passed to reportFault for each fault this file reports.
constexpr const char* kSource = "src/views/GridControl/MultiLineEditPropertyImpl";

} // namespace

MultiLineEditPropertyImpl::MultiLineEditPropertyImpl(const QString& name)
    : QPlainTextEdit(nullptr)
    , IBindablePropertyImpl(static_cast<int>(BindablePropertyType::MultiLineEdit))
{
    takeName(*this, name);
    // Kept so that setControlEnabled can restore the starting policy after disabling has set
    // NoFocus.
    m_savedFocusPolicy = focusPolicy();
    setWordWrapMode(QTextOption::WordWrap);
    // handleTextChanged sees both user edits and the text set by onSetBoundValue; isUpdating() is
    // what tells them apart.
    connect(this, &QPlainTextEdit::textChanged, this, &MultiLineEditPropertyImpl::handleTextChanged);
}

MultiLineEditPropertyImpl::~MultiLineEditPropertyImpl() = default;

void MultiLineEditPropertyImpl::setMaxLength(int length)
{
    if (length <= 0)
        throw std::logic_error("Max length must be greater than 0");
    m_maxLength = length;
}

void MultiLineEditPropertyImpl::handleTextChanged()
{
    if (!isUpdating()) {
        // The user changed the text: from now on it is what the field shows.
        m_holdsUncutText = false;
        m_uncutText.clear();
    }
    // The cut is queued with a zero timer rather than done inside this signal. Each deletion
    // changes the text again and so queues another trim while the text is still too long. For
    // example, a paste that ends three characters over the limit is cut by three successive trims.
    if (toPlainText().size() > m_maxLength)
        QTimer::singleShot(0, this, &MultiLineEditPropertyImpl::trimBeforeCursor);
}

void MultiLineEditPropertyImpl::trimBeforeCursor()
{
    // Several changes may have queued a trim each; only trim what is still too
    // long, so that no character within the limit is lost.
    if (toPlainText().size() <= m_maxLength)
        return;
    // The copied cursor works on the field's own document, so deletePreviousChar removes the
    // character just before the caret in the shown text.
    QTextCursor cursor = textCursor();
    cursor.deletePreviousChar();
}

void MultiLineEditPropertyImpl::keyPressEvent(QKeyEvent* event)
{
    // QPlainTextEdit would otherwise insert a tab character into the text.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Left to the parent, which moves the focus on.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineEditPropertyImpl::focusInEvent(QFocusEvent* event)
{
    // A read-only field, as after setControlEnabled(false), reports no focus gain, and the ignored
    // event never reaches the base class.
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    notifyEvent(FocusGained);
    QPlainTextEdit::focusInEvent(event);
}

void MultiLineEditPropertyImpl::focusOutEvent(QFocusEvent* event)
{
    // ValueChanged goes out on every focus loss, whether or not the text changed, and always
    // before FocusLost.
    notifyEvent(ValueChanged);
    notifyEvent(FocusLost);
    QPlainTextEdit::focusOutEvent(event);
}

void MultiLineEditPropertyImpl::squish_set_display_value(QVariant value)
{
    if (value.userType() != QMetaType::QString) {
        reportFault(kSource, "QVariant is not of type String expected by API.", "squish_set_display_value", 178);
        return;
    }
    // The text is typed as key press and release pairs after taking focus. Each character
    // therefore passes through keyPressEvent and the length guard as typed input would.
    setControlFocus(true);
    for (const QChar c : value.toString()) {
        QKeyEvent press(QEvent::KeyPress, c.toLatin1(), Qt::NoModifier, QString(c));
        keyPressEvent(&press);
        QKeyEvent release(QEvent::KeyRelease, c.toLatin1(), Qt::NoModifier, QString(c));
        keyReleaseEvent(&release);
    }
}

QVariant MultiLineEditPropertyImpl::squish_get_display_value() const
{
    return boundValue();
}

QVariant MultiLineEditPropertyImpl::boundValue() const
{
    // Returns the uncut model text while the user has not changed it, otherwise the text shown.
    return QVariant(m_holdsUncutText ? m_uncutText : toPlainText());
}

void MultiLineEditPropertyImpl::applyTheme(const UiTypes::UiTheme& theme)
{
    const bool day = theme == UiTypes::Day;
    const QString normal = buildStyleSheet(
        QStringLiteral("QPlainTextEdit"),
        {{QStringLiteral("border"), day ? QStringLiteral("0.5px solid #aaaaaa") : QStringLiteral("0.5px solid #777777")},
         {QStringLiteral("color"), day ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF")}});
    const QString disabled =
        buildStyleSheet(QStringLiteral("QPlainTextEdit:disabled"),
                        {{QStringLiteral("color"), day ? QStringLiteral("#aaaaaa") : QStringLiteral("#575757")}});
    setStyleSheet(normal + QLatin1Char(' ') + disabled);
}

void MultiLineEditPropertyImpl::setControlEnabled(bool enabled, bool resetValue)
{
    // Read-only and disabled together. With focus policy NoFocus, Tab skips the field until
    // enabling restores the saved policy.
    setReadOnly(!enabled);
    setEnabled(enabled);
    if (enabled) {
        setFocusPolicy(m_savedFocusPolicy);
    } else {
        setFocusPolicy(Qt::NoFocus);
        if (resetValue)
            setBoundValue(QString(), false);
    }
}

bool MultiLineEditPropertyImpl::onSetBoundValue(const QVariant& value)
{
    if (value.userType() != QMetaType::QString) {
        reportFault(kSource, "Bound type was of an unexpected type", "onSetBoundValue", 267);
        return false;
    }
    const QString text = value.toString();
    // Example: with the default limit of 280, a 300-character text shows its first 280 characters,
    // and boundValue keeps returning all 300. A text of 280 or fewer characters is shown whole and
    // no copy is kept.
    m_holdsUncutText = text.size() > m_maxLength;
    m_uncutText = m_holdsUncutText ? text : QString();
    setPlainText(text.left(m_maxLength));
    return true;
}

} // namespace quanvel
