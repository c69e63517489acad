/*
 * Supplies a ModelAdapter whose items are QuadNode surfaces, with most drawing and mouse hooks
 * left inert. AddSurface puts a node into the venue root and mirrors it as an entity in every
 * view, in the link map, in the selection and as a list row, with no command pushed. Property
 * access comes from static tables that the base adapter reads through the typed *Properties
 * overrides. Edits from the list come in by property name through onEntityValueChanged and go to
 * the base class's typed Set*Value calls. The public valueEvents and withoutTables fields let a
 * test count those calls and hide the double table.
 */
#pragma once

// A model adapter over surfaces added straight to the venue, with the list and
// property road of a tab adapter: enough to drive the frame in tests.

#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/views/Adapters/ModelAdapter.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace quanvel::test {

// Yields null for any node that is not a QuadNode, so callers can use it both as a test and as a
// cast.
inline std::shared_ptr<QuadNode> quadOf(const Node::Ptr& node)
{
    return std::dynamic_pointer_cast<QuadNode>(node);
}

inline std::shared_ptr<view::QuadEntity> quadOf(const view::EntityPtr& entity)
{
    return std::dynamic_pointer_cast<view::QuadEntity>(entity);
}

class TestAdapter : public ModelAdapter
{
public:
    TestAdapter(EntitySelectionControl* list, QObject* tab) : ModelAdapter(list, tab) {}

    // A surface added to the venue, drawn by a new entity, linked and listed.
    std::shared_ptr<QuadNode> AddSurface(const std::string& name, const QColor& color = QColor(10, 20, 30),
                                         double listenerHeight = 1.2)
    {
        // Every surface gets the same 10 by 10 plan footprint at height 0, centred on y 0.
        auto node = QuadNode::create(name, {0, 5, 0}, {10, 5, 0}, {10, -5, 0}, {0, -5, 0}, color, listenerHeight, 0);
        ProjectDefinition::instance().venue().root()->addChild(node);
        view::EntityPtr entity = CreateEntity(node);
        // Linked once with no view before the per-view links, so the entity-node pair is known
        // even when the adapter has no views yet.
        links.LinkEntityNodeView(entity, node, nullptr);
        for (view::VenueView3D* view : views) {
            view->addEntity(entity);
            links.LinkEntityNodeView(entity, node, view);
        }
        selection.Add(entity->uniqueId());
        AddEntityListRow(node);
        return node;
    }

    // ---- The item kind ---------------------------------------------------
    const PropertyField<int>* IntProperties(const Node::Ptr&, int) override { return kInts; }
    const PropertyField<double>* DoubleProperties(const Node::Ptr&, int) override
    {
        // With withoutTables set, the base adapter gets no double table at all, so the listener
        // height has no field.
        return withoutTables ? nullptr : doubles();
    }
    const PropertyField<bool>* BoolProperties(const Node::Ptr&, int) override { return bools(); }
    const PropertyField<QColor>* ColorProperties(const Node::Ptr&, int) override { return colors(); }
    const PropertyField<std::string>* StringProperties(const Node::Ptr&, int) override { return strings(); }

    view::EntityPtr CreateAdorner(view::Viewport&, const view::EntityPtr&, double, bool, int) override
    {
        return nullptr;
    }
    int AdornerKind(const view::EntityPtr&) override { return 0; }
    void HandleAdornerPress(const view::MouseAction&) override {}
    std::shared_ptr<view::MouseHandler> CreateMouseHandler(view::VenueView3D*) override { return nullptr; }
    void UpdateEntityProperties(const view::EntityPtr&) override {}
    bool IsSelectable(const view::EntityPtr&) override { return true; }
    bool IsKnownNode(const Node::Ptr& node) override { return quadOf(node) != nullptr; }
    // A null entity counts as hidden rather than being dereferenced.
    bool IsShown(const view::EntityPtr& entity) override { return entity && entity->isVisible(); }
    bool IsHitTestable(const view::EntityPtr&) override { return true; }
    bool CanModify(const Node::Ptr& node, int propertyId) override
    {
        auto quad = quadOf(node);
        // A locked surface refuses every edit except the lock itself, so it can still be unlocked;
        // anything that is not a quad refuses all edits.
        return quad && (!quad->isLocked() || propertyId == BoundProperty::Entity_Lock);
    }
    bool CanPaste(const Node::Ptr&) override { return true; }
    math::Vec3 EntityCenter(const view::EntityPtr&) override { return {}; }
    void MoveNode(const view::EntityPtr&, const math::Vec3&, bool, bool, int) override {}
    view::EntityPtr CreateEntity(const Node::Ptr& node) override
    {
        auto quad = quadOf(node);
        auto entity = std::make_shared<view::QuadEntity>(quad->name(), quad->p1(), quad->p2(), quad->p3(), quad->p4(),
                                                         quad->color(), quad->listenerHeight(), quad->rotationZ());
        // The entity takes the node's lock, visibility and transparency flags, so a pasted or
        // restored surface is drawn in the state its node holds.
        entity->setLocked(quad->isLocked());
        entity->setVisible(quad->isVisible());
        entity->setTransparent(quad->isTransparent());
        return entity;
    }
    void AddEntityListRow(const Node::Ptr& node) override
    {
        auto quad = quadOf(node);
        // With no list attached, or for a node that is not a quad, no row is added.
        if (entityList && quad)
            entityList->addEntity(quad->id(), QString::fromStdString(quad->name()), quad->isTransparent(),
                                  quad->isVisible(), quad->isLocked(), quad->color(), false);
    }
    Node::Ptr CreateDefaultNode() override { return nullptr; }
    // The plan view uses settings slot 0 and the side view slot 1; both belong to the Venue tab of
    // the project settings.
    int PlanViewSettingsIndex() override { return 0; }
    int SideViewSettingsIndex() override { return 1; }
    ProjectSettings::Tab SettingsTab() override { return ProjectSettings::Venue; }

    // The tab adapter's share of the list road: a value by name becomes one
    // undoable setter call; an unchanged name is not an edit.
    void onEntityValueChanged(Id id, const QString& propertyName, PropertyValueKind&, const QVariant& value) override
    {
        // Counted before the id lookup, so an event for an unknown id or an unhandled property
        // name still adds one.
        ++valueEvents;
        Node::Ptr node = links.NodeForId(id);
        if (!node)
            return;
        const int property = boundPropertyIdFromName(propertyName);
        switch (property) {
        case BoundProperty::Entity_Name: {
            const std::string name = value.toString().toStdString();
            // Renaming "Surface 1" to "Surface 1" reaches no setter, so nothing is recorded for
            // it.
            if (name != node->name())
                SetStringValue(node, property, name, true);
            break;
        }
        case BoundProperty::Entity_Color: SetColorValue(node, property, value.value<QColor>(), true); break;
        case BoundProperty::Entity_Transparency:
        // Transparency and lock share one boolean path; visibility takes SetVisibleValue instead.
        case BoundProperty::Entity_Lock: SetBoolValue(node, property, value.toBool(), true); break;
        case BoundProperty::Entity_Visibility: SetVisibleValue(node, property, value.toBool(), true); break;
        case BoundProperty::Quad_ListenerHeight: SetDoubleValue(node, property, value.toDouble(), true); break;
        // Any other property name, including one that maps to no id, is ignored.
        default: break;
        }
    }
    void onEntityPropertyFocus(Id, const QString&, bool) override {}

    int valueEvents = 0;
    bool withoutTables = false;

private:
    // Every table ends with an entry of id 0 and null functions, which marks its end.
    static inline const PropertyField<int> kInts[] = {{0, QString(), nullptr, nullptr, nullptr}};

    // Each entry holds an id, an undo text whose %1 takes an item's name, an entity getter, an
    // entity setter and a node setter. The table is a function-local static, built once on first
    // use and shared by every adapter.
    static const PropertyField<bool>* bools()
    {
        static const PropertyField<bool> table[] = {
            {BoundProperty::Entity_Transparency, QStringLiteral("Modify %1 transparent"),
             [](const view::EntityPtr& e) { return e->isTransparent(); },
             [](const view::EntityPtr& e, const bool& v) { e->setTransparent(v); },
             [](const Node::Ptr& n, const bool& v) { quadOf(n)->setTransparent(v); }},
            {BoundProperty::Entity_Visibility, QStringLiteral("Modify %1 visible"),
             [](const view::EntityPtr& e) { return e->isVisible(); },
             [](const view::EntityPtr& e, const bool& v) { e->setVisible(v); },
             [](const Node::Ptr& n, const bool& v) { quadOf(n)->setVisible(v); }},
            {BoundProperty::Entity_Lock, QStringLiteral("Modify %1 lock"),
             [](const view::EntityPtr& e) { return e->isLocked(); },
             [](const view::EntityPtr& e, const bool& v) { e->setLocked(v); },
             [](const Node::Ptr& n, const bool& v) { quadOf(n)->setLocked(v); }},
            {0, QString(), nullptr, nullptr, nullptr}};
        return table;
    }
    static const PropertyField<double>* doubles()
    {
        // The accessors cast through quadOf without a check, so they assume the entity or node is
        // a quad, which IsKnownNode and CanModify require.
        static const PropertyField<double> table[] = {
            {BoundProperty::Quad_ListenerHeight, QStringLiteral("Modify %1 listener"),
             [](const view::EntityPtr& e) { return quadOf(e)->listenerHeight(); },
             [](const view::EntityPtr& e, const double& v) { quadOf(e)->setListenerHeight(v); },
             [](const Node::Ptr& n, const double& v) { quadOf(n)->setListenerHeight(v); }},
            {0, QString(), nullptr, nullptr, nullptr}};
        return table;
    }
    static const PropertyField<QColor>* colors()
    {
        static const PropertyField<QColor> table[] = {
            {BoundProperty::Entity_Color, QStringLiteral("Modify %1 color"),
             [](const view::EntityPtr& e) { return quadOf(e)->color(); },
             [](const view::EntityPtr& e, const QColor& v) { quadOf(e)->setColor(v); },
             [](const Node::Ptr& n, const QColor& v) { quadOf(n)->setColor(v); }},
            {0, QString(), nullptr, nullptr, nullptr}};
        return table;
    }
    static const PropertyField<std::string>* strings()
    {
        static const PropertyField<std::string> table[] = {
            {BoundProperty::Entity_Name, QStringLiteral("Modify %1 name"),
             [](const view::EntityPtr& e) { return e->name(); },
             [](const view::EntityPtr& e, const std::string& v) { e->setName(v); },
             [](const Node::Ptr& n, const std::string& v) { n->setName(v); }},
            {0, QString(), nullptr, nullptr, nullptr}};
        return table;
    }
};

} // namespace quanvel::test
