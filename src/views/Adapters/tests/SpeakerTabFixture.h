#pragma once

// A loudspeaker tab in a test: its list, a plan view looking down and a side
// view looking along +y (never shown: no OpenGL is needed) and the tab's
// adapter of type A (a SpeakerTabAdapter), the list's listener; arrays made as
// the tool bar makes them.

#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/views/Adapters/tests/ViewsFixture.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "testing/FreshProject.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace quanvel::test {

template <typename A>
struct SpeakerTabFixture
{
    SpeakerTabFixture()
        : list(new EntitySelectionControl(EntitySelectionControl::Loudspeakers, QStringLiteral("SpeakerTab"), &tab))
        , plan(new view::VenueView3D(&tab))
        , side(new view::VenueView3D(&tab))
    {
        freshProject();
        prepareView(*plan, 800, 500, true);
        prepareView(*side, 800, 300, false);
        adapter = std::make_unique<A>(list, &tab);
        adapter->SetPlanView(plan);
        adapter->SetSideView(side);
        list->setEntityChangeListener(adapter.get());
        list->setEntitySelectionListener(adapter.get());
    }
    ~SpeakerTabFixture()
    {
        adapter.reset();
        freshProject();
    }

    // A new array through the tool bar's Add, not recorded; null when none was made.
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

    QWidget tab;
    EntitySelectionControl* list;
    view::VenueView3D* plan;
    view::VenueView3D* side;
    std::unique_ptr<A> adapter;
};

} // namespace quanvel::test
