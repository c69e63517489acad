// A project saved and opened again shows the same surfaces in the venue tab:
// the same nodes, entities and list rows; its arrays appear read-only.
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/tests/VenueFixture.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "testing/LogCapture.h"
#include "testing/Loudspeakers.h"

#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// Every surface the tab shows, by name.
std::map<std::string, SurfaceState> shownSurfaces(VenueFixture& f)
{
    std::map<std::string, SurfaceState> shown;
    for (const Node::Ptr& node : f.adapter->Links().All().nodes)
        if (std::dynamic_pointer_cast<QuadNode>(node))
            shown[node->name()] = f.stateOf(node);
    return shown;
}

std::vector<std::shared_ptr<view::BeamSpeakerEntity>> arraysIn(view::VenueView3D* v)
{
    std::vector<std::shared_ptr<view::BeamSpeakerEntity>> arrays;
    for (const view::EntityPtr& e : v->entities())
        if (auto a = std::dynamic_pointer_cast<view::BeamSpeakerEntity>(e))
            arrays.push_back(a);
    return arrays;
}

// What the main window does to open a project: a cleared project and undo
// stack, the file read, then the venue tab loaded.
bool openProject(VenueFixture& f, const QString& path)
{
    freshProject();
    if (!ProjectDefinition::instance().load(path))
        return false;
    f.adapter->LoadVenue();
    return true;
}

} // namespace

TEST(VenueLoad, ASavedProjectOpensWithTheSameSurfacesRowsAndReadOnlyArrays)
{
    REQUIRE_STANDARD_PACKAGE();
    VenueFixture f;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Hall.at"));

    // Two surfaces made and edited in the tab, one of them turned, moved,
    // recoloured, hidden and locked; an array of two modules beside them.
    f.adapter->AddNewItem(true);
    f.adapter->AddNewItem(true);
    const Node::Ptr first = f.root()->children()[0];
    const Node::Ptr second = f.root()->children()[1];
    f.select(second);
    f.panelEdit("Quad_Rotation", 0.5);
    f.panelEdit("Quad_ListenerHeight", 1.7);
    f.rowEdit(second, "Entity_Color", QVariant::fromValue(QColor(12, 34, 56)));
    f.rowEdit(second, "Entity_Name", QStringLiteral("Balcony"));
    f.rowEdit(second, "Entity_Visibility", false);
    f.rowEdit(second, "Entity_Lock", true);
    f.adapter->MoveNode(f.adapter->Links().EntityForId(first->id()), {5, -3, 0}, true, true, ModelAdapter::Only);
    auto array = makeArray(2);
    array->setName("Array 1");
    array->setTransform(math::MakeTranslation(2, 3, 4));
    f.root()->addChild(array);

    const std::map<std::string, SurfaceState> saved = shownSurfaces(f);
    ASSERT_EQ(saved.size(), 2u);
    ASSERT_TRUE(saved.count("Balcony"));
    EXPECT_TRUE(saved.at("Balcony").locked);
    ASSERT_TRUE(ProjectDefinition::instance().saveAs(path));

    LogCapture log(LogLevel::Warning);
    ASSERT_TRUE(openProject(f, path));

    const std::map<std::string, SurfaceState> loaded = shownSurfaces(f);
    ASSERT_EQ(loaded.size(), 2u);
    for (const auto& [name, shown] : saved) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(loaded.count(name));
        // Files keep six significant digits: a turned surface's transform
        // comes back as near as that, everything else exactly.
        EXPECT_TRUE(loaded.at(name).matches(shown, 1e-6)) << loaded.at(name) << "\n" << shown;
    }
    EXPECT_EQ(f.list->rows().size(), 2u);
    // Two surfaces and the array; its modules get no entity.
    EXPECT_EQ(f.adapter->Links().All().nodes.size(), 3u);
    EXPECT_EQ(f.adapter->SelectedCount(), 0);
    EXPECT_EQ(UndoManager::Instance().Stack()->count(), 0);

    // The array: drawn in both views, without a row, never selected, not hit.
    ASSERT_EQ(arraysIn(f.plan).size(), 1u);
    ASSERT_EQ(arraysIn(f.side).size(), 1u);
    const view::EntityPtr arrayEntity = arraysIn(f.plan).front();
    EXPECT_EQ(arrayEntity->name(), "Array 1");
    EXPECT_EQ(arrayEntity->transform().elements(), math::MakeTranslation(2, 3, 4).elements());
    Node::Ptr loadedArray;
    for (const Node::Ptr& n : f.root()->children())
        if (n->typeName() == "BeamSpeakerClusterNode")
            loadedArray = n;
    ASSERT_TRUE(loadedArray);
    EXPECT_EQ(f.list->rowData(loadedArray->id()), nullptr);
    EXPECT_FALSE(f.adapter->IsSelectable(arrayEntity));
    EXPECT_FALSE(f.adapter->IsHitTestable(arrayEntity));
    f.adapter->SelectAll();
    // Only the visible, unlocked surface is selected.
    ASSERT_EQ(f.adapter->SelectedCount(), 1);
    EXPECT_EQ(f.adapter->Links().EntityForId(f.adapter->Selection().Selected().front())->name(), "Surface 1");

    EXPECT_TRUE(log.texts().empty()) << log.texts().front();

    // A second opening of the same file shows the same once more, not twice.
    ASSERT_TRUE(openProject(f, path));
    EXPECT_EQ(shownSurfaces(f).size(), 2u);
    EXPECT_EQ(f.list->rows().size(), 2u);
    EXPECT_EQ(arraysIn(f.plan).size(), 1u);
    // Held back while the nodes came in, the views draw again.
    EXPECT_TRUE(f.plan->updatesEnabled());
    EXPECT_TRUE(f.side->updatesEnabled());
}
