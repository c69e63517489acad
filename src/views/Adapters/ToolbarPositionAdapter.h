#pragma once

#include "src/data/UiTypes.h"
#include "src/views/Adapters/AdapterBase.h"
#include "src/views/Adapters/IToolbarPositionListener.h"
#include "src/views/Adapters/ListenerList.h"

namespace quanvel {

// Tells every registered tool-bar owner where the workspace tool bars belong
// whenever the setting changes, and once at start-up. User-interface thread only.
class ToolbarPositionAdapter : public AdapterBase
{
    Q_OBJECT

public:
    // The one broadcaster. The first call follows the tool-bar setting (and so
    // loads the application settings if nothing has yet).
    static ToolbarPositionAdapter& instance();

    // Adding does not notify. Null and duplicates are ignored.
    void addListener(IToolbarPositionListener* listener);
    void removeListener(IToolbarPositionListener* listener);

public slots:
    // Calls every listener in registration order with the stored position,
    // also when nothing changed.
    void handlePositionChanged();

private:
    ToolbarPositionAdapter();
    ~ToolbarPositionAdapter() override;

    ListenerList<IToolbarPositionListener> m_listeners;
};

} // namespace quanvel
