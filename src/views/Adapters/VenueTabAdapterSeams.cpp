// The panel side of the venue adapter as far as shapes need it: the values a
// surface shows in its list row and the panel, and the geometry fields of
// the panel. The surface's plain value edits (name, colour, flags, listener
// height) and their tables come with the property-edit file, which takes
// these bodies over.
#include "src/views/Adapters/VenueTabAdapter.h"

#include "src/data/Scene/QuadNode.h"
#include "src/math/FloatCompare.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

namespace quanvel {

namespace {

template <typename T>
const PropertyField<T>* emptyTable()
{
    static const PropertyField<T> table[] = {{0, QString(), nullptr, nullptr, nullptr}};
    return table;
}

constexpr int kP0X = 7;
constexpr int kBackHeight = 13;
constexpr int kRotation = 16;
constexpr int kP1X = 17;
constexpr int kP4Z = 28;

} // namespace

const PropertyField<int>* VenueTabAdapter::IntProperties(const Node::Ptr&, int)
{
    return emptyTable<int>();
}

const PropertyField<double>* VenueTabAdapter::DoubleProperties(const Node::Ptr&, int)
{
    return emptyTable<double>();
}

const PropertyField<bool>* VenueTabAdapter::BoolProperties(const Node::Ptr&, int)
{
    return emptyTable<bool>();
}

const PropertyField<QColor>* VenueTabAdapter::ColorProperties(const Node::Ptr&, int)
{
    return emptyTable<QColor>();
}

const PropertyField<std::string>* VenueTabAdapter::StringProperties(const Node::Ptr&, int)
{
    return emptyTable<std::string>();
}

void VenueTabAdapter::onEntityValueChanged(Id id, const QString& propertyName, PropertyValueKind&,
                                           const QVariant& value)
{
    const Node::Ptr node = links.NodeForId(id);
    auto quad = std::dynamic_pointer_cast<QuadNode>(node);
    if (!quad)
        return;
    const int property = boundPropertyIdFromName(propertyName);
    if ((property >= kP0X && property <= kBackHeight) || (property >= kP1X && property <= kP4Z))
        ModifyShape(node, property, value.toDouble(), true);
    else if (property == kRotation) // the new absolute angle
        RotateQuad(node, value.toDouble() - quad->rotationZ(), true, true);
}

void VenueTabAdapter::onEntityPropertyFocus(Id, const QString&, bool) {}

// Corners in world coordinates, the front-edge midpoint's world position, the
// edge lengths, the back height (local z of P3) and the depth (P2.x - P1.x).
void VenueTabAdapter::UpdateEntityProperties(const view::EntityPtr& entity)
{
    auto quad = std::dynamic_pointer_cast<view::QuadEntity>(entity);
    if (!quad)
        return;
    const Node::Ptr node = links.NodeForId(quad->uniqueId());
    if (!node)
        return;
    const math::Mat4& m = quad->transform();
    const math::Vec3 corners[4] = {quad->p1(), quad->p2(), quad->p3(), quad->p4()};
    for (int id = kP1X; id <= kP4Z; ++id) {
        const math::Vec3 world = math::TransformPoint(m, corners[(id - kP1X) / 3]);
        const int axis = (id - kP1X) % 3;
        UpdateEntityListDouble(node, id, axis == 0 ? world.x : axis == 1 ? world.y : world.z);
    }
    if (entityList)
        entityList->updatePropertyValue(node->id(), QStringLiteral("Entity_Name"),
                                        QString::fromUtf8(quad->name().c_str()));
    UpdateEntityListDouble(node, kRotation, quad->rotation());
    UpdateEntityListDouble(node, 14, quad->listenerHeight());
    if (entityList)
        entityList->updatePropertyValue(node->id(), QStringLiteral("Quad_ListenerHeightEnabled"),
                                        quad->isListenerHeightEnabled());
    const math::Vec3 p0 = math::TransformPoint(m, (corners[0] + corners[3]) * 0.5);
    UpdateEntityListDouble(node, 7, p0.x);
    UpdateEntityListDouble(node, 8, p0.y);
    UpdateEntityListDouble(node, 9, p0.z);
    auto length = [](const math::Vec3& v) {
        const double l = v.length();
        return math::IsNearlyZero(l) ? 0.0 : l;
    };
    UpdateEntityListDouble(node, 10, length(corners[0] - corners[3]));
    UpdateEntityListDouble(node, 11, length(corners[1] - corners[2]));
    UpdateEntityListDouble(node, kBackHeight, corners[2].z);
    UpdateEntityListDouble(node, 12, corners[1].x - corners[0].x);
}

} // namespace quanvel
