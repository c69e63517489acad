/*
 * Implements the icon-only bound control: a button whose checked state is the bound value and
 * whose picture comes from its own copy of an IconRenderer. Clicks, hovering, enabling, the
 * selected mark, theme changes and model values all end in refreshIcon. It picks one mode, has the
 * renderer put that single picture on the button, and records what it showed so setSelected can
 * skip repaints. Only clicks report ValueChanged, since setChecked raises no clicked signal.
 */
#include "src/views/GridControl/IconPropertyImpl.h"

#include "src/views/GridControl/BindablePropertyType.h"
#include "src/views/GridControl/BuildStyleSheet.h"

namespace quanvel {

namespace {

constexpr const char* kSource = "src/views/GridControl/IconPropertyImpl";

} // namespace

IconPropertyImpl::IconPropertyImpl(const QString& name)
    : MyPropertyButton(nullptr)
    , IBindablePropertyImpl(static_cast<int>(BindablePropertyType::Icon))
{
    takeName(*this, name);
    // Kept so setControlEnabled can restore this policy after switching to NoFocus while disabled.
    m_savedFocusPolicy = focusPolicy();
    setMinimumSize(16, 16);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // clicked arrives after the toggle, so checked is already the new state, and ValueChanged
    // reports it through boundValue.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        refreshIcon(checked);
        notifyEvent(ValueChanged);
    });
    connect(this, &MyPropertyButton::focusGained, this, [this] { notifyEvent(FocusGained); });
    connect(this, &MyPropertyButton::focusLost, this, [this] { notifyEvent(FocusLost); });
}

IconPropertyImpl::~IconPropertyImpl() = default;

void IconPropertyImpl::setIconRenderer(const IconRenderer& renderer, bool checkable)
{
    // Skips the copy when the owner passes back iconRenderer() itself.
    if (&renderer != &m_renderer)
        m_renderer = renderer;
    // Forgets what was shown, so the next setSelected cannot take the old picture as current and
    // will refresh.
    m_shownMode = -1;
    setCheckable(checkable);
}

void IconPropertyImpl::setSelected(bool selected)
{
    // Every selection change styles every row of a list: an icon that already
    // shows what it would show again is left alone.
    const bool same = selected == m_selected && m_shownMode >= 0 && m_shownChecked == isChecked() &&
                      m_shownMode == (selected ? QIcon::Selected
                                               : !isEnabled() ? QIcon::Disabled
                                                              : m_hovered ? QIcon::Active : QIcon::Normal);
    // Stored before the refresh, which reads m_selected to pick the mode.
    m_selected = selected;
    if (!same)
        refreshIcon(isChecked());
}

void IconPropertyImpl::refreshIcon(bool checked)
{
    // Example: a disabled button under the mouse shows Disabled; once selected it shows Selected,
    // whatever else holds.
    QIcon::Mode mode = QIcon::Normal;
    if (m_selected)
        mode = QIcon::Selected;
    else if (!isEnabled())
        mode = QIcon::Disabled;
    else if (m_hovered)
        mode = QIcon::Active;
    m_renderer.applyIcon(this, mode, checked ? QIcon::On : QIcon::Off);
    m_shownMode = mode;
    m_shownChecked = checked;
    // Without pictures for the current theme applyIcon leaves the old icon in place; a null icon
    // keeps the default button look.
    if (icon().isNull())
        return;
    // Drops the button's background and border so that only the picture is drawn.
    const QString sheet = buildStyleSheet(QStringLiteral("QPushButton"), {{QStringLiteral("background-color"), QStringLiteral("none")},
                                                                         {QStringLiteral("border"), QStringLiteral("none")}});
    // The same sheet set again is parsed and applied again: every selection
    // change refreshes every row's icons.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

void IconPropertyImpl::enterEvent(QEvent* event)
{
    m_hovered = true;
    refreshIcon(isChecked());
    MyPropertyButton::enterEvent(event);
}

void IconPropertyImpl::leaveEvent(QEvent* event)
{
    m_hovered = false;
    refreshIcon(isChecked());
    MyPropertyButton::leaveEvent(event);
}

void IconPropertyImpl::squish_set_display_value(QVariant value)
{
    const QString text = value.toString().toUpper();
    const bool off = text == QLatin1String("OFF");
    const bool on = text == QLatin1String("ON");
    if (!off && !on) {
        reportFault(kSource, "Label specified does not match label of OFF/ON", "squish_set_display_value", 174);
        return;
    }
    // A button that is not checkable is clicked for either label. A checkable one is clicked only
    // when the label differs from its state: "OFF" while checked clicks once, unchecks it and
    // reports ValueChanged.
    if (!isCheckable() || (off && isChecked()) || (on && !isChecked()))
        click();
}

QVariant IconPropertyImpl::squish_get_display_value() const
{
    return isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF");
}

QVariant IconPropertyImpl::boundValue() const
{
    return QVariant(isChecked());
}

void IconPropertyImpl::applyTheme(const UiTypes::UiTheme& theme)
{
    m_renderer.onThemeChanged(theme);
    refreshIcon(isChecked());
}

void IconPropertyImpl::setControlEnabled(bool enabled, bool resetValue)
{
    setEnabled(enabled);
    if (enabled) {
        setFocusPolicy(m_savedFocusPolicy);
    } else {
        setFocusPolicy(Qt::NoFocus);
        // Unchecks without an event; the refresh below then shows the Disabled picture unless the
        // button is selected.
        if (resetValue)
            setBoundValue(false, false);
    }
    refreshIcon(isChecked());
}

bool IconPropertyImpl::onSetBoundValue(const QVariant& value)
{
    // Only a real bool variant is taken; an int 1 or the string "true" is refused.
    if (value.userType() != QMetaType::Bool) {
        reportFault(kSource, "Boolean is the expected type for this property", "onSetBoundValue", 248);
        return false;
    }
    setChecked(value.toBool());
    refreshIcon(isChecked());
    return true;
}

} // namespace quanvel
