/*
 * Public face of a property grid whose widget, layout and property store live in
 * BoundPropertiesGridImpl; this class forwards updates, lookups and layout calls to it. Bound
 * properties are given this object as their listener, and it relays each event to the external
 * listener set through setEventListener. Labels, frames and spacers made here are handed to the
 * impl with adoptWidget. A theme change reaches the impl first and then each bound property.
 */
#include "src/views/GridControl/BoundPropertiesGrid.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGridImpl.h"

#include <QGridLayout>
#include <QLabel>

namespace quanvel {

// A failed allocation is logged and rethrown, so no grid without an impl is returned.
BoundPropertiesGrid::BoundPropertiesGrid(const QString& gridName)
{
    try {
        m_impl = new BoundPropertiesGridImpl(gridName);
        CheckAlloc(m_impl.data());
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, "src/views/GridControl/BoundPropertiesGrid",
                                                "BoundPropertiesGrid", 208);
        throw;
    }
}

// If data() yields null the delete does nothing.
BoundPropertiesGrid::~BoundPropertiesGrid()
{
    delete m_impl.data();
}

// Events from the bound properties arrive here; with no external listener set they are dropped.
void BoundPropertiesGrid::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                                 const QVariant& value)
{
    if (IBindablePropertyEventListener* listener = m_impl->externalListener())
        listener->onBoundPropertyChanged(eventType, name, value);
}

// Each property loses focus before its enabled state changes.
void BoundPropertiesGrid::setPropertiesEnabled(bool enabled, bool resetValue)
{
    for (BindableProperty* property : m_impl->properties()) {
        property->setFocus(false);
        property->setEnabled(enabled, resetValue);
    }
}

bool BoundPropertiesGrid::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    return m_impl->updateBoundPropertyValue(name, value);
}

void BoundPropertiesGrid::onThemeChanged(const UiTypes::UiTheme& theme)
{
    m_impl->setTheme(theme);
    for (BindableProperty* property : m_impl->properties())
        property->onThemeChanged(theme);
}

UiTypes::UiTheme BoundPropertiesGrid::theme() const
{
    return m_impl->theme();
}

QWidget* BoundPropertiesGrid::widget() const
{
    return m_impl.data();
}

// A null property is ignored; otherwise the impl binds it with this grid as its listener.
void BoundPropertiesGrid::bindProperty(BindableProperty* property)
{
    if (property != nullptr)
        m_impl->bindProperty(property, this);
}

BindableProperty* BoundPropertiesGrid::property(const QString& name) const
{
    return m_impl->property(name);
}

void BoundPropertiesGrid::setEventListener(IBindablePropertyEventListener* listener)
{
    m_impl->setExternalListener(listener);
}

void BoundPropertiesGrid::clearPropertyFocus()
{
    for (BindableProperty* property : m_impl->properties())
        property->setFocus(false);
}

// A width of -1 leaves the label's width free; any other width fixes it.
QLabel* BoundPropertiesGrid::addLabel(const QString& text, int width)
{
    auto* label = new QLabel(text);
    if (width != -1) {
        label->setMinimumWidth(width);
        label->setFixedWidth(width);
        label->setMaximumWidth(width);
    }
    m_impl->adoptWidget(label);
    return label;
}

QFrame* BoundPropertiesGrid::addFrame(QFrame::Shape shape)
{
    auto* frame = new QFrame();
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Plain);
    frame->setContentsMargins(0, 0, 0, 0);
    m_impl->adoptWidget(frame);
    return frame;
}

// Returns without effect on a null widget or row. The row is advanced before insertion: with *row
// at 3 the spacer goes to row 4 and the caller's row becomes 4.
void BoundPropertiesGrid::addRowSpacer(QWidget* widget, int* row, int column)
{
    if (widget == nullptr || row == nullptr)
        return;
    auto* layout = qobject_cast<QGridLayout*>(widget->layout());
    CheckAlloc(layout);
    auto* spacer = new QLabel(QString());
    m_impl->adoptWidget(spacer);
    ++*row;
    layout->addWidget(spacer, *row, column);
}

// A null widget is ignored; the same holds for a null item in addItem.
void BoundPropertiesGrid::addWidget(QWidget* widget, int row, int column, int rowSpan, int columnSpan,
                                    Qt::Alignment alignment)
{
    if (widget != nullptr)
        m_impl->gridLayout()->addWidget(widget, row, column, rowSpan, columnSpan, alignment);
}

void BoundPropertiesGrid::addItem(QLayoutItem* item, int row, int column, int rowSpan, int columnSpan,
                                  Qt::Alignment alignment)
{
    if (item != nullptr)
        m_impl->gridLayout()->addItem(item, row, column, rowSpan, columnSpan, alignment);
}

} // namespace quanvel
