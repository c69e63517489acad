/*
 * Implements the frame behind a property panel: a margin-free, left-aligned grid layout, a
 * name-keyed map of bound properties, and value updates by name. The destructor deletes the
 * properties first and then the adopted layout widgets, before the frame's own children go. A
 * duplicate name at binding and an unknown name at update are both passed to the logger's
 * exception log, tagged with the public grid's source.
 */
#include "src/views/GridControl/BoundPropertiesGridImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindableProperty.h"

#include <QGridLayout>

#include <stdexcept>

namespace quanvel {

namespace {
// The source tag sent with every log entry from this file; it names the public grid, not this
// implementation file.
constexpr const char* kSource = "src/views/GridControl/BoundPropertiesGrid";
}

BoundPropertiesGridImpl::BoundPropertiesGridImpl(const QString& gridName)
{
    setObjectName(gridName);
    setContentsMargins(0, 0, 0, 0);
    // The layout is parented to the frame, so the frame installs and owns it.
    m_layout = new QGridLayout(this);
    CheckAlloc(m_layout);
    m_layout->setAlignment(Qt::AlignLeft);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

BoundPropertiesGridImpl::~BoundPropertiesGridImpl()
{
    // The map is moved out before anything is deleted, so a lookup through property() made while a
    // property is being destroyed finds nothing instead of a dangling pointer.
    const QMap<QString, BindableProperty*> properties = std::move(m_properties);
    m_properties.clear();
    for (BindableProperty* property : properties)
        delete property;
    // QPointer gives null for a widget that is already deleted, and deleting null does nothing.
    for (const QPointer<QWidget>& widget : m_ownedWidgets)
        delete widget.data();
    m_ownedWidgets.clear();
}

void BoundPropertiesGridImpl::bindProperty(BindableProperty* property, IBindablePropertyEventListener* listener)
{
    // The property is dereferenced without a check, so callers must pass a non-null pointer.
    const QString name = property->name();
    if (m_properties.contains(name)) {
        TidewellLogger::instance().logException(
            std::logic_error("BindableProperty already exists with this control"), kSource, "bindProperty", 43);
    } else {
        m_properties.insert(name, property);
    }
    // The map keeps only the first property of a name, so the destructor never deletes a rejected
    // second one, even though it now reports here.
    property->setEventListener(listener);
}

BindableProperty* BoundPropertiesGridImpl::property(const QString& name) const
{
    // An unknown name gives null; value() on a const map never inserts an entry.
    return m_properties.value(name, nullptr);
}

bool BoundPropertiesGridImpl::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    BindableProperty* bound = property(name);
    if (bound == nullptr) {
        // The text is kept alive as UTF-8 while std::logic_error copies it from constData().
        const QByteArray text = (name + QStringLiteral(" not bound for property update")).toUtf8();
        TidewellLogger::instance().logException(std::logic_error(text.constData()), kSource,
                                                "updateBoundPropertyValue", 121);
        return false;
    }
    // notify is false, so a model update is not echoed back to the listener as a user change; the
    // result is whatever the control's onSetBoundValue accepted.
    return bound->setBoundValue(value, false);
}

} // namespace quanvel
