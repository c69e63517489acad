// The loudspeaker tab's side view turned to a lone array, the selection's
// followers (beam selector, current map), the tab's switches, the SPL maps
// following a beam edit, and the send of the beam data to a loopback listener.
#include "acoustics/engine/IVelkorAcoustics.h"
#include "src/data/Export/BeamInfoXml.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/tests/Angles.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/tests/MapLevels.h"
#include "src/views/Adapters/tests/SpeakerEngineFixture.h"
#include "src/views/Adapters/WldFileTransferer.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Shell/tests/ModalAnswer.h"
#include "src/views/Tabs/BaseComponents/EntityListTypes.h"
#include "testing/UndoStack.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// Two minutes, used as the qWaitFor limit for engine calculations and for the network transfer.
constexpr int kGenerousMs = 120000;

// The arrays selected together, as a rubber band or Ctrl-clicks select them.
void select(SpeakerEngineFixture& f, const std::vector<Node::Ptr>& nodes)
{
    // Each node is turned into its entity through the adapter's links. An empty vector clears the
    // selection.
    std::vector<view::EntityPtr> entities;
    for (const auto& node : nodes)
        entities.push_back(f.adapter->Links().EntityForNode(node));
    f.adapter->SetSelection(true, entities, true, false);
}

// A value as the list hands it over from the array panel.
bool drawn(view::VenueView3D* v, const view::EntityPtr& e)
{
    // Entities are matched by uniqueId, not by pointer.
    for (const auto& x : v->entities())
        if (x->uniqueId() == e->uniqueId())
            return true;
    return false;
}

// Accepts one connection and keeps what arrives until the peer closes.
class Listener : public QObject
{
public:
    // The connection handler is attached before listen, so no connection can arrive unhandled.
    // Port 0 lets the system pick a free port, which the test reads back through serverPort.
    Listener()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Every pending connection is taken and counted, so the test can assert that exactly
            // one was made.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++connections;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { bytes += s->readAll(); });
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    // Whatever is still buffered is read on disconnect before ended is set, so
                    // bytes is complete once ended is true.
                    bytes += s->readAll();
                    ended = true;
                });
            }
        });
        EXPECT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    }
    QTcpServer server;
    QByteArray bytes;
    int connections = 0;
    bool ended = false;
};

} // namespace

// Each row turns array a, reselects it, and checks the side view's yaw, camera, drawn entities and
// title. The array is at (3, 4, 8) and b stays where it was added.
TEST(SpeakerSideView, TurnsToALoneArrayFromItsSideAndFlipsOneFacingBack)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerEngineFixture f;
    auto a = f.add();
    auto b = f.add();
    ASSERT_TRUE(a && b);
    a->setTransform(math::MakeTranslation(3, 4, 8));
    view::UpdateBeamSpeakerEntity(a, f.entityOf(a));
    view::Camera& camera = f.side->viewport().camera();

    struct Row
    {
        double yawDegrees;
        bool flipped;
        double sideViewYawDegrees;
    };
    // When flipped, the side view yaw is the array yaw plus 180 modulo 360: for 135 it is 315, and
    // for 180 it is 360, which is 0.
    const Row rows[] = {{0, false, 0}, {90, false, 90}, {135, true, 315}, {180, true, 0}, {270, false, 270}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "yaw " << r.yawDegrees);
        // The selection is cleared first, so selecting a again after the turn makes the view turn
        // once more.
        select(f, {});
        a->setZRotation(r.yawDegrees * kPi / 180);
        select(f, {a});
        // std::remainder compares the angles modulo 360, so a yaw of −45° matches an expected
        // 315°.
        EXPECT_NEAR(std::remainder(f.adapter->SideViewYaw() * 180 / kPi - r.sideViewYawDegrees, 360.0), 0.0, 1e-6);
        // Seen from the side: the view's right is the array's front, or its
        // back when flipped, and the array stands off centre away from its beams.
        const math::Vec3 facing{std::cos(r.yawDegrees * kPi / 180), std::sin(r.yawDegrees * kPi / 180), 0};
        // The camera's right axis must lie along the array's facing, or against it when flipped.
        EXPECT_NEAR(camera.Right().dot(facing), r.flipped ? -1.0 : 1.0, 1e-9);
        EXPECT_NEAR(camera.Forward().z, 0.0, 1e-9);
        // This is the array's middle, half its length down its local −z axis, taken into view
        // space. Its x sign then tells on which side of centre the array stands.
        const math::Vec3 middle = math::TransformPoint(a->localTransform(), math::Vec3{0, 0, -f.adapter->getArrayLength() / 2});
        const math::Vec3 seen = math::TransformPoint(camera.ViewMatrix(), middle);
        EXPECT_NEAR(seen.y, 0.0, 1e-6);
        if (r.flipped) {
            EXPECT_GT(seen.x, 0.0);
        } else {
            EXPECT_LT(seen.x, 0.0);
        }
        // Only this array is drawn there; the plan view keeps both.
        EXPECT_TRUE(drawn(f.side, f.entityOf(a)));
        EXPECT_FALSE(drawn(f.side, f.entityOf(b)));
        EXPECT_TRUE(drawn(f.plan, f.entityOf(b)));
        EXPECT_NE(f.side->title().find("SPEAKER SIDE VIEW - Pyxo10 Array 1"), std::string::npos);
    }

    // The title follows a rename typed in the array's row, and its undo and redo.
    stack().clear();
    // The row's key is "<id>;Entity_Name", as the list builds it. The rename must record one step.
    f.list->onBoundPropertyChanged(ValueChanged, QString::number(a->id()) + QStringLiteral(";Entity_Name"),
                                   QStringLiteral("Main Array"));
    ASSERT_EQ(stack().count(), 1);
    // The first step does nothing, so the title is checked right after the rename, then after its
    // undo and its redo.
    const std::pair<std::function<void()>, const char*> renames[] = {
        {[] {}, "SPEAKER SIDE VIEW - Main Array"},
        {[] { stack().undo(); }, "SPEAKER SIDE VIEW - Pyxo10 Array 1"},
        {[] { stack().redo(); }, "SPEAKER SIDE VIEW - Main Array"},
    };
    for (const auto& [step, title] : renames) {
        step();
        EXPECT_EQ(f.side->title(), title);
    }

    // Two arrays: both back in the side view, which looks along +y again.
    a->setZRotation(kPi / 2);
    // Selected alone after a 90° turn, the yaw is non-zero, so the reset to 0 below is meaningful.
    select(f, {a});
    ASSERT_GT(std::abs(f.adapter->SideViewYaw()), 1e-7);
    select(f, {a, b});
    EXPECT_EQ(f.adapter->SideViewYaw(), 0.0);
    EXPECT_TRUE(drawn(f.side, f.entityOf(a)));
    EXPECT_TRUE(drawn(f.side, f.entityOf(b)));
    EXPECT_NEAR(camera.Forward().y, 1.0, 1e-9);
    EXPECT_NEAR(camera.Right().x, 1.0, 1e-9);
}

// Reselecting an array resets its active beam and the panel's beam selector. A lone selection
// becomes the map adapter's current speaker, and its map follows the medial plane.
TEST(SpeakerSideView, TheSelectionResetsTheBeamSelectorAndPicksTheArraysMap)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerEngineFixture f;
    // As the main window hands the maps' entities to the tab's views.
    QObject::connect(f.spl.get(), &SplAdapter::EntityUpdate, f.adapter.get(), &SpeakerTabAdapter::SplEntityUpdate);
    auto a = f.add();
    auto b = f.add();
    ASSERT_TRUE(a && b);
    auto ea = f.entityOf(a);
    select(f, {a});
    // The selector is switched on and beam 1 made active, so that the reselection below has
    // something to reset.
    f.panel.property(QStringLiteral("Beam_BeamSelection"))->setBoundValue(true, false);
    ea->setActiveBeam(1);

    // Selecting b and then a again must reset both the active beam and the panel's beam selector.
    select(f, {b});
    select(f, {a});
    EXPECT_EQ(ea->activeBeam(), 0);
    EXPECT_FALSE(f.panelValue("Beam_BeamSelection").toBool());
    EXPECT_EQ(f.spl->currentSpeaker(), a);

    // The array's map lies on its medial plane, asked for whenever the map
    // is laid out, and is handed to the side view.
    auto map = f.mapOf(a);
    ASSERT_TRUE(map && map->entity);
    // Automatic calculation is switched on before the turn, so the map is laid out again when the
    // rotated array is reported.
    f.adapter->handleAutoCalculateClicked(true);
    a->setZRotation(0.5);
    f.spl->NodeChanged(3, a);
    math::Vec3 p1, p2, p3, p4;
    // The medial plane comes back as four corner points. Corners 0 and 2 are compared because they
    // lie diagonally opposite.
    f.adapter->GetMedialPlane(a, p1, p2, p3, p4);
    EXPECT_NEAR((map->corners[0] - p1).length(), 0.0, 1e-9);
    EXPECT_NEAR((map->corners[2] - p3).length(), 0.0, 1e-9);
    EXPECT_TRUE(drawn(f.side, map->entity));

    f.adapter->handleAutoCalculateClicked(false);

    // With two arrays selected, the map adapter has no current speaker.
    select(f, {a, b});
    EXPECT_EQ(f.spl->currentSpeaker(), nullptr);
}

TEST(SpeakerSideView, TheTabsSwitchesReachTheSettingsAndTheMapsThenTheFrame)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerEngineFixture f;
    // These are the project's settings object. What the rows set stays for later code in this
    // test.
    ProjectSettings& settings = ProjectDefinition::instance().settings();
    struct Row
    {
        const char* name;
        bool value;
        std::function<bool()> setting;
        std::function<bool()> maps;
    };
    // Each switch is set one way and then the other, so each row is a real change. The throw-lines
    // rows only check the settings, since the maps have no matching switch.
    const Row rows[] = {
        {"Toolbar_ThrowLines", false, [&] { return settings.getThrowLines(); }, nullptr},
        {"Toolbar_ThrowLines", true, [&] { return settings.getThrowLines(); }, nullptr},
        {"Spl_ShowSplMap", false, [&] { return settings.getSplVisibility(); }, [&] { return f.spl->showSplMap(); }},
        {"Spl_ShowSplMap", true, [&] { return settings.getSplVisibility(); }, [&] { return f.spl->showSplMap(); }},
        {"Spl_AutoCalculate", true, [&] { return settings.getAutoCalculate(); },
         [&] { return f.spl->autoCalculate(); }},
        {"Spl_AutoCalculate", false, [&] { return settings.getAutoCalculate(); },
         [&] { return f.spl->autoCalculate(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.name << " " << r.value);
        f.adapter->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, QLatin1String(r.name), r.value);
        EXPECT_EQ(r.setting(), r.value);
        if (r.maps) {
            EXPECT_EQ(r.maps(), r.value);
        }
    }
    // A project opened takes the maps to its own switch, as the engine and
    // the switch shown follow it, whatever the switch was before.
    for (const bool automatic : {false, true, false}) {
        SCOPED_TRACE(automatic);
        // The maps and engine are put on the opposite value first, so LoadVenue must change them
        // to the project's value.
        f.adapter->handleAutoCalculateClicked(!automatic);
        settings.setAutoCalculate(automatic);
        f.adapter->LoadVenue();
        EXPECT_EQ(f.spl->autoCalculate(), automatic);
        ASSERT_TRUE(CurrentAcousticsEngine());
        EXPECT_EQ(CurrentAcousticsEngine()->isEnabled(), automatic);
    }
    // The frame's own names still reach it: the tool bar's add makes an array.
    f.adapter->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, QStringLiteral("Toolbar_AddEntity"), true);
    // The toolbar add records a step, which is cleared before the test ends.
    EXPECT_EQ(f.adapter->Links().All().nodes.size(), 1u);
    stack().clear();
}

// With automatic calculation on, the SPL maps of two floor quads are computed for one array raised
// 3 m. The test waits for full levels, lowers beam 1's gain by 6 dB through the panel, and waits
// until every point falls by 6 dB.
TEST(SpeakerSideView, WithAutomaticCalculationABeamGainOf6dBLessLowersEveryMapBy6dB)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerEngineFixture f;
    ProjectSettings& s = ProjectDefinition::instance().settings();
    s.setSplResolution(1.0);
    auto array = f.add();
    ASSERT_TRUE(array);
    array->setTransform(math::MakeTranslation(0, 0, 3));
    f.spl->NodeChanged(3, array);
    auto front = QuadNode::create("Front", {2, -3, 0}, {12, -3, 0}, {12, 3, 0}, {2, 3, 0}, Qt::gray, 1.2, 0);
    auto side = QuadNode::create("Side", {3, 4, 0}, {9, 4, 0}, {9, 8, 0}, {3, 8, 0}, Qt::gray, 1.2, 0);
    for (const auto& q : {front, side}) {
        ProjectDefinition::instance().venue().root()->addChild(q);
        f.spl->NodeChanged(2, q);
    }
    f.adapter->ReloadSurfaces();
    f.adapter->handleAutoCalculateClicked(true);
    const std::vector<SplAdapter::PairingPtr> maps = {f.mapOf(front), f.mapOf(side)};
    for (const auto& m : maps)
        ASSERT_TRUE(m);

    std::vector<std::map<std::uint64_t, double>> first;
    // The wait ends only when each map has levels and no tessellation is pending. The last
    // snapshot taken is kept in first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            first.clear();
            for (const auto& m : maps) {
                first.push_back(levelsOf(m->chunk));
                if (first.back().empty() || m->tessellationsPending != 0)
                    return false;
            }
            return true;
        },
        kGenerousMs));

    select(f, {array});
    edit(f, array, "Beam_MainGain1", array->getBeamGain(0) - 6.0);
    ASSERT_EQ(stack().count(), 1);
    // Each map must keep the same set of points, each 6 dB lower within 0.01 dB: for example, a
    // level of 84.0 must become 78.0.
    const bool lowered = QTest::qWaitFor(
        [&] {
            std::size_t k = 0;
            for (const auto& m : maps) {
                const auto now = levelsOf(m->chunk);
                if (now.size() != first[k].size())
                    return false;
                for (const auto& [id, level] : now)
                    if (std::abs(first[k].at(id) - level - 6.0) > 0.01)
                        return false;
                ++k;
            }
            return true;
        },
        kGenerousMs);
    EXPECT_TRUE(lowered);
    f.adapter->handleAutoCalculateClicked(false);
    stack().clear();
}

TEST(SpeakerSend, TheSelectedArraysDocumentReachesTheListenerAndWithDebugTheFile)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerEngineFixture f;
    Listener listener;
    // The current transfer target is saved so it can be restored at the end. The new target points
    // at the listener's port.
    const WldTransferTarget kept = WldFileTransferer::target();
    WldTransferTarget target;
    target.port = listener.server.serverPort();
    target.intervalMs = 200;
    WldFileTransferer::setTarget(target);
    auto array = f.add();
    ASSERT_TRUE(array);
    // The spy counts each completed transfer, and its first argument carries the success flag.
    QSignalSpy done(f.adapter.get(), &SpeakerTabAdapter::wldTransferCompleted);

    // Nothing selected: a warning, nothing sent.
    select(f, {});
    {
        // The answer is given to the warning box, and its title and text are recorded for the
        // checks below.
        ModalAnswer answer(ModalAnswer::Ok);
        f.adapter->handleSendToWLDClicked();
        EXPECT_TRUE(answer.answered());
        EXPECT_EQ(answer.title(), "WARNING");
        EXPECT_EQ(answer.text(), "No items were selected for the Wavelane Designer");
    }
    EXPECT_FALSE(f.adapter->Transferer().isBusy());

    // With the debug option the document also goes to "beamInfo.xml".
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The folder is created so that the debug file can be written.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Debug mode is on only around this one send.
    VelkorApp::instance()->setDebugMode(true);
    select(f, {array});
    QString expected;
    writeBeamInfoXml(expected, array);
    ASSERT_FALSE(expected.isEmpty());
    f.adapter->handleSendToWLDClicked();
    VelkorApp::instance()->setDebugMode(false);

    QFile file(folder + QStringLiteral("/beamInfo.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the document followed by a newline, while the listener receives the document
    // without it.
    EXPECT_EQ(file.readAll(), (expected + QLatin1Char('\n')).toUtf8());
    file.close();

    // The wait is for the peer to close and for the first completion signal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.ended && done.count() == 1; }, kGenerousMs));
    EXPECT_EQ(listener.connections, 1);
    EXPECT_EQ(listener.bytes, expected.toUtf8());
    EXPECT_TRUE(done.at(0).at(0).toBool());

    // Without it the file is left alone.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/beamInfo.xml")));
    // Ended is reset so that the next wait waits for the second transfer.
    listener.ended = false;
    f.adapter->handleSendToWLDClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.ended && done.count() == 2; }, kGenerousMs));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/beamInfo.xml")));
    // The saved target is restored only if every assertion before it has passed.
    WldFileTransferer::setTarget(kept);
}
