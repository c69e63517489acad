/*
 * Builds the grid's editor controls and wraps each in a BindableProperty that owns it. The
 * constructor picks the concrete IBindablePropertyImpl class from an integer kind; each static
 * factory builds through that constructor inside a unique_ptr, configures the concrete control
 * through a cast and only then releases ownership to the caller, so an exception thrown while
 * configuring deletes the half-built property. Every constructor and factory logs a caught
 * exception with kSource, its own name and a number, then rethrows it. The remaining methods
 * forward to the control, except setComboBoxOptions and setSelected, which check the control's
 * class and log rather than throw on a mismatch.
 */
#include "src/views/GridControl/BindableProperty.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindablePropertyType.h"
#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "src/views/GridControl/ColorPickerPropertyImpl.h"
#include "src/views/GridControl/ComboBoxPropertyImpl.h"
#include "src/views/GridControl/IconPropertyImpl.h"
#include "src/views/GridControl/IconRenderer.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MultiLineEditPropertyImpl.h"
#include "src/views/GridControl/SliderPropertyImpl.h"
#include "src/views/GridControl/TabPropertyImpl.h"
#include "src/views/GridControl/ToggleSwitchPropertyImpl.h"
#include "src/views/GridControl/MyPropertyButton.h"

#include <QKeySequence>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace quanvel {

namespace {

// The source name passed with every log entry written from this file.
constexpr const char* kSource = "src/views/GridControl/BindableProperty";

// ToggleSwitch and every value without its own case, such as 7 or -1, go to the default branch and
// build a toggle switch. The caller receives the new control and must delete it.
IBindablePropertyImpl* createControl(int kind, const QString& name)
{
    switch (static_cast<BindablePropertyType>(kind)) {
    case BindablePropertyType::ColorPicker: return new ColorPickerPropertyImpl(name);
    case BindablePropertyType::Icon: return new IconPropertyImpl(name);
    case BindablePropertyType::Tab: return new TabPropertyImpl(name);
    case BindablePropertyType::ComboBox: return new ComboBoxPropertyImpl(name);
    case BindablePropertyType::LineEdit: return new LineEditPropertyImpl(name);
    case BindablePropertyType::MultiLineEdit: return new MultiLineEditPropertyImpl(name);
    case BindablePropertyType::Slider: return new SliderPropertyImpl(name);
    case BindablePropertyType::ToggleSwitch:
    default: return new ToggleSwitchPropertyImpl(name);
    }
}

// The control of a property that a factory has just built, as its class.
template <typename Control>
Control* controlOf(BindableProperty& property)
{
    return static_cast<Control*>(property.control());
}

} // namespace

// If createControl or CheckAlloc throws, m_control is left null and the exception is logged and
// rethrown, so no half-made property is returned. m_widget keeps the control's widget so the
// destructor can tell whether it still exists.
BindableProperty::BindableProperty(int kind, const QString& name)
{
    try {
        m_control = createControl(kind, name);
        CheckAlloc(m_control);
        m_widget = m_control->widget();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "BindableProperty", 64);
        throw;
    }
}

// The QPointer becomes null once its widget is destroyed, so the control is deleted here only
// while that widget still exists; otherwise this object deletes nothing.
BindableProperty::~BindableProperty()
{
    if (m_widget)
        delete m_control;
}

void BindableProperty::onThemeChanged(const UiTypes::UiTheme& theme)
{
    m_control->applyTheme(theme);
}

// Both texts are checked before anything is allocated; the unique_ptr deletes the button if a
// setter throws, and the caller owns the released button until it gives it a parent.
QAbstractButton* BindableProperty::createButton(const QString& name, const QString& text, bool checkable)
{
    try {
        CheckTextEmpty(name);
        CheckTextEmpty(text);
        auto button = std::make_unique<MyPropertyButton>();
        button->setObjectName(name);
        button->setText(text);
        button->setCheckable(checkable);
        return button.release();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "createButton", 264);
        throw;
    }
}

// Casts m_control directly in the same way controlOf does; this is valid because the property was
// built as a LineEdit on the line before.
BindableProperty* BindableProperty::createLineEdit(const QString& name, UnitType unitType, int maxLength,
                                                   double minimum, double maximum, int precision)
{
    try {
        auto property = std::make_unique<BindableProperty>(static_cast<int>(BindablePropertyType::LineEdit), name);
        auto* control = static_cast<LineEditPropertyImpl*>(property->m_control);
        control->setUnitType(unitType);
        control->setMaxLength(maxLength);
        control->setMinimum(minimum);
        control->setMaximum(maximum);
        control->setPrecision(precision);
        return property.release();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "createLineEdit", 312);
        throw;
    }
}

BindableProperty* BindableProperty::createColorPickerButton(const QString& name)
{
    try {
        return std::make_unique<BindableProperty>(static_cast<int>(BindablePropertyType::ColorPicker), name).release();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "createColorPickerButton", 188);
        throw;
    }
}

// An empty shortcut skips setShortcut and leaves the control's own shortcut state untouched.
BindableProperty* BindableProperty::createIconButton(const QString& name, const IconRenderer& renderer, bool checkable,
                                                     const QKeySequence& shortcut)
{
    try {
        auto property = std::make_unique<BindableProperty>(static_cast<int>(BindablePropertyType::Icon), name);
        auto* control = controlOf<IconPropertyImpl>(*property);
        control->setIconRenderer(renderer, checkable);
        if (!shortcut.isEmpty())
            control->setShortcut(shortcut);
        return property.release();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "createIconButton", 210);
        throw;
    }
}

// Sets the text and renderer before the optional shortcut, with the same empty-shortcut rule as
// icon buttons.
BindableProperty* BindableProperty::createTabButton(const QString& name, const QString& text,
                                                    const IconRenderer& renderer, const QKeySequence& shortcut)
{
    try {
        auto property = std::make_unique<BindableProperty>(static_cast<int>(BindablePropertyType::Tab), name);
        auto* control = controlOf<TabPropertyImpl>(*property);
        control->setTabText(text, renderer);
        if (!shortcut.isEmpty())
            control->setShortcut(shortcut);
        return property.release();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "createTabButton", 246);
        throw;
    }
}

BindableProperty* BindableProperty::createComboBox(const QString& name)
{
    try {
        return std::make_unique<BindableProperty>(static_cast<int>(BindablePropertyType::ComboBox), name).release();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "createComboBox", 276);
        throw;
    }
}

BindableProperty* BindableProperty::createMultiLineEdit(const QString& name, int maxLength)
{
    try {
        auto property = std::make_unique<BindableProperty>(static_cast<int>(BindablePropertyType::MultiLineEdit), name);
        controlOf<MultiLineEditPropertyImpl>(*property)->setMaxLength(maxLength);
        return property.release();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "createMultiLineEdit", 325);
        throw;
    }
}

// The range goes to the slider through a single configure call.
BindableProperty* BindableProperty::createSlider(const QString& name, int minimum, int maximum)
{
    try {
        auto property = std::make_unique<BindableProperty>(static_cast<int>(BindablePropertyType::Slider), name);
        controlOf<SliderPropertyImpl>(*property)->configure(minimum, maximum);
        return property.release();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "createSlider", 340);
        throw;
    }
}

BindableProperty* BindableProperty::createToggleSwitch(const QString& name, const QString& offLabel,
                                                       const QString& onLabel)
{
    try {
        auto property = std::make_unique<BindableProperty>(static_cast<int>(BindablePropertyType::ToggleSwitch), name);
        controlOf<ToggleSwitchPropertyImpl>(*property)->setLabels(offLabel, onLabel);
        return property.release();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "createToggleSwitch", 355);
        throw;
    }
}

// Checked with dynamic_cast because any property can be asked: for the wrong kind a logic_error is
// built and logged but never thrown, and the options stay unchanged.
void BindableProperty::setComboBoxOptions(const QStringList& options)
{
    auto* comboBox = dynamic_cast<ComboBoxPropertyImpl*>(m_control);
    if (comboBox == nullptr) {
        TidewellLogger::instance().logException(std::logic_error("Non-combo box bindable property specified"),
                                                kSource, "setComboBoxOptions", 285);
        return;
    }
    comboBox->setOptions(options);
}

// The first cast that succeeds wins; a control that is neither an icon nor a colour picker is
// logged and left as it was.
void BindableProperty::setSelected(bool selected)
{
    if (auto* icon = dynamic_cast<IconPropertyImpl*>(m_control)) {
        icon->setSelected(selected);
        return;
    }
    if (auto* picker = dynamic_cast<ColorPickerPropertyImpl*>(m_control)) {
        picker->setSelected(selected);
        return;
    }
    TidewellLogger::instance().logException(std::logic_error("Non-icon bindable property specified"), kSource,
                                            "setSelected", 226);
}

QString BindableProperty::name() const
{
    return m_control->name();
}

int BindableProperty::propertyType() const
{
    return m_control->propertyType();
}

QVariant BindableProperty::value() const
{
    return m_control->boundValue();
}

QWidget* BindableProperty::widget() const
{
    return m_control->widget();
}

void BindableProperty::setEnabled(bool enabled, bool resetValue)
{
    m_control->setControlEnabled(enabled, resetValue);
}

void BindableProperty::setFocus(bool focus)
{
    m_control->setControlFocus(focus);
}

// Returns the control's own result unchanged; what true means is decided by the control.
bool BindableProperty::setBoundValue(const QVariant& value, bool notify)
{
    return m_control->setBoundValue(value, notify);
}

void BindableProperty::setEventListener(IBindablePropertyEventListener* listener)
{
    m_control->setEventListener(listener);
}

} // namespace quanvel
