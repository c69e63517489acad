/*
 * A combo-box control that reports commits, focus changes and highlighted rows to its listener.
 * Programmatic changes run inside UpdatingGuard, and notifyEvent drops events while an update is
 * in progress. A commit is reported when the current text changes. It is also reported on a
 * zero-delay timer whenever a list the user opened is closed, so an unchanged choice is reported
 * too. The theme and the enabled state together choose the text colour, so every enable or disable
 * reapplies the theme.
 */
#include "src/views/GridControl/ComboBoxPropertyImpl.h"

#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/GridControl/BindablePropertyType.h"
#include "src/views/GridControl/BuildStyleSheet.h"

#include <QTimer>

#include <utility>

namespace quanvel {

ComboBoxPropertyImpl::ComboBoxPropertyImpl(const QString& name)
    : QComboBox(nullptr)
    , IBindablePropertyImpl(static_cast<int>(BindablePropertyType::ComboBox))
    , m_day(AppThemeAdapter::instance().currentTheme() == UiTypes::Day)
{
    takeName(*this, name);
    m_savedFocusPolicy = focusPolicy();
    setCursor(Qt::PointingHandCursor);
    // QOverload picks the int overload of highlighted; the row index travels as the event's value.
    connect(this, QOverload<int>::of(&QComboBox::highlighted), this,
            [this](int row) { notifyEvent(ItemHighlighted, row); });
    // Fires for user and programmatic changes alike; notifyEvent drops those made under the
    // updating guard.
    connect(this, &QComboBox::currentTextChanged, this, [this] { notifyEvent(ValueChanged); });
}

ComboBoxPropertyImpl::~ComboBoxPropertyImpl() = default;

void ComboBoxPropertyImpl::setOptions(const QStringList& options)
{
    // clear(), addItems() and setCurrentIndex(0) each can change the current text; the guard keeps
    // those changes from the listener.
    UpdatingGuard updating(*this);
    clear();
    addItems(options);
    setCurrentIndex(0);
}

void ComboBoxPropertyImpl::showPopup()
{
    m_popupShown = true;
    QComboBox::showPopup();
}

void ComboBoxPropertyImpl::hidePopup()
{
    // The toolkit also calls this with no list open, as when the control is
    // disabled: that is no commit, and a disabled control reports none (with
    // nothing selected it would be taken for the entity shown before).
    const bool shown = std::exchange(m_popupShown, false);
    QComboBox::hidePopup();
    if (!shown)
        return;
    // Closing the list is a commit, also without a change; reported once the
    // choice (if any) has been applied.
    QTimer::singleShot(0, this, [this] {
        // Checked again when the timer fires, because the list may have closed as the control was
        // hidden or disabled.
        if (isVisible() && isEnabled())
            notifyEvent(ValueChanged);
    });
}

void ComboBoxPropertyImpl::focusInEvent(QFocusEvent* event)
{
    notifyEvent(FocusGained);
    QComboBox::focusInEvent(event);
}

void ComboBoxPropertyImpl::focusOutEvent(QFocusEvent* event)
{
    notifyEvent(FocusLost);
    QComboBox::focusOutEvent(event);
}

void ComboBoxPropertyImpl::squish_set_display_value(QVariant value)
{
    squish_set_bound_value(value);
}

QVariant ComboBoxPropertyImpl::squish_get_display_value() const
{
    return squish_get_bound_value();
}

QVariant ComboBoxPropertyImpl::boundValue() const
{
    return QVariant(currentText());
}

void ComboBoxPropertyImpl::applyTheme(const UiTypes::UiTheme& theme)
{
    m_day = theme == UiTypes::Day;
    QString text;
    // For example, Night and disabled gives text #575757 on a #3b3b3b background.
    if (isEnabled())
        text = m_day ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
    else
        text = m_day ? QStringLiteral("#cccccc") : QStringLiteral("#575757");
    const QString background = m_day ? QStringLiteral("#e0e0e0") : QStringLiteral("#3b3b3b");
    const QString focusBorder = m_day ? QStringLiteral("1px solid #000000") : QStringLiteral("1px solid #FFFFFF");
    // Day and enabled gives "QComboBox { background-color: #e0e0e0; color: #000000;
    // }QComboBox:focus { border: 1px solid #000000; }". The two rules are joined without a blank,
    // and background-color precedes color by name order.
    setStyleSheet(buildStyleSheet(QStringLiteral("QComboBox"),
                                  {{QStringLiteral("background-color"), background}, {QStringLiteral("color"), text}}) +
                  buildStyleSheet(QStringLiteral("QComboBox:focus"), {{QStringLiteral("border"), focusBorder}}));
}

void ComboBoxPropertyImpl::setControlEnabled(bool enabled, bool resetValue)
{
    setEnabled(enabled);
    if (enabled) {
        setFocusPolicy(m_savedFocusPolicy);
    } else {
        setFocusPolicy(Qt::NoFocus);
        if (resetValue) {
            UpdatingGuard updating(*this);
            // Guarded so that resetting to the first option stays silent.
            setCurrentIndex(0);
        }
    }
    // The text colour depends on the enabled state.
    applyTheme(m_day ? UiTypes::Day : UiTypes::Night);
}

bool ComboBoxPropertyImpl::onSetBoundValue(const QVariant& value)
{
    // An exact, case-sensitive text match, so "Auto" does not find "auto"; a variant that is not a
    // string is turned into one by toString() first.
    const int row = findText(value.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0) {
        // An unknown text is refused and the current row stays as it is.
        reportFault("src/views/GridControl/ComboBoxPropertyImpl", "Bound value specified is not a combo box option",
                    "onSetBoundValue", 221);
        return false;
    }
    setCurrentIndex(row);
    return true;
}

} // namespace quanvel
