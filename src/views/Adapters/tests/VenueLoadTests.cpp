// A project saved and opened again shows the same surfaces in the venue tab:
// the same nodes, entities and list rows; its arrays appear read-only.
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/tests/LogCapture.h"
#include "src/data/tests/Loudspeakers.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/tests/VenueFixture.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"

#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// What the tab shows of one surface, by value: the same after a reload
// although every object is new.
struct Shown
{
    PropertyMap properties;
    std::string entityName;
    math::Vec3 corners[4];
    math::Mat4 transform;
    QColor color;
    bool transparent, visible, locked, heightEnabled;
    double height, rotation;
    bool inPlan, inSide;
    QString rowName;
    bool rowTransparent, rowVisible, rowLocked;
    QColor rowColor;

    bool operator==(const Shown& o) const
    {
        // Files keep six significant digits: a turned surface's transform
        // comes back as near as that, everything else exactly.
        bool same = properties == o.properties && entityName == o.entityName && color == o.color && transparent == o.transparent && visible == o.visible &&
                    locked == o.locked && heightEnabled == o.heightEnabled && height == o.height &&
                    std::abs(rotation - o.rotation) < 1e-6 && inPlan == o.inPlan && inSide == o.inSide && rowName == o.rowName &&
                    rowTransparent == o.rowTransparent && rowVisible == o.rowVisible && rowLocked == o.rowLocked &&
                    rowColor == o.rowColor;
        for (int i = 0; i < 16; ++i)
            same = same && std::abs(transform[i] - o.transform[i]) < 1e-6;
        for (int i = 0; i < 4; ++i)
            same = same && corners[i].x == o.corners[i].x && corners[i].y == o.corners[i].y &&
                   corners[i].z == o.corners[i].z;
        return same;
    }
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    for (const auto& entry : s.properties)
        out << entry.first << "=" << entry.second << " ";
    return out << "| '" << s.entityName << "' plan " << s.inPlan << " side " << s.inSide << " row '"
               << s.rowName.toStdString() << "'";
}

// Every surface the tab shows, by name.
std::map<std::string, Shown> shownSurfaces(VenueFixture& f)
{
    std::map<std::string, Shown> shown;
    for (const Node::Ptr& node : f.adapter->Links().All().nodes) {
        auto quad = std::dynamic_pointer_cast<QuadNode>(node);
        if (!quad)
            continue;
        Shown s{};
        quad->getProperties(s.properties);
        auto e = std::dynamic_pointer_cast<view::QuadEntity>(f.adapter->Links().EntityForId(quad->id()));
        EXPECT_TRUE(e) << quad->name();
        if (!e)
            continue;
        s.entityName = e->name();
        s.corners[0] = e->p1();
        s.corners[1] = e->p2();
        s.corners[2] = e->p3();
        s.corners[3] = e->p4();
        s.transform = e->transform();
        s.color = e->color();
        s.transparent = e->isTransparent();
        s.visible = e->isVisible();
        s.locked = e->isLocked();
        s.heightEnabled = e->isListenerHeightEnabled();
        s.height = e->listenerHeight();
        s.rotation = e->rotation();
        s.inPlan = f.plan->containsEntity(e);
        s.inSide = f.side->containsEntity(e);
        if (EntitySelectionData* row = f.list->rowData(quad->id())) {
            s.rowName = row->nameItem()->text();
            s.rowTransparent = row->transparency()->value().toBool();
            s.rowVisible = row->visibility()->value().toBool();
            s.rowLocked = row->lock()->value().toBool();
            s.rowColor = row->colorPicker()->value().value<QColor>();
        }
        shown[quad->name()] = s;
    }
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

    const std::map<std::string, Shown> saved = shownSurfaces(f);
    ASSERT_EQ(saved.size(), 2u);
    ASSERT_TRUE(saved.count("Balcony"));
    EXPECT_TRUE(saved.at("Balcony").locked);
    ASSERT_TRUE(ProjectDefinition::instance().saveAs(path));

    LogCapture log(3);
    ASSERT_TRUE(openProject(f, path));

    const std::map<std::string, Shown> loaded = shownSurfaces(f);
    ASSERT_EQ(loaded.size(), 2u);
    for (const auto& [name, shown] : saved) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(loaded.count(name));
        EXPECT_EQ(loaded.at(name), shown);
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
}
