#pragma once

// The venue adapter wired as the tab and the main window wire it, on the
// engine fixture: its tool-bar updater, a first reset of the tab, and a plan
// view showing about 400 m of the venue so that new surfaces land one step
// apart. Panel fields and row toggles are driven through the list, as the
// panel and the rows drive them.

#include "src/data/Settings/AppSettings.h"
#include "src/views/Adapters/tests/VenueEngineFixture.h"

#include <QString>
#include <QVariant>

namespace quanvel::test {

struct VenueFixture : EngineVenueFixture
{
    VenueFixture()
    {
        // Read at start-up, as the application does, not inside a test's log.
        AppSettings::instance();
        adapter->toolbarUpdater = &updater;
        adapter->Reset(true);
        adapter->setPlanViewZoomLevel(30);
    }
    ~VenueFixture() { adapter->toolbarUpdater = nullptr; }

    Node::Ptr root() const { return ProjectDefinition::instance().venue().root(); }

    // A value typed into the panel for the list's active surface.
    void panelEdit(const char* property, const QVariant& value)
    {
        list->onBoundPropertyChanged(ValueChanged, QString::fromUtf8(property), value);
    }
    // A value changed in the surface's own list row.
    void rowEdit(const Node::Ptr& node, const char* property, const QVariant& value)
    {
        list->onBoundPropertyChanged(ValueChanged, QString::number(node->id()) + ";" + property, value);
    }
    // The surface selected alone, as a click on its row does.
    void select(const Node::Ptr& node)
    {
        adapter->SetSelection(true, {adapter->Links().EntityForId(node->id())}, true, false);
    }

    RecordingUpdater updater;
};

} // namespace quanvel::test
