/*
 * Makes an IconPropertyImpl into a checkable tab that styles itself while its renderer has no
 * icons and defers to IconPropertyImpl once it has. Each click restyles a text tab for its new
 * checked state and reports ValueChanged. onSetBoundValue restyles and checks the tab without any
 * report of its own. applyTheme sets m_dayLook, which picks the colours for every later restyle.
 */
#include "src/views/GridControl/TabPropertyImpl.h"

#include "src/views/GridControl/BindablePropertyType.h"
#include "src/views/GridControl/BuildStyleSheet.h"

namespace quanvel {

TabPropertyImpl::TabPropertyImpl(const QString& name)
    : IconPropertyImpl(name)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Checkable so that each click toggles the state that boundValue reads as a bool.
    setCheckable(true);
    setMinimumWidth(200);
    // Runs after the icon button's own click reaction, which reports first.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        // Icon tabs keep the look IconPropertyImpl gives them; only text tabs restyle here.
        if (!showsIcons())
            restyleTab(checked);
        notifyEvent(ValueChanged);
    });
    setBoundValue(false, false);
}

TabPropertyImpl::~TabPropertyImpl() = default;

void TabPropertyImpl::setTabText(const QString& text, const IconRenderer& renderer)
{
    setText(text);
    // A renderer without icons is not installed, and the tab stays a text tab.
    if (renderer.hasIcons())
        setIconRenderer(renderer, false);
}

void TabPropertyImpl::restyleTab(bool checked)
{
    // A tab that is no longer checkable is never drawn bold or underlined, whatever checked says.
    const bool bold = checked && isCheckable();
    const QString rule = buildStyleSheet(
        QStringLiteral("QPushButton"),
        {{QStringLiteral("border"), QStringLiteral("none")},
         {QStringLiteral("border-radius"), QStringLiteral("0px")},
         {QStringLiteral("background-color"), m_dayLook ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000")},
         {QStringLiteral("color"), m_dayLook ? QStringLiteral("#242424") : QStringLiteral("#F8F8F8")},
         {QStringLiteral("font-size"), QStringLiteral("16px")},
         {QStringLiteral("font-family"), bold ? QStringLiteral("\"Montserrat Bold\"") : QStringLiteral("\"Montserrat\"")},
         {QStringLiteral("text-decoration"), bold ? QStringLiteral("underline") : QStringLiteral("none")}});
    const QString focusRule = buildStyleSheet(
        QStringLiteral("QPushButton:focus"),
        {{QStringLiteral("outline"), m_dayLook ? QStringLiteral("1px solid #000000") : QStringLiteral("1px solid #FFFFFF")},
         {QStringLiteral("outline-style"), QStringLiteral("outset")},
         {QStringLiteral("outline-radius"), QStringLiteral("0px")},
         {QStringLiteral("border"), QStringLiteral("none")}});
    setStyleSheet(rule + focusRule);
}

void TabPropertyImpl::squish_set_display_value(QVariant)
{
    // The value is ignored: a scripted set is one click, which toggles the tab and reports just as
    // a user click does.
    click();
}

QVariant TabPropertyImpl::squish_get_display_value() const
{
    return boundValue();
}

void TabPropertyImpl::applyTheme(const UiTypes::UiTheme& theme)
{
    // Icon tabs leave theming to the base class, and m_dayLook keeps its previous value.
    if (showsIcons()) {
        IconPropertyImpl::applyTheme(theme);
        return;
    }
    m_dayLook = theme == UiTypes::Day;
    restyleTab(isChecked());
}

int TabPropertyImpl::propertyType() const
{
    return static_cast<int>(BindablePropertyType::Tab);
}

bool TabPropertyImpl::onSetBoundValue(const QVariant& value)
{
    // Icon tabs follow the base class's type rules instead of requiring a bool.
    if (showsIcons())
        return IconPropertyImpl::onSetBoundValue(value);
    if (value.userType() != QMetaType::Bool) {
        reportFault("src/views/GridControl/TabPropertyImpl", "Boolean is the expected type for this property",
                    "onSetBoundValue", 127);
        return false;
    }
    // Restyled explicitly because setChecked emits no clicked signal, so the click handler would
    // not run.
    restyleTab(value.toBool());
    setChecked(value.toBool());
    return true;
}

} // namespace quanvel
