// The GUI-test interface reading the SPL maps of the application's window.
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTabForm.h"
#include "testing/FreshProject.h"
#include "testing/QtPrint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quanvel;

namespace {

// Searches a local copy of the view's entity list and compares each entry with the given pointer
// using ==.
bool viewShows(const view::VenueView3D* view, const view::EntityPtr& entity)
{
    const auto shown = view->entities();
    return std::find(shown.begin(), shown.end(), entity) != shown.end();
}

// getSplMap is reached only by name through invokeMethod, so the check depends on the processor's
// object name and on the method returning a QString.
TEST(SquishCommandProcessorSplMap, ListsTheWindowsMapsWithoutPointsBeforeACalculation)
{
    test::freshProject();
    MainWindow window;
    QObject* processor = window.findChild<QObject*>(QStringLiteral("SquishCommandProcessor"));
    ASSERT_NE(processor, nullptr);
    ASSERT_NE(window.splAdapter(), nullptr);

    // A flat quad at z 0 spanning x 1 to 11 and y -2.5 to 2.5, added under the venue's root before
    // the adapter hears of it.
    auto floor = QuadNode::create("Floor", {1, -2.5, 0}, {11, -2.5, 0}, {11, 2.5, 0}, {1, 2.5, 0}, Qt::gray, 1.2, 0);
    ProjectDefinition::instance().venue().root()->addChild(floor);
    window.splAdapter()->NodeChanged(2, floor);

    QString text;
    // invokeMethod returns false when no such invokable method exists or the return type does not
    // match, and ASSERT stops the test there.
    ASSERT_TRUE(QMetaObject::invokeMethod(processor, "getSplMap", Q_RETURN_ARG(QString, text)));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    // Byte equality with the compact reserialisation means the text has no whitespace and its keys
    // follow the sorted order QJsonObject always writes.
    EXPECT_EQ(text.toUtf8(), document.toJson(QJsonDocument::Compact));
    const QJsonArray pairings = document.object().value("pairings").toArray();
    // One JSON entry per adapter pairing, no more and no fewer.
    ASSERT_EQ(pairings.size(), int(window.splAdapter()->pairings().size()));
    bool sawFloor = false;
    for (const QJsonValue& value : pairings) {
        const QJsonObject p = value.toObject();
        // Before any calculation no entry carries points, the new surface included.
        EXPECT_FALSE(p.contains("points"));
        if (p.value("name") != "Floor")
            continue;
        sawFloor = true;
        EXPECT_EQ(p.value("type").toString(), "Surface");
        EXPECT_EQ(p.value("destination").toString(), "plan");
        // The frequency is compared exactly with the project's getSplFreqCtr value.
        EXPECT_EQ(p.value("freq").toDouble(), ProjectDefinition::instance().settings().getSplFreqCtr());
    }
    // The loop must have met the new surface by its name.
    EXPECT_TRUE(sawFloor);

    // The window hands the surface's map to the loudspeakers tab's plan view
    // and takes it away again with the surface.
    const auto& views = window.speakerTab()->form();
    view::EntityPtr floorMap;
    // If several pairings held the floor node, the last one found would be checked.
    for (const auto& pairing : window.splAdapter()->pairings())
        if (pairing->node == floor)
            floorMap = pairing->entity;
    ASSERT_TRUE(floorMap);
    EXPECT_TRUE(viewShows(views.openGLPlanSpkr, floorMap));
    // Only the plan view of the loudspeakers tab gets the map, not the side view.
    EXPECT_FALSE(viewShows(views.openGLSideSpkr, floorMap));
    window.splAdapter()->NodeChanged(4, floor);
    EXPECT_FALSE(viewShows(views.openGLPlanSpkr, floorMap));
    // Resets the project so later tests do not find the floor.
    test::freshProject();
}

} // namespace
