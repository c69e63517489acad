#pragma once

#include "src/data/UiTypes.h"

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <vector>

class QGridLayout;

namespace quanvel {

class BindableProperty;
class IBindablePropertyEventListener;

// The frame of a property panel: its grid layout, its bound properties by name
// and the labels, frames and spacers created for its layout. Deleting it
// deletes the properties (in name order), then those widgets (in creation
// order), then the frame.
class BoundPropertiesGridImpl : public QFrame
{
    Q_OBJECT

public:
    explicit BoundPropertiesGridImpl(const QString& gridName);
    ~BoundPropertiesGridImpl() override;

    QGridLayout* gridLayout() const { return m_layout; }

    // Takes the property over unless its name is taken (then logged, and the
    // first one stays); either way the listener becomes the property's.
    void bindProperty(BindableProperty* property, IBindablePropertyEventListener* listener);
    BindableProperty* property(const QString& name) const;
    const QMap<QString, BindableProperty*>& properties() const { return m_properties; }
    bool updateBoundPropertyValue(const QString& name, const QVariant& value);

    void adoptWidget(QWidget* widget) { m_ownedWidgets.emplace_back(widget); }

    IBindablePropertyEventListener* externalListener() const { return m_externalListener; }
    void setExternalListener(IBindablePropertyEventListener* listener) { m_externalListener = listener; }
    UiTypes::UiTheme theme() const { return m_theme; }
    void setTheme(UiTypes::UiTheme theme) { m_theme = theme; }

private:
    // Guarded: a panel may put one of its labels inside one of its frames, so
    // deleting the frame may already have deleted the label.
    std::vector<QPointer<QWidget>> m_ownedWidgets;
    IBindablePropertyEventListener* m_externalListener = nullptr;
    // Ascending UTF-16 code-unit order of the names.
    QMap<QString, BindableProperty*> m_properties;
    UiTypes::UiTheme m_theme = UiTypes::Day;
    QGridLayout* m_layout = nullptr;
};

} // namespace quanvel
