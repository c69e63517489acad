#pragma once

// The loudspeaker tab's adapter wired as the tab and the main window wire it:
// its list with the real array panel, plan and side views (never shown: no
// OpenGL is needed), the SPL map adapter asking the adapter for each array's
// medial plane, and the application's real engine. The process must have made
// the application object (SplPipelineTestMain.cpp). Panel fields are edited as
// the panel reports them, for the list's active array.

#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/tests/FreshProject.h"
#include "src/data/tests/Loudspeakers.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/tests/ViewsFixture.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/VelkorApp.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

namespace quanvel::test {

struct SpeakerEngineFixture
{
    SpeakerEngineFixture()
        : list(new EntitySelectionControl(EntitySelectionControl::Loudspeakers, QStringLiteral("SpeakerTab"), &tab))
        , plan(new view::VenueView3D(&tab))
        , side(new view::VenueView3D(&tab))
    {
        freshProject();
        prepareView(*plan, 800, 500, true);
        prepareView(*side, 800, 300, false);
        adapter = std::make_unique<SpeakerTabAdapter>(list, &tab);
        list->setPropertiesGrid(&panel);
        list->setEntityChangeListener(adapter.get());
        list->setEntitySelectionListener(adapter.get());
        adapter->SetPlanView(plan);
        adapter->SetSideView(side);
        spl = std::make_unique<SplAdapter>(&splPanel);
        spl->setQuadPointsFunction([this](const std::shared_ptr<LoudspeakerClusterNode>& speaker) {
            SplAdapter::QuadPoints q;
            adapter->GetMedialPlane(speaker, q.p1, q.p2, q.p3, q.p4);
            return q;
        });
        if (VelkorApp::instance() && VelkorApp::instance()->engineHandler()) {
            handler = VelkorApp::instance()->engineHandler();
            handler->Start(spl->engineMessenger());
        }
        adapter->splAdapter = spl.get();
    }
    ~SpeakerEngineFixture()
    {
        adapter->splAdapter = nullptr;
        if (handler)
            handler->Stop();
        spl.reset();
        if (auto engine = CurrentAcousticsEngine())
            engine->resume();
        list->setPropertiesGrid(nullptr);
        adapter.reset();
        freshProject();
    }

    // A new array through the tool bar's Add, not recorded.
    std::shared_ptr<BeamSpeakerClusterNode> add()
    {
        const auto before = adapter->Links().All().nodes;
        adapter->AddNewItem(false);
        for (const auto& node : adapter->Links().All().nodes)
            if (!before.count(node))
                return std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
        return nullptr;
    }
    std::shared_ptr<view::BeamSpeakerEntity> entityOf(const Node::Ptr& node) const
    {
        return std::dynamic_pointer_cast<view::BeamSpeakerEntity>(adapter->Links().EntityForNode(node));
    }
    // The array selected alone, as a click on its row does: the panel shows it.
    void select(const Node::Ptr& node)
    {
        adapter->SetSelection(true, {adapter->Links().EntityForNode(node)}, true, false);
    }
    // A value committed in a panel field, as typing it does: the field takes
    // it and reports it through the panel to the list, for the active array.
    bool panelEdit(const char* property, const QVariant& value)
    {
        BindableProperty* p = panel.property(QString::fromLatin1(property));
        return p && p->setBoundValue(value, true);
    }
    QVariant panelValue(const char* property) const
    {
        BindableProperty* p = panel.property(QString::fromLatin1(property));
        return p ? p->value() : QVariant();
    }
    SplAdapter::PairingPtr mapOf(const Node::Ptr& node) const
    {
        for (const auto& p : spl->pairings())
            if (p->node == node)
                return p;
        return {};
    }

    // The panels outlive the tab, whose list refers to them.
    BeamSpeakerPropertiesControl panel;
    SplPropertiesControl splPanel;
    QWidget tab;
    EntitySelectionControl* list;
    view::VenueView3D* plan;
    view::VenueView3D* side;
    std::unique_ptr<SplAdapter> spl;
    std::shared_ptr<field::AudioEngineHandler> handler;
    std::unique_ptr<SpeakerTabAdapter> adapter;
};

} // namespace quanvel::test
