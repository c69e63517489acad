#pragma once

// The venue tab's adapter with its list, a panel of the surface fields, plan
// and side views (never shown: no OpenGL is needed) and the SPL map adapter
// working with the application's real engine. The process must have made the
// application object (testing/ApplicationTestMain.cpp).

#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/tests/EngineMapsFixture.h"
#include "src/views/Adapters/tests/ViewsFixture.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/GridControl/UnitType.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/MouseAction.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "testing/FreshProject.h"
#include "testing/LogCapture.h"

#include <QStringList>
#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace quanvel::test {

// Every field the venue adapter pushes for a surface, as plain number fields.
class SurfaceFieldsPanel : public BoundPropertiesGrid
{
public:
    SurfaceFieldsPanel() : BoundPropertiesGrid(QStringLiteral("SurfaceFieldsPanel"))
    {
        createProperties();
        layoutProperties();
    }

    static QStringList names()
    {
        QStringList all = {QStringLiteral("Entity_Name"),    QStringLiteral("Quad_Rotation"),
                           QStringLiteral("Quad_ListenerHeight"), QStringLiteral("Quad_ListenerHeightEnabled"),
                           QStringLiteral("Quad_P0X"),       QStringLiteral("Quad_P0Y"),
                           QStringLiteral("Quad_P0Z"),       QStringLiteral("Quad_FrontWidth"),
                           QStringLiteral("Quad_BackWidth"), QStringLiteral("Quad_BackDepth"),
                           QStringLiteral("Quad_BackHeight")};
        for (int corner = 1; corner <= 4; ++corner)
            for (const char* axis : {"X", "Y", "Z"})
                all << QStringLiteral("Quad_P%1%2").arg(corner).arg(QLatin1String(axis));
        return all;
    }

    void createProperties() override
    {
        for (const QString& name : names()) {
            if (name == QStringLiteral("Entity_Name"))
                bindProperty(BindableProperty::createLineEdit(name, UnitType::Text, 50, 0, 1, 0));
            else if (name == QStringLiteral("Quad_ListenerHeightEnabled"))
                bindProperty(BindableProperty::createToggleSwitch(name, QStringLiteral("OFF"), QStringLiteral("ON")));
            else
                bindProperty(BindableProperty::createLineEdit(name, UnitType::Unitless, 30, -1e6, 1e6, 6));
        }
    }
    void layoutProperties() override
    {
        int row = 0;
        for (const QString& name : names())
            addWidget(property(name)->widget(), row++, 0);
    }

    double number(const char* name) const { return property(QLatin1String(name))->value().toDouble(); }
    // Types a value as the user does: the field reports it to the list.
    void type(const char* name, double value) { property(QLatin1String(name))->setBoundValue(value, true); }
};

// The adapter with a way to show a node as a non-undoable add does.
class VenueAdapterUnderTest : public VenueTabAdapter
{
public:
    using VenueTabAdapter::VenueTabAdapter;

    void Show(const Node::Ptr& node)
    {
        const Node::Ptr& root = ProjectDefinition::instance().venue().root();
        if (!node->parent())
            root->addChild(node);
        AddEntityListRow(node);
        view::EntityPtr entity = CreateEntity(node);
        for (view::VenueView3D* v : views) {
            v->addEntity(entity);
            links.LinkEntityNodeView(entity, node, v);
        }
        selection.Add(entity->uniqueId());
        if (splAdapter)
            splAdapter->NodeChanged(2, node);
    }
    bool& Loading() { return loading; }
    std::shared_ptr<view::QuadEntity> SurfaceEntity(const Node::Ptr& node) const
    {
        return std::dynamic_pointer_cast<view::QuadEntity>(Links().EntityForNode(node));
    }
};

// An edit of a surface that must be refused: no step, the node and the drawn
// transform as they were, and exactly one logged line naming the surface.
inline void expectRefusedOnce(LogCapture& log, const QuadNode& node, const PropertyMap& stored,
                              const view::QuadEntity& entity, const math::Mat4& drawn)
{
    EXPECT_EQ(UndoManager::Instance().Stack()->count(), 0);
    PropertyMap now;
    node.getProperties(now);
    EXPECT_EQ(now, stored);
    EXPECT_EQ(entity.transform().elements(), drawn.elements());
    const std::string told = "Refused to edit surface \"" + node.name() + "\"";
    const auto texts = log.texts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [&](const std::string& t) { return t.find(told) != std::string::npos; }),
              1);
}

struct EngineVenueFixture : EngineMapsFixture
{
    EngineVenueFixture()
        : list(new EntitySelectionControl(0, QStringLiteral("VenueTab"), &tab))
        , plan(new view::VenueView3D(&tab))
        , side(new view::VenueView3D(&tab))
    {
        freshProject();
        list->setPropertiesGrid(&panel);
        prepareView(*plan, 800, 500, true);
        prepareView(*side, 800, 300, false);
        adapter = std::make_unique<VenueAdapterUnderTest>(list, &tab);
        adapter->SetPlanView(plan);
        adapter->SetSideView(side);
        adapter->splAdapter = spl.get();
    }
    ~EngineVenueFixture()
    {
        adapter->splAdapter = nullptr;
        stopMaps();
        adapter.reset();
        freshProject();
    }

    // A surface of the given local corners placed at position, turned by rotation.
    std::shared_ptr<QuadNode> surface(const std::string& name, const std::array<math::Vec3, 4>& p,
                                      const math::Vec3& position = {}, double rotation = 0.0)
    {
        auto node = QuadNode::create(name, p[0], p[1], p[2], p[3], QColor(200, 30, 40), 1.2, 0.0);
        math::Mat4 m;
        math::RotateZ(m, rotation);
        math::Translate(m, position.x, position.y, position.z);
        node->setTransform(m);
        node->setRotationZ(rotation);
        adapter->Show(node);
        return node;
    }
    // A handle (part) of an adorner in the view pressed at from, moved by
    // `by` in two steps and released, as the view's mouse handler reports it.
    void dragHandle(view::VenueView3D& v, const view::EntityPtr& adorner, int part, QPoint from, QPoint by)
    {
        auto action = [&](int code, QPoint at) {
            view::MouseAction a;
            a.code = code;
            a.viewId = v.uniqueId();
            a.position = at;
            a.entity = adorner;
            a.hit = std::make_shared<view::HitPoint>(adorner, nullptr, math::Ray(), 0.0, part);
            return a;
        };
        adapter->HandleMouseAction(action(view::MouseAction::AdornerPress, from));
        adapter->HandleMouseAction(action(view::MouseAction::AdornerMove, from + by / 2));
        adapter->HandleMouseAction(action(view::MouseAction::AdornerMove, from + by));
        adapter->HandleMouseAction(action(view::MouseAction::AdornerRelease, from + by));
    }
    // The panel edits the list's active entity.
    void activate(const Node::Ptr& node) { list->setSelectedEntities({node->id()}); }

    // The panel outlives the tab, whose list refers to it.
    SurfaceFieldsPanel panel;
    QWidget tab;
    EntitySelectionControl* list;
    view::VenueView3D* plan;
    view::VenueView3D* side;
    std::unique_ptr<VenueAdapterUnderTest> adapter;
};

} // namespace quanvel::test
