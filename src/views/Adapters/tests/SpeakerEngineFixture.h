#pragma once

// The loudspeaker tab's adapter wired as the tab and the main window wire it:
// its list with the real array panel, plan and side views (never shown: no
// OpenGL is needed), the SPL map adapter asking the adapter for each array's
// medial plane, and the application's real engine. The process must have made
// the application object (testing/ApplicationTestMain.cpp). Panel fields are edited as
// the panel reports them, for the list's active array.

#include "src/data/Project/ProjectDefinition.h"
#include "src/math/tests/Angles.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/tests/EngineMapsFixture.h"
#include "src/views/Adapters/tests/SpeakerTabFixture.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "testing/Loudspeakers.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace quanvel::test {

// The maps come first and go last: the tab's adapter hands its arrays to them.
struct SpeakerEngineFixture : EngineMapsFixture, SpeakerTabFixture<SpeakerTabAdapter>
{
    SpeakerEngineFixture()
    {
        list->setPropertiesGrid(&panel);
        adapter->InstallMedialPlanes(*spl);
        adapter->splAdapter = spl.get();
    }
    ~SpeakerEngineFixture()
    {
        adapter->splAdapter = nullptr;
        stopMaps();
        list->setPropertiesGrid(nullptr);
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
    // The i-th of a row of arrays of three modules and two beams whose
    // settings differ from the engine's defaults, hung at 10 m one beside the
    // other; null when the package has no array to add.
    std::shared_ptr<BeamSpeakerClusterNode> addRowArray(int i)
    {
        auto node = add();
        if (!node)
            return nullptr;
        adapter->SetModuleCount(node, 3, nullptr, false);
        node->setBeamCount(2);
        node->setAlgorithm(1, 2);
        node->setSteering(0, (5 + i) * kDegree);
        node->setSpreading(0, 8 * kDegree);
        node->setBeamGain(1, -2.5);
        node->setSmoothing(1, true);
        const math::Matrix4T& m = node->localTransform();
        const math::Vec3 top = math::Vec3{m(0, 3), m(1, 3), m(2, 3)} / m(3, 3);
        adapter->MoveArray(node, math::Vec3{4.0 * i, 2.0, 10.0} - top, false, true, ModelAdapter::Only);
        view::UpdateBeamSpeakerEntity(node, entityOf(node));
        return node;
    }
    // Attached to the list for the fixture's life.
    BeamSpeakerPropertiesControl panel;
};

// A value typed into the array panel for the given array.
inline void edit(SpeakerEngineFixture& f, const Node::Ptr& node, const char* name, const QVariant& value)
{
    PropertyValueKind kind = value.type() == QVariant::Bool     ? PropertyValueKind::Bool
                             : value.type() == QVariant::String ? PropertyValueKind::Text
                                                                : PropertyValueKind::Double;
    f.adapter->onEntityValueChanged(node->id(), QLatin1String(name), kind, value);
}

} // namespace quanvel::test
