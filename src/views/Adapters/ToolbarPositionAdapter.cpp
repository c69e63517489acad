/*
 * Relays changes of the stored tool-bar position to registered listeners. The singleton connects
 * to the UI settings' change signal once, in its constructor. On each signal it reads the current
 * position from the settings and passes it to each listener in its list.
 */
#include "src/views/Adapters/ToolbarPositionAdapter.h"

#include "src/data/Settings/AppSettings.h"

namespace quanvel {

ToolbarPositionAdapter& ToolbarPositionAdapter::instance()
{
    // A function-local static is built on the first call only, so the settings connection below is
    // made exactly once.
    static ToolbarPositionAdapter adapter;
    return adapter;
}

ToolbarPositionAdapter::ToolbarPositionAdapter()
{
    connect(AppSettings::instance().GetUiSettings(), &UiSettings::toolbarPositionChanged, this,
            &ToolbarPositionAdapter::handlePositionChanged, Qt::AutoConnection);
}

ToolbarPositionAdapter::~ToolbarPositionAdapter() = default;

void ToolbarPositionAdapter::addListener(IToolbarPositionListener* listener)
{
    m_listeners.add(listener);
}

void ToolbarPositionAdapter::removeListener(IToolbarPositionListener* listener)
{
    m_listeners.remove(listener);
}

void ToolbarPositionAdapter::handlePositionChanged()
{
    m_listeners.forEach([](IToolbarPositionListener* listener) {
        // The position is read again inside the loop, so each listener gets the value stored at
        // the moment it is called rather than a copy taken before the loop.
        const UiTypes::ToolbarPosition position = AppSettings::instance().GetUiSettings()->getToolbarPosition();
        listener->onToolbarPositionChanged(position);
    });
}

} // namespace quanvel
