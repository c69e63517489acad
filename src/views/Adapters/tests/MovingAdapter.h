#pragma once

// A test adapter whose surfaces move as a tab adapter moves them: a preview
// moves only the entity, an applied move the node and the entity, an undoable
// one records "Move %1" whose redo and undo apply the move and its reverse.
// Views get the venue's mouse handler.

#include "src/data/Undo/UndoManager.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/tests/ViewsFixture.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/MouseAction.h"
#include "src/views/Render/VenueMouseHandler.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <algorithm>
#include <memory>
#include <vector>

namespace quanvel::test {

inline math::Mat4 translatedBy(const math::Mat4& m, const math::Vec3& d)
{
    math::Mat4 r = m;
    r(0, 3) += d.x;
    r(1, 3) += d.y;
    r(2, 3) += d.z;
    return r;
}

inline math::Vec3 translationOf(const math::Mat4& m)
{
    return {m(0, 3), m(1, 3), m(2, 3)};
}

class MovingAdapter : public AdornedAdapter
{
public:
    using AdornedAdapter::AdornedAdapter;

    std::shared_ptr<view::MouseHandler> CreateMouseHandler(view::VenueView3D*) override
    {
        return std::make_shared<view::VenueMouseHandler>();
    }
    bool CanDragHorizontally(const view::EntityPtr&, std::uint64_t) override { return horizontalDrag; }
    // The front-edge midpoint in the venue.
    math::Vec3 EntityCenter(const view::EntityPtr& entity) override
    {
        auto quad = quadOf(entity);
        if (!quad)
            return {};
        return math::TransformPoint(quad->transform(), (quad->p1() + quad->p4()) / 2.0);
    }
    void MoveNode(const view::EntityPtr& entity, const math::Vec3& delta, bool undoable, bool applyToNode,
                  int position) override
    {
        Node::Ptr node = Links().NodeForEntity(entity);
        auto quad = quadOf(node);
        if (!quad)
            return;
        const QString text = QStringLiteral("Move %1").arg(QString::fromStdString(node->name()));
        const int reversed = position == 0 ? 1 : position == 1 ? 0 : position;
        if (MakeValueCommand(
                node, BoundProperty::None, undoable, text, [=] { MoveNode(entity, delta, false, true, position); },
                [=] { MoveNode(entity, -delta, false, true, reversed); }))
            return;
        entity->setTransform(translatedBy(entity->transform(), delta));
        if (!applyToNode) {
            ++previewMoves;
            return;
        }
        quad->setTransform(translatedBy(quad->localTransform(), delta));
        if (position == 1 || position == 3)
            emit entitiesChanged();
    }

    bool horizontalDrag = true;
    int previewMoves = 0;
};

// Plan and side views of a tab (unshown unless a test shows them) with the
// moving adapter; both views at one zoom level, centred on the origin.
struct MouseFixture
{
    explicit MouseFixture(double zoomLevel = 50)
        : list(new EntitySelectionControl(0, QStringLiteral("VenueTab"), &tab))
        , plan(new view::VenueView3D())
        , side(new view::VenueView3D())
    {
        freshProject();
        UndoManager::Instance().Stack()->clear();
        prepareView(*plan, 800, 500, true);
        prepareView(*side, 800, 300, false);
        adapter = std::make_unique<MovingAdapter>(list, &tab);
        adapter->SetPlanView(plan.get());
        adapter->SetSideView(side.get());
        adapter->setPlanViewZoomLevel(zoomLevel, false);
        plan->grid()->UpdateLabels(plan->viewport());
        side->grid()->UpdateLabels(side->viewport());
    }
    ~MouseFixture()
    {
        adapter.reset();
        UndoManager::Instance().Stack()->clear();
        freshProject();
    }

    // A surface 10 m deep and 10 m wide whose front edge midpoint is at (x, y, 0).
    view::EntityPtr surface(const std::string& name, double x, double y)
    {
        return adapter->EntityOf(adapter->AddShownSurface(name, x, y));
    }
    Node::Ptr nodeOf(const view::EntityPtr& entity) const { return adapter->Links().NodeForEntity(entity); }
    math::Vec3 nodePosition(const view::EntityPtr& entity) const
    {
        return translationOf(quadOf(nodeOf(entity))->localTransform());
    }
    math::Vec3 entityPosition(const view::EntityPtr& entity) const { return translationOf(entity->transform()); }
    std::vector<Id> selected() const { return adapter->Selection().Selected(); }

    QWidget tab;
    EntitySelectionControl* list;
    std::unique_ptr<view::VenueView3D> plan;
    std::unique_ptr<view::VenueView3D> side;
    std::unique_ptr<MovingAdapter> adapter;
};

inline std::vector<Id> idsOf(std::vector<view::EntityPtr> entities)
{
    std::vector<Id> ids;
    for (const view::EntityPtr& e : entities)
        ids.push_back(e->uniqueId());
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace quanvel::test
