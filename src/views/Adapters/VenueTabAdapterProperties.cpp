// Every value of a surface that is typed or toggled in the entity list or the
// surface panel: plain values take the generic property road with the tables
// here, geometry goes to the shape and rotation roads. The other way, every
// value of a surface goes back to its list row and the panel.
#include "src/views/Adapters/VenueTabAdapter.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/QuadNode.h"
#include "src/math/FloatCompare.h"
#include "src/math/Matrix4T.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QColor>

#include <functional>
#include <string>

namespace quanvel {

namespace {

// These are the same casts as in the item-kind file; each gives null for a non-surface.
std::shared_ptr<QuadNode> asQuad(const Node::Ptr& node)
{
    return std::dynamic_pointer_cast<QuadNode>(node);
}

std::shared_ptr<view::QuadEntity> asQuad(const view::EntityPtr& entity)
{
    return std::dynamic_pointer_cast<view::QuadEntity>(entity);
}

// One record whose callables act on a surface entity and node, and ignore
// any other object (a getter then gives the type's empty value).
template <typename T, typename E, typename N>
PropertyField<T> MakePropertyField(int id, const char* text, T (*get)(const E&), void (*setEntity)(E&, const T&),
                                   void (*setNode)(N&, const T&))
{
    // E may be the base entity type, so a field such as lock or visibility reads and writes any
    // entity, while N limits which nodes the node setter touches.
    PropertyField<T> field;
    field.id = id;
    field.text = QString::fromUtf8(text);
    field.getter = [get](const view::EntityPtr& entity) {
        const auto* e = dynamic_cast<const E*>(entity.get());
        // An entity of another type reads as T{}: false, 0.0, an invalid colour or an empty
        // string.
        return e ? get(*e) : T{};
    };
    field.entitySetter = [setEntity](const view::EntityPtr& entity, const T& value) {
        if (auto* e = dynamic_cast<E*>(entity.get()))
            setEntity(*e, value);
    };
    field.nodeSetter = [setNode](const Node::Ptr& node, const T& value) {
        if (auto* n = dynamic_cast<N*>(node.get()))
            setNode(*n, value);
    };
    return field;
}

template <typename T>
PropertyField<T> EndOfTable()
{
    // A record with id 0, empty text and no callables ends each table.
    return PropertyField<T>{0, QString(), nullptr, nullptr, nullptr};
}

// A corner's world coordinate: 17 to 28 are P1 x, y, z to P4 x, y, z.
double CornerWorldCoordinate(const view::QuadEntity& entity, int id)
{
    // Ids outside the twelve corner coordinates read as 0.
    if (id < BoundProperty::Quad_P1X || id > BoundProperty::Quad_P4Z)
        return 0;
    // Three ids per corner. For example, the offset 7 from Quad_P1X gives corner 7 / 3 = 2 (P3)
    // and component 7 % 3 = 1 (y).
    const int corner = (id - BoundProperty::Quad_P1X) / 3;
    const math::Vec3 p[] = {entity.p1(), entity.p2(), entity.p3(), entity.p4()};
    // The corner is stored in local coordinates and is shown in world coordinates.
    const math::Vec3 world = math::TransformPoint(entity.transform(), p[corner]);
    switch ((id - BoundProperty::Quad_P1X) % 3) {
    case 0: return world.x;
    case 1: return world.y;
    default: return world.z;
    }
}

// Zero within the tolerance, as every length shown to the user.
double LengthOf(const math::Vec3& v)
{
    const double squared = v.squaredLength();
    // The test is made on the squared length, and a near-zero result becomes exactly 0 rather than
    // a tiny root.
    return math::IsNearlyZero(squared) ? 0.0 : v.length();
}

// The colour a value of kind 1 holds: a QColor, or what converts to one.
QColor ColorOf(const QVariant& value)
{
    // A value that cannot convert gives an invalid QColor.
    if (value.canConvert<QColor>())
        return value.value<QColor>();
    return QColor();
}

} // namespace

// ---- Tables -----------------------------------------------------------------

const PropertyField<int>* VenueTabAdapter::IntProperties(const Node::Ptr&, int)
{
    // Only the terminator is here, so a surface has no integer fields on the generic road.
    static const PropertyField<int> table[] = {EndOfTable<int>()};
    return table;
}

const PropertyField<bool>* VenueTabAdapter::BoolProperties(const Node::Ptr&, int)
{
    using E = view::QuadEntity;
    using Base = view::Entity;
    // Each table is built once, on the first call; the node and id arguments are ignored, so every
    // caller gets the same table. Lock, visibility and transparency read through the base entity
    // but change only surface nodes.
    static const PropertyField<bool> table[] = {
        MakePropertyField<bool, E, QuadNode>(
            BoundProperty::Quad_ListenerHeightEnabled, "Modify %1 listener height enabled",
            [](const E& e) { return e.isListenerHeightEnabled(); },
            [](E& e, const bool& v) { e.setListenerHeightEnabled(v); },
            [](QuadNode& n, const bool& v) { n.setListenerHeightEnabled(v); }),
        MakePropertyField<bool, Base, QuadNode>(
            BoundProperty::Entity_Lock, "Modify %1 lock", [](const Base& e) { return e.isLocked(); },
            [](Base& e, const bool& v) { e.setLocked(v); }, [](QuadNode& n, const bool& v) { n.setLocked(v); }),
        MakePropertyField<bool, Base, QuadNode>(
            BoundProperty::Entity_Visibility, "Modify %1 visible", [](const Base& e) { return e.isVisible(); },
            [](Base& e, const bool& v) { e.setVisible(v); }, [](QuadNode& n, const bool& v) { n.setVisible(v); }),
        MakePropertyField<bool, Base, QuadNode>(
            BoundProperty::Entity_Transparency, "Modify %1 transparent",
            [](const Base& e) { return e.isTransparent(); }, [](Base& e, const bool& v) { e.setTransparent(v); },
            [](QuadNode& n, const bool& v) { n.setTransparent(v); }),
        EndOfTable<bool>()};
    return table;
}

const PropertyField<double>* VenueTabAdapter::DoubleProperties(const Node::Ptr&, int)
{
    using E = view::QuadEntity;
    // Listener height is the only plain double; geometry values never reach this table and take
    // the shape road instead.
    static const PropertyField<double> table[] = {
        MakePropertyField<double, E, QuadNode>(
            BoundProperty::Quad_ListenerHeight, "Modify %1 listener", [](const E& e) { return e.listenerHeight(); },
            [](E& e, const double& v) { e.setListenerHeight(v); },
            [](QuadNode& n, const double& v) { n.setListenerHeight(v); }),
        EndOfTable<double>()};
    return table;
}

const PropertyField<QColor>* VenueTabAdapter::ColorProperties(const Node::Ptr&, int)
{
    using E = view::QuadEntity;
    static const PropertyField<QColor> table[] = {
        MakePropertyField<QColor, E, QuadNode>(
            BoundProperty::Entity_Color, "Modify %1 color", [](const E& e) { return e.color(); },
            [](E& e, const QColor& v) { e.setColor(v); }, [](QuadNode& n, const QColor& v) { n.setColor(v); }),
        EndOfTable<QColor>()};
    return table;
}

const PropertyField<std::string>* VenueTabAdapter::StringProperties(const Node::Ptr&, int)
{
    using Base = view::Entity;
    // The name uses the base node setter, so renaming works on any node kind.
    static const PropertyField<std::string> table[] = {
        MakePropertyField<std::string, Base, Node>(
            BoundProperty::Entity_Name, "Modify %1 name", [](const Base& e) { return e.name(); },
            [](Base& e, const std::string& v) { e.setName(v); }, [](Node& n, const std::string& v) { n.setName(v); }),
        EndOfTable<std::string>()};
    return table;
}

// ---- Edits from the list and the panel --------------------------------------

void VenueTabAdapter::onEntityValueChanged(Id id, const QString& propertyName, PropertyValueKind& kind,
                                           const QVariant& value)
{
    // Ids whose node is not a surface are ignored.
    const std::shared_ptr<QuadNode> node = asQuad(links.NodeForId(id));
    if (!node)
        return;
    const int property = boundPropertyIdFromName(propertyName);
    // A refused value leaves the surface as it was: its row and the panel
    // show the surface's own values again instead of what was typed.
    if (!CanModify(node, property)) {
        // The entity's own values are pushed back to its row and the panel.
        if (const view::EntityPtr entity = links.EntityForId(node->id()))
            UpdateEntityProperties(entity);
        return;
    }

    // Only the variable matching the value's kind is filled; the others keep these defaults.
    bool boolValue = false;
    QColor colorValue = Qt::yellow;
    double doubleValue = 0.0;
    QString textValue;
    switch (kind) {
    case PropertyValueKind::Bool: boolValue = value.toBool(); break;
    case PropertyValueKind::Color: colorValue = ColorOf(value); break;
    case PropertyValueKind::Double: doubleValue = value.toDouble(); break;
    // Integers are widened to double, so an integer value can also reach the shape and rotation
    // roads.
    case PropertyValueKind::Int: doubleValue = value.toInt(); break;
    case PropertyValueKind::Text: textValue = value.toString(); break;
    }

    // The placement, width, depth, height and corner-coordinate ids all become one undoable shape
    // move.
    if ((property >= BoundProperty::Quad_P0X && property <= BoundProperty::Quad_BackHeight) ||
        (property >= BoundProperty::Quad_P1X && property <= BoundProperty::Quad_P4Z)) {
        ModifyShape(node, property, doubleValue, true);
        return;
    }
    switch (property) {
    case BoundProperty::Entity_Name: {
        const std::string name = textValue.toStdString();
        // The list reports every change of a name cell, also the model's own.
        if (name != node->name())
            SetStringValue(node, BoundProperty::Entity_Name, name, true);
        break;
    }
    // The panel gives an absolute angle, and the difference from the node's current rotation is
    // passed as the turn. For example, from 0.5 with 1.2 typed, the surface turns by 0.7.
    case BoundProperty::Quad_Rotation: RotateQuad(node, doubleValue - node->rotationZ(), true, true); break;
    // The map follows the height, also when the edit is undone or redone.
    case BoundProperty::Quad_ListenerHeight:
        SetMapDoubleValue(node, BoundProperty::Quad_ListenerHeight, doubleValue, true);
        break;
    case BoundProperty::Entity_Color: SetColorValue(node, BoundProperty::Entity_Color, colorValue, true); break;
    // These three flags share the generic bool road.
    case BoundProperty::Entity_Transparency:
    case BoundProperty::Entity_Lock:
    case BoundProperty::Quad_ListenerHeightEnabled: SetBoolValue(node, property, boolValue, true); break;
    case BoundProperty::Entity_Visibility:
        // Visibility goes through its own setter rather than the generic bool road.
        SetVisibleValue(node, BoundProperty::Entity_Visibility, boolValue, true);
        break;
    default:
        // An unhandled id is logged and the surface is left unchanged.
        TidewellLogger::instance().log(LogLevel::Error,
                                       QStringLiteral("Unknown property %1 in quad adapter").arg(property));
        break;
    }
}

void VenueTabAdapter::onEntityPropertyFocus(Id id, const QString& propertyName, bool hasFocus)
{
    const std::shared_ptr<QuadNode> node = asQuad(links.NodeForId(id));
    if (!node)
        return;
    // The entity is looked up through the node's id; a non-surface entity stops here.
    const view::EntityPtr entity = asQuad(links.EntityForId(node->id()));
    if (!entity)
        return;
    // With focus, the focused property's id becomes the adorner mode; losing focus resets it to
    // None.
    const int mode = hasFocus ? boundPropertyIdFromName(propertyName) : BoundProperty::None;
    // A copy: the set is not to change under the loop, whatever setMode does.
    const auto adorners = links.All().adorners;
    for (const view::EntityPtr& adorner : adorners) {
        auto handles = std::dynamic_pointer_cast<view::QuadAdornerEntity>(adorner);
        if (handles && handles->adornedEntity() == entity)
            handles->setMode(mode);
    }
}

// ---- Values back to the list row and the panel ------------------------------

void VenueTabAdapter::UpdateEntityProperties(const view::EntityPtr& entity)
{
    const std::shared_ptr<view::QuadEntity> quad = asQuad(entity);
    if (!quad)
        return;
    // The node is found by the entity's unique id; an entity without a node updates nothing.
    const Node::Ptr node = links.NodeForId(quad->uniqueId());
    if (!node)
        return;

    // All twelve corner coordinates are sent in world coordinates, matching what the user types.
    for (int id = BoundProperty::Quad_P1X; id <= BoundProperty::Quad_P4Z; ++id)
        UpdateEntityListDouble(node, id, CornerWorldCoordinate(*quad, id));
    if (entityList)
        entityList->updatePropertyValue(node->id(), QStringLiteral("Entity_Name"),
                                        QString::fromUtf8(quad->name().c_str()));
    UpdateEntityListDouble(node, BoundProperty::Quad_Rotation, quad->rotation());
    UpdateEntityListDouble(node, BoundProperty::Quad_ListenerHeight, quad->listenerHeight());
    if (entityList)
        entityList->updatePropertyValue(node->id(), QStringLiteral("Quad_ListenerHeightEnabled"),
                                        quad->isListenerHeightEnabled());
    // The placement shown is the front-edge midpoint in world coordinates, the same point
    // EntityCenter gives.
    const math::Vec3 p0 = math::TransformPoint(quad->transform(), (quad->p1() + quad->p4()) * 0.5);
    UpdateEntityListDouble(node, BoundProperty::Quad_P0X, p0.x);
    UpdateEntityListDouble(node, BoundProperty::Quad_P0Y, p0.y);
    UpdateEntityListDouble(node, BoundProperty::Quad_P0Z, p0.z);
    // The front width is the P1–P4 length and the back width the P2–P3 length, both measured
    // locally.
    UpdateEntityListDouble(node, BoundProperty::Quad_FrontWidth, LengthOf(quad->p1() - quad->p4()));
    UpdateEntityListDouble(node, BoundProperty::Quad_BackWidth, LengthOf(quad->p2() - quad->p3()));
    // The back height is P3's local z, and the back depth is P2's local x less P1's; for the
    // default 15 m surface the depth reads 15.
    UpdateEntityListDouble(node, BoundProperty::Quad_BackHeight, quad->p3().z);
    UpdateEntityListDouble(node, BoundProperty::Quad_BackDepth, quad->p2().x - quad->p1().x);
}

} // namespace quanvel
