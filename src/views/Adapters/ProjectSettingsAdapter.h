#pragma once

#include "src/views/Adapters/AdapterBase.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"

namespace quanvel {

class BoundPropertiesGrid;

// Binds a PROJECT SETTINGS panel to the settings of the open project: edits
// go straight into the project (no undo), and every change of the project
// settings refills the panel and hands air absorption, temperature and
// humidity to the acoustic environment of the engine. Holds no copy of any value.
class ProjectSettingsAdapter : public AdapterBase, public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    // A null panel is logged and thrown as std::logic_error.
    ProjectSettingsAdapter(BoundPropertiesGrid* panel, QObject* parent);
    ~ProjectSettingsAdapter() override;

    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                const QVariant& value) override;

public slots:
    // The panel from the model, then the environment from the model.
    void initPropertyValues();

private:
    BoundPropertiesGrid* m_panel;
};

} // namespace quanvel
