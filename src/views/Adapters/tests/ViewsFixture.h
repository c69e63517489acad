#pragma once

// A tab with its list, a plan view looking down and a side view looking along
// +y (never shown: no OpenGL is needed), and a test adapter whose adorners are
// plain entities that remember their kind.

#include "src/math/Transforms.h"
#include "src/views/Adapters/tests/TestAdapter.h"
#include "src/views/GridControl/IBindablePropertyUpdater.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "testing/FreshProject.h"

#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quanvel::test {

class KindAdorner : public view::Entity
{
public:
    KindAdorner(view::EntityPtr adorned, int kind, bool sideView)
        : view::Entity("adorner"), adorned(std::move(adorned)), kind(kind), sideView(sideView)
    {
    }
    view::EntityPtr adorned;
    int kind;
    bool sideView;
};

// Every tool-bar value the adapter pushes, in order.
class RecordingUpdater : public IBindablePropertyUpdater
{
public:
    bool updateBoundPropertyValue(const QString& name, const QVariant& value) override
    {
        pushed.emplace_back(name, value);
        return true;
    }
    std::vector<std::pair<QString, QVariant>> pushed;
};

class AdornedAdapter : public TestAdapter
{
public:
    using TestAdapter::TestAdapter;

    view::EntityPtr CreateAdorner(view::Viewport&, const view::EntityPtr& entity, double, bool sideView,
                                  int kind) override
    {
        if (refuseAdorners)
            return nullptr;
        ++adornersMade;
        return std::make_shared<KindAdorner>(entity, kind, sideView);
    }
    int AdornerKind(const view::EntityPtr& adorner) override
    {
        auto a = std::dynamic_pointer_cast<KindAdorner>(adorner);
        return a ? a->kind : 0;
    }
    bool IsSelectable(const view::EntityPtr& entity) override
    {
        return entity && quadOf(entity) && entity->isVisible() && !entity->isLocked();
    }
    void UpdateEntityProperties(const view::EntityPtr& entity) override { refilled.push_back(entity); }
    bool AllowSelection(const std::vector<Id>& current, const std::vector<Id>& proposed, bool fromView) override
    {
        allowCalls.push_back({current, proposed});
        lastFromView = fromView;
        return !vetoSelection;
    }
    void HandleSelectionChanged(const std::vector<Id>& previous, const std::vector<Id>& proposed) override
    {
        changedCalls.push_back({previous, proposed});
    }

    // A surface placed at (x, y, 0), drawn in both views.
    std::shared_ptr<QuadNode> AddShownSurface(const std::string& name, double x = 0, double y = 0)
    {
        auto node = AddSurface(name);
        node->setTransform(math::MakeTranslation(x, y, 0));
        view::EntityPtr entity = Links().EntityForNode(node);
        entity->setTransform(math::MakeTranslation(x, y, 0));
        for (view::VenueView3D* v : Views()) {
            if (!v->containsEntity(entity))
                v->addEntity(entity);
        }
        return node;
    }
    view::EntityPtr EntityOf(const Node::Ptr& node) const { return Links().EntityForNode(node); }
    void LinkAdornerForTest(const view::EntityPtr& adorner, view::VenueView3D* v, const view::EntityPtr& entity,
                            const Node::Ptr& node)
    {
        links.LinkAdorner(adorner, v, entity, node);
    }

    std::vector<std::pair<std::vector<Id>, std::vector<Id>>> allowCalls;
    std::vector<std::pair<std::vector<Id>, std::vector<Id>>> changedCalls;
    std::vector<view::EntityPtr> refilled;
    bool lastFromView = false;
    bool vetoSelection = false;
    bool refuseAdorners = false;
    int adornersMade = 0;
};

// Gives an unshown view a window size and an axis-aligned camera, and lays its
// grid out so that it has margins and a visible area.
inline void prepareView(view::VenueView3D& v, int width, int height, bool plan)
{
    v.resize(width, height);
    v.viewport().SetWindowSize(width, height);
    if (plan)
        v.viewport().camera().LookAt({0, 0, 5000}, {0, 0, 0}, {0, 1, 0});
    else
        v.viewport().camera().LookAt({0, -5000, 0}, {0, 0, 0}, {0, 0, 1});
    v.viewport().UpdateProjection();
    v.grid()->UpdateLabels(v.viewport());
}

struct ViewsFixture
{
    explicit ViewsFixture(int planW = 800, int planH = 500, int sideW = 800, int sideH = 300)
        : list(new EntitySelectionControl(0, QStringLiteral("VenueTab"), &tab))
        , plan(new view::VenueView3D(&tab))
        , side(new view::VenueView3D(&tab))
    {
        freshProject();
        prepareView(*plan, planW, planH, true);
        prepareView(*side, sideW, sideH, false);
        adapter = std::make_unique<AdornedAdapter>(list, &tab);
        adapter->SetPlanView(plan);
        adapter->SetSideView(side);
        adapter->toolbarUpdater = &updater;
        // As a reset of the tab does: the views show the adapter's levels.
        adapter->setViewZoomLevel(adapter->PlanZoomLevel(), plan);
        adapter->setViewZoomLevel(adapter->SideZoomLevel(), side);
    }
    ~ViewsFixture()
    {
        adapter.reset();
        freshProject();
    }

    QWidget tab;
    EntitySelectionControl* list;
    view::VenueView3D* plan;
    view::VenueView3D* side;
    RecordingUpdater updater;
    std::unique_ptr<AdornedAdapter> adapter;
};

} // namespace quanvel::test
