#pragma once

#include "src/views/Adapters/AdapterBase.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"

namespace quanvel {

class BoundPropertiesGrid;

// Binds an APPLICATION SETTINGS panel to the unit and user-interface settings
// of "Settings.xml": every switch the user flips is written at once, and every
// change of those settings, from whichever panel, is shown in this one
// without an event. Holds no copy of any value.
class AppSettingsAdapter : public AdapterBase, public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    // A null panel is logged and thrown as std::logic_error.
    AppSettingsAdapter(BoundPropertiesGrid* panel, QObject* parent);
    ~AppSettingsAdapter() override;

    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                const QVariant& value) override;

public slots:
    void handleTempUnitsChanged();
    void handleMeasurementUnitsChanged();
    void handleAppThemeChanged();
    void handleToolbarLocationChanged();

private:
    BoundPropertiesGrid* m_panel;
};

} // namespace quanvel
