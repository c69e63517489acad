/*
 * Draws a checkable button as an on/off switch in one of two forms. While the labels are the
 * defaults OFF and ON it is a small switch with a sliding knob; with other labels it is a two-part
 * selector showing both labels. A click queues the knob animation and reports ValueChanged.
 * Setting the bound value checks the button and queues the same animation without a report. The
 * animation drives the offset property, and each setOffset repaints, so the knob is drawn at
 * m_offset as it moves.
 */
#include "src/views/GridControl/ToggleSwitchPropertyImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/views/GridControl/BindablePropertyType.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

#include <stdexcept>

namespace quanvel {

namespace {

// Default labels; isSmallSwitch is true only while both are in use.
constexpr const char* kSource = "src/views/GridControl/ToggleSwitchPropertyImpl";
const QString kDefaultOff = QStringLiteral("OFF");
const QString kDefaultOn = QStringLiteral("ON");

} // namespace

ToggleSwitchPropertyImpl::ToggleSwitchPropertyImpl(const QString& name)
    : MyPropertyButton(nullptr)
    , IBindablePropertyImpl(static_cast<int>(BindablePropertyType::ToggleSwitch))
    , m_offLabel(kDefaultOff)
    , m_onLabel(kDefaultOn)
{
    // A child of the switch: deleted with it, also when a check below throws.
    m_animation = new QPropertyAnimation(this, "offset", this);
    takeName(*this, name);
    CheckAlloc(m_animation);

    // Fixed 35 by 20 pixels for the small switch; setLabels lifts the width limits for a selector.
    setFixedHeight(20);
    setFixedWidth(35);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, &ToggleSwitchPropertyImpl::handleClicked);
    // Focus signals from MyPropertyButton are relayed as FocusLost and FocusGained reports.
    connect(this, &MyPropertyButton::focusLost, this, [this] { notifyEvent(FocusLost); });
    connect(this, &MyPropertyButton::focusGained, this, [this] { notifyEvent(FocusGained); });
    setFocusPolicy(Qt::TabFocus);
    // Saved after TabFocus is set, so setControlEnabled restores TabFocus.
    m_savedFocusPolicy = focusPolicy();
    setBoundValue(false, false);
    // The knob starts at the off position, m_knobBase / 2, the same value the off animation ends
    // on.
    m_offset = m_knobBase / 2;
    m_knobCentreY = m_knobBase / 2;
}

ToggleSwitchPropertyImpl::~ToggleSwitchPropertyImpl() = default;

void ToggleSwitchPropertyImpl::setLabels(const QString& offLabel, const QString& onLabel)
{
    if (offLabel.isEmpty())
        throw std::logic_error("OFF label was empty");
    if (onLabel.isEmpty())
        throw std::logic_error("ON label was empty");
    m_offLabel = offLabel;
    m_onLabel = onLabel;
    // The switch is resized to a 24-pixel-high, widening selector only when both labels differ
    // from the defaults.
    if (offLabel != kDefaultOff && onLabel != kDefaultOn) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setFixedHeight(24);
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void ToggleSwitchPropertyImpl::setOffset(int offset)
{
    m_offset = offset;
    // update() schedules a repaint, so each animation step is shown.
    update();
}

bool ToggleSwitchPropertyImpl::isSmallSwitch() const
{
    return m_offLabel == kDefaultOff && m_onLabel == kDefaultOn;
}

void ToggleSwitchPropertyImpl::handleClicked(bool checked)
{
    // The report is made at once and the animation is queued, so the owner hears of the change
    // before the knob moves.
    scheduleKnobAnimation(checked);
    notifyEvent(ValueChanged);
}

void ToggleSwitchPropertyImpl::scheduleKnobAnimation(bool on)
{
    // With a zero delay, the knob starts moving once control returns to the event loop, and
    // width() at that moment sets the end position.
    QTimer::singleShot(0, this, [this, on] { animateKnob(on); });
}

void ToggleSwitchPropertyImpl::animateKnob(bool on)
{
    // A running animation is stopped first, so the new start and end values apply to a fresh run.
    m_animation->stop();
    if (on) {
        // Switching on runs from m_knobBase / 2 to width() - m_knobBase, which is 35 - m_knobBase
        // for the small switch. Switching off runs from the current offset back to m_knobBase / 2.
        // Both take 120 ms.
        m_animation->setStartValue(m_knobBase / 2);
        m_animation->setEndValue(width() - m_knobBase);
    } else {
        m_animation->setStartValue(m_offset);
        m_animation->setEndValue(m_knobBase / 2);
    }
    m_animation->setDuration(120);
    m_animation->start();
}

void ToggleSwitchPropertyImpl::squish_set_display_value(QVariant value)
{
    // Matching ignores case: with the default labels, "on", "On" and "ON" all name the on state.
    const QString text = value.toString().toUpper();
    const bool namesOff = text == m_offLabel.toUpper();
    const bool namesOn = text == m_onLabel.toUpper();
    if (!namesOff && !namesOn) {
        reportFault(kSource, "Label specified does not match label of OFF/ON switch of the toggle property",
                   "squish_set_display_value", 223);
        return;
    }
    // Clicks only when the named state differs from the current one, so naming the current state
    // changes nothing and reports nothing.
    if ((namesOff && isChecked()) || (namesOn && !isChecked()))
        click();
}

QVariant ToggleSwitchPropertyImpl::squish_get_display_value() const
{
    // The display value is the label of the current state, not the bool.
    return isChecked() ? m_onLabel : m_offLabel;
}

QVariant ToggleSwitchPropertyImpl::boundValue() const
{
    return QVariant(isChecked());
}

void ToggleSwitchPropertyImpl::applyTheme(const UiTypes::UiTheme& theme)
{
    m_day = theme == UiTypes::Day;
    update();
}

void ToggleSwitchPropertyImpl::setControlEnabled(bool enabled, bool resetValue)
{
    setEnabled(enabled);
    if (enabled) {
        setFocusPolicy(m_savedFocusPolicy);
    } else {
        setFocusPolicy(Qt::NoFocus);
        if (resetValue)
            setBoundValue(false, false);
    }
    // Reapplies the current theme only to repaint. A disabled switch paints at 0.4 opacity.
    applyTheme(m_day ? UiTypes::Day : UiTypes::Night);
}

bool ToggleSwitchPropertyImpl::onSetBoundValue(const QVariant& value)
{
    if (value.userType() != QMetaType::Bool) {
        reportFault(kSource, "Boolean is the expected type for this property", "onSetBoundValue", 280);
        return false;
    }
    const bool on = value.toBool();
    // An unchanged value starts no animation but still counts as a successful set.
    if (on == isChecked())
        return true;
    setChecked(on);
    scheduleKnobAnimation(on);
    return true;
}

void ToggleSwitchPropertyImpl::paintEvent(QPaintEvent* event)
{
    // The form is chosen on every paint from the current labels.
    if (isSmallSwitch())
        paintSmallSwitch();
    else
        paintSelector();
    event->accept();
}

void ToggleSwitchPropertyImpl::paintSmallSwitch()
{
    const QColor trackOff = m_day ? QColor("#e0e0e0") : QColor("#3b3b3b");
    const QColor trackOn = m_day ? QColor("#575757") : QColor("#cccccc");
    const QColor knob = m_day ? QColor("#FFFFFF") : QColor("#000000");
    const QColor focusOutline = m_day ? QColor("#000000") : QColor("#FFFFFF");

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    const bool focused = hasFocus();
    // When focused, an outline is drawn around the whole widget, and the track shrinks by one
    // pixel on each side to fit inside it.
    if (focused) {
        p.setPen(focusOutline);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRect(0, 0, width(), height()), 12, 12);
        p.setPen(Qt::NoPen);
    }
    const QRect track = focused ? QRect(1, 1, width() - 2, height() - 2) : QRect(0, 0, width(), height());
    p.setBrush(isChecked() ? trackOn : trackOff);
    p.drawRoundedRect(track, 12, 12);

    p.setBrush(knob);
    // The knob diameter is the height less 4, so 16 on the 20-pixel switch. At the off offset
    // m_knobBase / 2, its box starts 3 pixels from the left and 2 from the top.
    const int diameter = height() - 4;
    p.drawEllipse(QRect(m_offset - m_knobBase / 2 + 3, m_knobCentreY - m_knobBase / 2 + 2, diameter, diameter));
}

void ToggleSwitchPropertyImpl::paintSelector()
{
    const QColor track = m_day ? QColor("#e0e0e0") : QColor("#3d3d3d");
    const QColor selected = m_day ? QColor("#575757") : QColor("#cccccc");
    const QColor selectedText = m_day ? QColor("#F8F8F8") : QColor("#000000");
    const QColor otherText = m_day ? QColor("#aaaaaa") : QColor("#777777");
    const QColor focusOutline = m_day ? QColor("#000000") : QColor("#FFFFFF");

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    // With focus, the pen outlines the track in the focus colour.
    if (hasFocus())
        p.setPen(focusOutline);
    p.setBrush(track);
    p.drawRoundedRect(QRect(0, 0, width(), height()), 12, 12);

    // Each half is width / 2 by integer division; a 101-pixel selector gives two 50-pixel halves.
    const QRect left(0, 0, width() / 2, height());
    const QRect right(width() / 2, 0, width() / 2, height());
    const QRect& chosen = isChecked() ? right : left;
    const QRect& other = isChecked() ? left : right;
    // The unselected label is drawn first on the bare track. The selected half is then filled and
    // its label drawn on top.
    p.setPen(otherText);
    p.drawText(other, Qt::AlignCenter, isChecked() ? m_offLabel : m_onLabel);
    p.setPen(Qt::NoPen);
    p.setBrush(selected);
    p.drawRoundedRect(chosen, 12, 12);
    p.setPen(selectedText);
    p.drawText(chosen, Qt::AlignCenter, isChecked() ? m_onLabel : m_offLabel);
}

} // namespace quanvel
