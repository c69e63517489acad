/*
 * Builds the integer slider control from three children in one row: a "-" button, a horizontal
 * slider and a "+" button, in a strip 110 pixels wide. The buttons step the slider by one. Each
 * valueChanged of the slider calls notifyEvent(ValueChanged), and focus changes of the children
 * and of the control itself become FocusGained and FocusLost. configure must give a range whose
 * minimum is below its maximum. The bound value is the slider's current value.
 */
#include "src/views/GridControl/SliderPropertyImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindablePropertyType.h"
#include "src/views/GridControl/BuildStyleSheet.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/GridControl/MySlider.h"

#include <QHBoxLayout>

#include <cstdlib>
#include <stdexcept>

namespace quanvel {

namespace {

constexpr const char* kSource = "src/views/GridControl/SliderPropertyImpl";

// Style shared by both step buttons; only the font size differs, 24px for "-" and 22px for "+".
QString stepButtonStyle(const QString& fontSize)
{
    return buildStyleSheet(QString(), {{QStringLiteral("border"), QStringLiteral("none")},
                                       {QStringLiteral("font-size"), fontSize},
                                       {QStringLiteral("font-style"), QStringLiteral("bold")}});
}

} // namespace

SliderPropertyImpl::SliderPropertyImpl(const QString& name)
    : QWidget(nullptr)
    , IBindablePropertyImpl(static_cast<int>(BindablePropertyType::Slider))
{
    takeName(*this, name);

    // Children of the control: deleted with it, also when a check throws.
    m_subtract = new MyPropertyButton(this);
    CheckAlloc(m_subtract);
    m_slider = new MySlider(Qt::Horizontal, this);
    CheckAlloc(m_slider);
    m_add = new MyPropertyButton(this);
    CheckAlloc(m_add);
    // Child names are the control's name plus a suffix: a control named Gain gets
    // GainSubtractButton, GainSlider and GainAddButton.
    m_subtract->setObjectName(name + QStringLiteral("SubtractButton"));
    m_slider->setObjectName(name + QStringLiteral("Slider"));
    m_add->setObjectName(name + QStringLiteral("AddButton"));

    auto* layout = new QHBoxLayout(this);
    CheckAlloc(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // With the fixed width of 110 below, zero margins and 1-pixel spacing, the slider gets what
    // the two 16-pixel buttons and two gaps leave: 76 pixels.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_subtract->setText(QStringLiteral("-"));
    m_subtract->setFixedSize(16, 11);
    m_subtract->setStyleSheet(stepButtonStyle(QStringLiteral("24px")));

    // With tracking on, valueChanged fires while dragging, so each drag step is reported and not
    // only the release.
    m_slider->setTracking(true);
    m_slider->setFixedHeight(16);
    m_slider->setOrientation(Qt::Horizontal);

    m_add->setText(QStringLiteral("+"));
    m_add->setFixedSize(16, 10);
    m_add->setStyleSheet(stepButtonStyle(QStringLiteral("22px")));

    layout->addWidget(m_subtract);
    layout->addWidget(m_slider);
    layout->addWidget(m_add);
    setFixedWidth(110);

    // Read after MyPropertyButton's constructor has set TabFocus. Re-enabling therefore gives all
    // three parts TabFocus, the slider included.
    m_savedFocusPolicy = m_add->focusPolicy();

    // The list holds QWidget pointers, so each one is cast back to MyPropertyButton to reach its
    // focus signals.
    for (QWidget* part : {static_cast<QWidget*>(m_subtract), static_cast<QWidget*>(m_add)}) {
        auto* button = static_cast<MyPropertyButton*>(part);
        connect(button, &MyPropertyButton::focusGained, this, [this] { notifyEvent(FocusGained); });
        connect(button, &MyPropertyButton::focusLost, this, [this] { notifyEvent(FocusLost); });
    }
    connect(m_slider, &MySlider::focusGained, this, [this] { notifyEvent(FocusGained); });
    connect(m_slider, &MySlider::focusLost, this, [this] { notifyEvent(FocusLost); });
    // setValue clamps to the range and emits only on a real change, so "-" at the minimum changes
    // nothing and reports nothing.
    connect(m_subtract, &QAbstractButton::clicked, this, [this] { m_slider->setValue(m_slider->value() - 1); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_slider->setValue(m_slider->value() + 1); });
    connect(m_slider, &QSlider::valueChanged, this, [this] { notifyEvent(ValueChanged); });

    // Tab reaches the buttons only.
    m_slider->setFocusPolicy(Qt::NoFocus);
}

SliderPropertyImpl::~SliderPropertyImpl() = default;

void SliderPropertyImpl::configure(int minimum, int maximum)
{
    // Equal limits are refused too: configure(5, 5) logs and throws.
    if (minimum >= maximum) {
        const std::logic_error error("min is greater than or equal to max");
        TidewellLogger::instance().logException(error, kSource, "configure", 138);
        throw error;
    }
    m_slider->setMinimum(minimum);
    m_slider->setMaximum(maximum);
}

// Focus on the container itself is reported as well, separately from the reports relayed from the
// children.
void SliderPropertyImpl::focusInEvent(QFocusEvent* event)
{
    notifyEvent(FocusGained);
    QWidget::focusInEvent(event);
}

void SliderPropertyImpl::focusOutEvent(QFocusEvent* event)
{
    notifyEvent(FocusLost);
    QWidget::focusOutEvent(event);
}

void SliderPropertyImpl::squish_set_display_value(QVariant value)
{
    // Only an int is accepted. It is a step count, not a target value.
    if (value.userType() != QMetaType::Int) {
        reportFault(kSource, "QVariant is not of type integer expected by API.", "squish_set_display_value", 233);
        return;
    }
    const int steps = value.toInt();
    // A positive count clicks "+" and a negative count clicks "-", abs(steps) times, with one
    // ValueChanged per real change. For example, -3 lowers the value by 3 unless the minimum stops
    // it first, and 0 clicks nothing.
    MyPropertyButton* button = steps < 0 ? m_subtract : m_add;
    for (int i = 0; i < std::abs(steps); ++i)
        button->click();
}

QVariant SliderPropertyImpl::squish_get_display_value() const
{
    return boundValue();
}

QWidget* SliderPropertyImpl::focusTarget() const
{
    // Focus requests on the control go to the slider rather than the buttons.
    return m_slider;
}

QVariant SliderPropertyImpl::boundValue() const
{
    return QVariant(m_slider->value());
}

void SliderPropertyImpl::applyTheme(const UiTypes::UiTheme&)
{
    // The application style sheet draws the slider; nothing of its own.
}

void SliderPropertyImpl::setControlEnabled(bool enabled, bool resetValue)
{
    setEnabled(enabled);
    // Disabled parts cannot take focus at all; enabled, each one gets the saved button policy.
    const Qt::FocusPolicy policy = enabled ? m_savedFocusPolicy : Qt::NoFocus;
    m_subtract->setFocusPolicy(policy);
    m_slider->setFocusPolicy(policy);
    m_add->setFocusPolicy(policy);
    if (!enabled && resetValue) {
        // A reset is a programmatic change: no event.
        UpdatingGuard updating(*this);
        // The reset value is half the maximum: 50 for a range of 0 to 100, or 60 for 20 to 120.
        m_slider->setValue(m_slider->maximum() / 2);
    }
}

bool SliderPropertyImpl::onSetBoundValue(const QVariant& value)
{
    // Accepts any value whose string form parses as an integer, such as int 7 or the string "7". A
    // string like "7.5" is refused.
    bool whole = false;
    const int number = value.toString().toInt(&whole);
    if (!whole) {
        reportFault(kSource, "Unexpected bound value type received", "onSetBoundValue", 305);
        return false;
    }
    // Numbers outside the range are clamped by setValue. A real change emits valueChanged, which
    // reports ValueChanged.
    m_slider->setValue(number);
    return true;
}

} // namespace quanvel
