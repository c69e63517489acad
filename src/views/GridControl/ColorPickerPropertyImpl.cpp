/*
 * Builds a colour control from a thin label painted as a swatch and an icon button that opens a
 * modal colour dialog. The dialog is created on first use and kept for the life of the control.
 * Closing the dialog stores any chosen colour, repaints the strip through a generated style sheet
 * and reports a commit. The button's focus signals are forwarded as the control's own focus
 * events. Model values arrive through onSetBoundValue, which accepts only QColor variants, and
 * disabling can silently reset the colour to white.
 */
#include "src/views/GridControl/ColorPickerPropertyImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindablePropertyType.h"
#include "src/views/GridControl/BuildStyleSheet.h"
#include "src/views/GridControl/IconPropertyImpl.h"
#include "src/views/GridControl/IconRenderer.h"

#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

#include <stdexcept>

namespace quanvel {

ColorPickerPropertyImpl::ColorPickerPropertyImpl(const QString& name)
    : QWidget(nullptr)
    , IBindablePropertyImpl(static_cast<int>(BindablePropertyType::ColorPicker))
{
    // Passes the name through the base's empty-text check, then uses it as both the bound name and
    // the object name.
    takeName(*this, name);

    // The strip and the button are children, deleted with the control also
    // when a check below throws. The dialog is made when it is first opened:
    // a list of many surfaces holds one control per row.
    m_strip = new QLabel(this);
    // The button is built with the same name, but its object name is replaced just below, so only
    // the outer widget carries the bound name as its object name.
    m_button = new IconPropertyImpl(name);
    m_button->setParent(this);
    CheckAlloc(m_strip);
    CheckAlloc(m_button);
    m_button->setObjectName(QStringLiteral("ColorPickerButton"));

    // The button's default policy is kept; setControlEnabled applies it to this outer widget when
    // enabling.
    m_savedFocusPolicy = m_button->focusPolicy();
    m_button->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    CheckAlloc(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A fixed size of 35 by 24 pixels, the same height as the 24-pixel strip.
    setFixedSize(35, 24);

    m_strip->setFixedSize(4, 24);
    // Lets eventFilter swallow the strip's tool-tip events.
    m_strip->installEventFilter(this);
    m_strip->setObjectName(QStringLiteral("ChosenColorLabel"));

    // The compiled-in pictures never change: read once, shared by every control.
    static const IconRenderer renderer = [] {
        // Eight files are registered: two themes times four icon modes, all in the off state.
        IconRenderer read;
        for (const int theme : {int(UiTypes::Day), int(UiTypes::Night)})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected})
                read.addFile(IconRenderer::ColorPicker, theme, mode, QIcon::Off);
        return read;
    }();
    m_button->setIconRenderer(renderer, false);
    // Draws the icon; nothing listens yet.
    m_button->click();

    layout->addWidget(m_strip);
    layout->addWidget(m_button);

    // This is connected only after the click above, so that click never opens the dialog.
    connect(m_button, &QAbstractButton::clicked, this, &ColorPickerPropertyImpl::chooseColor);
    connect(m_button, &MyPropertyButton::focusGained, this, [this] { notifyEvent(FocusGained); });
    connect(m_button, &MyPropertyButton::focusLost, this, [this] { notifyEvent(FocusLost); });
}

ColorPickerPropertyImpl::~ColorPickerPropertyImpl() = default;

void ColorPickerPropertyImpl::updateChosenColor(const QColor& color)
{
    if (!color.isValid())
        return;
    m_color = color;
    // For the default colour this gives "QLabel { background-color: #ff8632; }". QColor::name() is
    // #rrggbb, so alpha never reaches the strip.
    m_strip->setStyleSheet(
        buildStyleSheet(QStringLiteral("QLabel"), {{QStringLiteral("background-color"), color.name()}}));
}

void ColorPickerPropertyImpl::setSelected(bool selected)
{
    m_button->setSelected(selected);
}

void ColorPickerPropertyImpl::chooseColor()
{
    // The same dialog object is reused on later openings.
    if (!m_dialog) {
        // No parent, like every dialog; the control owns it.
        m_dialog = std::make_unique<QColorDialog>();
        CheckAlloc(m_dialog);
    }
    // Options and the current colour are set again each time because the dialog is reused. The Qt
    // widget dialog is forced so its push buttons are children that findChildren can reach.
    m_dialog->setOption(QColorDialog::DontUseNativeDialog);
    m_dialog->setCurrentColor(m_color);
    for (QPushButton* button : m_dialog->findChildren<QPushButton*>()) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(80, 24);
    }
    // Blocks in a local event loop until the dialog closes.
    m_dialog->exec();
    // selectedColor() is invalid after a cancel, so the previous colour stays.
    const QColor chosen = m_dialog->selectedColor();
    if (chosen.isValid())
        m_color = chosen;
    updateChosenColor(m_color);
    // Reported also when cancelled or unchanged: the dialog was a commit.
    notifyEvent(ValueChanged);
}

bool ColorPickerPropertyImpl::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the event, so no tool tip appears over the strip; hideText clears
    // one that is already showing.
    if (watched == m_strip && event->type() == QEvent::ToolTip) {
        QToolTip::hideText();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ColorPickerPropertyImpl::squish_set_display_value(QVariant value)
{
    // The display value and the bound value are the same QColor here. The base setter passes
    // notify as true, so the listener hears of the change.
    squish_set_bound_value(value);
}

QVariant ColorPickerPropertyImpl::squish_get_display_value() const
{
    return boundValue();
}

QWidget* ColorPickerPropertyImpl::focusTarget() const
{
    return m_button;
}

QVariant ColorPickerPropertyImpl::boundValue() const
{
    return QVariant(m_color);
}

void ColorPickerPropertyImpl::applyTheme(const UiTypes::UiTheme& theme)
{
    // Repaints the strip from m_color before passing the theme to the button.
    updateChosenColor(m_color);
    m_button->applyTheme(theme);
}

void ColorPickerPropertyImpl::setControlEnabled(bool enabled, bool resetValue)
{
    setEnabled(enabled);
    if (enabled) {
        setFocusPolicy(m_savedFocusPolicy);
    } else {
        setFocusPolicy(Qt::NoFocus);
        // setBoundValue with notify false applies white without reporting ValueChanged to the
        // listener.
        if (resetValue)
            setBoundValue(QColor(Qt::white), false);
    }
}

bool ColorPickerPropertyImpl::onSetBoundValue(const QVariant& value)
{
    // Only an exact QColor variant is taken; a colour string such as "#ffffff" is refused, not
    // converted.
    if (value.userType() != QMetaType::QColor) {
        TidewellLogger::instance().logException(std::logic_error("Bound property could not convert bound value"),
                                                "src/views/GridControl/ColorPickerPropertyImpl", "onSetBoundValue",
                                                257);
        return false;
    }
    updateChosenColor(value.value<QColor>());
    return true;
}

} // namespace quanvel
