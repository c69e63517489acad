#include "src/views/GridControl/BindableProperty.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindablePropertyType.h"
#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyPropertyButton.h"

#include <memory>

namespace quanvel {

namespace {

constexpr const char* kSource = "src/views/GridControl/BindableProperty";

IBindablePropertyImpl* createControl(int kind, const QString& name)
{
    switch (static_cast<BindablePropertyType>(kind)) {
    case BindablePropertyType::LineEdit: return new LineEditPropertyImpl(name);
    default: return nullptr;
    }
}

} // namespace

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

BindableProperty::~BindableProperty()
{
    if (m_widget)
        delete m_control;
}

void BindableProperty::onThemeChanged(const UiTypes::UiTheme& theme)
{
    m_control->applyTheme(theme);
}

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

bool BindableProperty::setBoundValue(const QVariant& value, bool notify)
{
    return m_control->setBoundValue(value, notify);
}

void BindableProperty::setEventListener(IBindablePropertyEventListener* listener)
{
    m_control->setEventListener(listener);
}

} // namespace quanvel
