#pragma once

// The venue adapter wired as the tab and the main window wire it, on the
// engine fixture: its tool-bar updater, a first reset of the tab, and a plan
// view showing about 400 m of the venue so that new surfaces land one step
// apart. Panel fields and row toggles are driven through the list, as the
// panel and the rows drive them.

#include "src/data/Scene/QuadNode.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/Adapters/tests/VenueEngineFixture.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <cmath>
#include <ostream>
#include <string>

namespace quanvel::test {

// What the model, the views and the list row hold of one surface, by value,
// so that states taken before and after an edit, or before a save and after
// the reload, can be compared although every object may be new.
struct SurfaceState
{
    bool inVenue = false;
    PropertyMap properties;
    bool hasEntity = false;
    std::string name;
    math::Vec3 corners[4];
    math::Mat4 transform;
    QColor color;
    bool transparent = false, visible = false, locked = false, heightEnabled = false;
    double height = 0, rotation = 0;
    bool inPlan = false, inSide = false;
    bool hasRow = false;
    QString rowName;
    bool rowTransparent = false, rowVisible = false, rowLocked = false;
    QColor rowColor;

    // Transform and rotation within the tolerance, everything else exactly.
    bool matches(const SurfaceState& o, double tolerance) const
    {
        bool same = inVenue == o.inVenue && properties == o.properties && hasEntity == o.hasEntity &&
                    name == o.name && color == o.color && transparent == o.transparent && visible == o.visible &&
                    locked == o.locked && heightEnabled == o.heightEnabled && height == o.height &&
                    std::abs(rotation - o.rotation) <= tolerance && inPlan == o.inPlan && inSide == o.inSide &&
                    hasRow == o.hasRow && rowName == o.rowName && rowTransparent == o.rowTransparent &&
                    rowVisible == o.rowVisible && rowLocked == o.rowLocked && rowColor == o.rowColor;
        for (int i = 0; i < 16; ++i)
            same = same && std::abs(transform[i] - o.transform[i]) <= tolerance;
        for (int i = 0; i < 4; ++i)
            same = same && corners[i].x == o.corners[i].x && corners[i].y == o.corners[i].y &&
                   corners[i].z == o.corners[i].z;
        return same;
    }
    bool operator==(const SurfaceState& o) const { return matches(o, 0.0); }
};

inline std::ostream& operator<<(std::ostream& out, const SurfaceState& s)
{
    for (const auto& entry : s.properties)
        out << entry.first << "=" << entry.second << " ";
    return out << "| venue " << s.inVenue << " entity " << s.hasEntity << " '" << s.name << "' t" << s.transparent
               << " v" << s.visible << " l" << s.locked << " " << s.color.name().toStdString() << " h" << s.height
               << " e" << s.heightEnabled << " r" << s.rotation << " plan " << s.inPlan << " side " << s.inSide
               << " | row " << s.hasRow << " '" << s.rowName.toStdString() << "' t" << s.rowTransparent << " v"
               << s.rowVisible << " l" << s.rowLocked << " " << s.rowColor.name().toStdString();
}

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
    // A button of the tab's tool bars pressed.
    void toolbar(const char* button)
    {
        adapter->onBoundPropertyChanged(ValueChanged, QString::fromLatin1(button), true);
    }
    // A value changed in the surface's own list row.
    void rowEdit(const Node::Ptr& node, const char* property, const QVariant& value)
    {
        list->onBoundPropertyChanged(ValueChanged, QString::number(node->id()) + ";" + property, value);
    }
    SurfaceState stateOf(const Node::Ptr& node) const
    {
        SurfaceState s;
        s.inVenue = root()->findById(node->id()) != nullptr;
        node->getProperties(s.properties);
        if (auto e = std::dynamic_pointer_cast<view::QuadEntity>(adapter->Links().EntityForId(node->id()))) {
            s.hasEntity = true;
            s.name = e->name();
            s.corners[0] = e->p1();
            s.corners[1] = e->p2();
            s.corners[2] = e->p3();
            s.corners[3] = e->p4();
            s.transform = e->transform();
            s.color = e->color();
            s.transparent = e->isTransparent();
            s.visible = e->isVisible();
            s.locked = e->isLocked();
            s.heightEnabled = e->isListenerHeightEnabled();
            s.height = e->listenerHeight();
            s.rotation = e->rotation();
            s.inPlan = plan->containsEntity(e);
            s.inSide = side->containsEntity(e);
        }
        if (EntitySelectionData* row = list->rowData(node->id())) {
            s.hasRow = true;
            s.rowName = row->nameItem()->text();
            s.rowTransparent = row->isTransparent();
            s.rowVisible = row->isVisible();
            s.rowLocked = row->isLocked();
            s.rowColor = row->color();
        }
        return s;
    }

    // The surface selected alone, as a click on its row does.
    void select(const Node::Ptr& node)
    {
        adapter->SetSelection(true, {adapter->Links().EntityForId(node->id())}, true, false);
    }

    RecordingUpdater updater;
};

// Where a surface stands: the translation of its placement.
inline math::Vec3 positionOf(const Node::Ptr& node)
{
    const math::Mat4& m = std::dynamic_pointer_cast<QuadNode>(node)->localTransform();
    return {m(0, 3), m(1, 3), m(2, 3)};
}

} // namespace quanvel::test
