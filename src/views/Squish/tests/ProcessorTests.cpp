// The GUI-test methods called by name, as the test tool calls them, on a
// window with a plan and a side view (never shown: no OpenGL is needed).
#include "src/data/Undo/UndoManager.h"
#include "src/math/Transforms.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Squish/TestCommand.h"
#include "src/views/Squish/tests/ProcessorFixture.h"
#include "testing/LogCapture.h"
#include "testing/QtPrint.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// The error prefixes the processor writes before the parser's message or the missing view's name;
// the rows below append the rest.
const QString kNotJson = QStringLiteral("jsonVectorStr was not valid json: ");
const QString kPosNotJson = QStringLiteral("jsonPosStr was not valid json: ");
const QString kNoView = QStringLiteral("could not find VenueView3D using object name: ");

// Each overload returns the empty text when the call cannot be made, and the failed expectation
// names the method.
QString call(QObject* object, const char* method)
{
    QString result;
    EXPECT_TRUE(QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QString, result))) << method;
    return result;
}

QString call(QObject* object, const char* method, const QString& a)
{
    QString result;
    EXPECT_TRUE(QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QString, result), Q_ARG(QString, a)))
        << method;
    return result;
}

QString call(QObject* object, const char* method, const QString& a, const QString& b)
{
    QString result;
    EXPECT_TRUE(QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QString, result), Q_ARG(QString, a),
                                          Q_ARG(QString, b)))
        << method;
    return result;
}

// False when the call fails, the same answer as a refused undo or redo, so the EXPECT inside is
// what tells the two apart.
bool callBool(QObject* object, const char* method)
{
    bool result = false;
    EXPECT_TRUE(QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(bool, result))) << method;
    return result;
}

// Always passes a message, so the one-argument form of test runs; the no-argument form is called
// directly further down.
bool callTest(QObject* object, const QString& message)
{
    bool result = false;
    EXPECT_TRUE(QMetaObject::invokeMethod(object, "test", Q_RETURN_ARG(bool, result), Q_ARG(QString, message)));
    return result;
}

// Starts at -1, so a failed call cannot pass for an empty stack.
int stackSize(QObject* object)
{
    int size = -1;
    EXPECT_TRUE(QMetaObject::invokeMethod(object, "getUndoStackSize", Q_RETURN_ARG(int, size)));
    return size;
}

// The empty text when the answer has no "error" key.
QString errorOf(const QString& json)
{
    return parsed(json).value(QStringLiteral("error")).toString();
}

TEST_F(ProcessorWindow, NamesItselfAndServesTheFoldersAndTheRecentList)
{
    // The processor names itself at construction; the tool finds it by this name.
    EXPECT_EQ(processor->objectName(), "SquishCommandProcessor");
    // findChild searches the window's children by object name, which is how the processor is
    // reached.
    EXPECT_EQ(window.findChild<QObject*>(QStringLiteral("SquishCommandProcessor")), processor);

    EXPECT_EQ(call(processor, "getAppDataLocation"), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

    // The store is opened under the names shown; clearing the recent list must affect this store.
    QSettings store(QCoreApplication::translate("ProjectDefinition", "Velkor Dizidididavu"),
                    QCoreApplication::translate("ProjectDefinition", "Pyxo Design Tool"));
    // Two entries seeded, so a clear that did nothing would show.
    store.setValue(QStringLiteral("RecentFileList"), QStringList{"/a.at", "/b.at"});
    store.sync();
    EXPECT_TRUE(QMetaObject::invokeMethod(processor, "clearRecentProjectFiles"));
    // Synced again to pick up what the processor wrote through its own settings object.
    store.sync();
    // The key remains, now holding an empty list, rather than being removed.
    EXPECT_TRUE(store.contains(QStringLiteral("RecentFileList")));
    EXPECT_EQ(store.value(QStringLiteral("RecentFileList")).toStringList(), QStringList());

    // The tool's protocol hooks take zero or one argument and change nothing.
    const int before = stackSize(processor);
    for (const char* hook : {"startTest", "finishTest", "addTestHtmlComment"}) {
        // The call without arguments resolves because moc also registers each signature that drops
        // a default argument.
        EXPECT_TRUE(QMetaObject::invokeMethod(processor, hook)) << hook;
        EXPECT_TRUE(QMetaObject::invokeMethod(processor, hook, Q_ARG(QString, "x"))) << hook;
    }
    EXPECT_TRUE(QMetaObject::invokeMethod(processor, "clearTestHtmlComment"));
    // The hooks leave the undo stack at the size it had.
    EXPECT_EQ(stackSize(processor), before);
}

// The undo-stack methods around the scripted command, step by step.
TEST_F(ProcessorWindow, UndoStackMethodsMoveOnlyWhenTheStackCan)
{
    // The undo stack and the test text are process-wide, so each case resets both before it
    // starts.
    UndoManager::Instance().Stack()->clear();
    TestCommand::testMessage() = QStringLiteral("orig");

    // On an empty stack clearUndoStack answers false; it answers true further down, where there is
    // something to clear.
    EXPECT_FALSE(callBool(processor, "clearUndoStack"));
    EXPECT_FALSE(callBool(processor, "canUndo"));
    EXPECT_FALSE(callBool(processor, "canRedo"));
    EXPECT_FALSE(callBool(processor, "undo"));
    EXPECT_FALSE(callBool(processor, "redo"));
    EXPECT_EQ(stackSize(processor), 0);
    EXPECT_EQ(call(processor, "getTestMsg"), "orig");

    EXPECT_TRUE(callTest(processor, QStringLiteral("hello")));
    EXPECT_EQ(call(processor, "getTestMsg"), "hello");
    EXPECT_EQ(stackSize(processor), 1);
    // The command's text is the name given in TestCommand's constructor.
    EXPECT_EQ(UndoManager::Instance().Stack()->text(0), "test");
    EXPECT_TRUE(callBool(processor, "canUndo"));
    EXPECT_FALSE(callBool(processor, "canRedo"));

    EXPECT_TRUE(callBool(processor, "undo"));
    EXPECT_EQ(call(processor, "getTestMsg"), "orig");
    EXPECT_FALSE(callBool(processor, "canUndo"));
    EXPECT_TRUE(callBool(processor, "canRedo"));
    // A second undo finds nothing left and answers false without changing the text.
    EXPECT_FALSE(callBool(processor, "undo"));

    EXPECT_TRUE(callBool(processor, "redo"));
    EXPECT_EQ(call(processor, "getTestMsg"), "hello");
    EXPECT_FALSE(callBool(processor, "redo"));

    // Without an argument the message is the empty text.
    bool result = false;
    // Called with no argument at all: the default empty message is pushed as a second command, on
    // top of the redone "hello".
    EXPECT_TRUE(QMetaObject::invokeMethod(processor, "test", Q_RETURN_ARG(bool, result)));
    EXPECT_TRUE(result);
    EXPECT_EQ(call(processor, "getTestMsg"), "");
    EXPECT_EQ(stackSize(processor), 2);

    // Clearing drops the commands without undoing them, so the text stays empty.
    EXPECT_TRUE(callBool(processor, "clearUndoStack"));
    EXPECT_EQ(stackSize(processor), 0);
    EXPECT_FALSE(callBool(processor, "canUndo"));
    EXPECT_EQ(call(processor, "getTestMsg"), "");
}

TEST_F(ProcessorWindow, TheTestCommandFailsForDieInAnyCaseOnly)
{
    const struct
    {
        const char* message;
        bool succeeds;
    } rows[] = {{"die", false}, {"Die", false}, {"DIE", false}, {"died", true}, {" die", true}, {"hello", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        UndoManager::Instance().Stack()->clear();
        TestCommand::testMessage() = QStringLiteral("before");
        // Made per row, so each row's log lines are checked on their own.
        LogCapture log(LogLevel::Error);
        EXPECT_EQ(callTest(processor, QString::fromLatin1(row.message)), row.succeeds);
        // A failed command leaves the text it found and is not pushed onto the stack.
        EXPECT_EQ(call(processor, "getTestMsg"), row.succeeds ? QString::fromLatin1(row.message) : "before");
        EXPECT_EQ(stackSize(processor), row.succeeds ? 1 : 0);
        const auto texts = log.texts();
        const bool logged = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
            // rfind from position 0 is a prefix test: the line must begin with this text and also
            // name the command's class.
            return t.rfind("Error: SquishCommandProcessor failed to execute command ", 0) == 0
                && t.find("TestCommand") != std::string::npos;
        });
        EXPECT_EQ(logged, !row.succeeds);
        if (row.succeeds) {
            // Undoing a successful row restores "before", the text the processor passed as the
            // previous message.
            EXPECT_TRUE(callBool(processor, "undo"));
            EXPECT_EQ(call(processor, "getTestMsg"), "before");
        }
    }
    // Leaves the shared stack empty for the cases that follow.
    UndoManager::Instance().Stack()->clear();
}

// Every method that takes a JSON text or a view name, with what it answers.
TEST_F(ProcessorWindow, BadArgumentsGiveTheErrorObjectAndChangeNothing)
{
    // Saved to check at the end that no failing call moved or zoomed the plan view.
    const math::Vec3 camera = plan->viewport().camera().position();
    const double ppm = plan->viewport().pixelsPerMeter();
    // The expected message is taken from the JSON parser itself, so the rows do not carry a copy
    // of its wording.
    auto parserSays = [](const char* text) {
        QJsonParseError error;
        QJsonDocument::fromJson(text, &error);
        return error.errorString();
    };
    const QString notJson = parserSays("nope");

    const struct
    {
        const char* method;
        QString view, json;
        QString error;
    } rows[] = {
        {"worldToRealCordinates", "openGLPlan", "nope", kNotJson + notJson},
        {"worldToRealCordinates", "openGLPlan", "", kNotJson + parserSays("")},
        {"setCameraPos", "openGLPlan", "nope", kNotJson + notJson},
        {"realToWorldCordinates", "openGLPlan", "nope", kPosNotJson + notJson},
        // The argument is read before the view is looked for.
        {"setCameraPos", "openGLNone", "nope", kNotJson + notJson},
        {"worldToRealCordinates", "openGLNone", "{\"x\":1}", kNoView + "openGLNone"},
        {"realToWorldCordinates", "openGLNone", "{\"x\":1}", kNoView + "openGLNone"},
        {"setCameraPos", "openGLNone", "{\"x\":1}", kNoView + "openGLNone"},
        {"setCameraPos", "", "{\"x\":1}", kNoView},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " " + row.view.toStdString() + " " + row.json.toStdString());
        const QString answer = call(processor, row.method, row.view, row.json);
        // The error object holds exactly one key.
        EXPECT_EQ(parsed(answer).size(), 1);
        EXPECT_EQ(errorOf(answer), row.error);
        // Equal to its own compact re-encoding, so every answer is single-line compact JSON.
        EXPECT_EQ(answer, QString::fromUtf8(QJsonDocument(parsed(answer)).toJson(QJsonDocument::Compact)));
    }
    // The methods that take only a view name fail the same way for an unknown name.
    for (const char* method : {"getCameraPos", "getView3dObj", "rectFor3DView"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(errorOf(call(processor, method, "openGLNone")), kNoView + "openGLNone");
    }
    // None of the failed calls moved the camera or changed the zoom.
    EXPECT_TRUE(math::Vec3::Equals(plan->viewport().camera().position(), camera));
    EXPECT_EQ(plan->viewport().pixelsPerMeter(), ppm);

}

TEST_F(ProcessorWindow, SetCameraPosMovesAcrossTheViewAndZoomsOnlyInsideTheBounds)
{
    // Plan view: x and y from the argument (a missing one is 0), z stays.
    plan->viewport().camera().setPosition({5, 6, 100});
    // Only x is given: the missing y counts as 0, and z keeps 100 because the plan camera looks
    // along z.
    QJsonObject answer = parsed(call(processor, "setCameraPos", "openGLPlan", "{\"x\":1}"));
    EXPECT_TRUE(math::Vec3::Equals(plan->viewport().camera().position(), math::Vec3(1, 0, 100)));
    EXPECT_EQ(answer.value("x").toDouble(), 1);
    EXPECT_EQ(answer.value("y").toDouble(), 0);
    EXPECT_EQ(answer.value("z").toDouble(), 100);
    // With no "ppm" in the argument the zoom stays at the fixture's 50, and the answer reports it.
    EXPECT_EQ(answer.value("ppm").toDouble(), 50);
    EXPECT_TRUE(plan->viewport().camera().isDirty());

    // Side view, looking along +y: x and z, y stays.
    side->viewport().camera().setPosition({5, -100, 6});
    // The given y of 7 is dropped: the side camera looks along y, so only x and z are taken.
    parsed(call(processor, "setCameraPos", "openGLSide", "{\"x\":2,\"y\":7,\"z\":3}"));
    EXPECT_TRUE(math::Vec3::Equals(side->viewport().camera().position(), math::Vec3(2, -100, 3)));

    const struct
    {
        const char* json;
        double ppm; // after the call, from 50
    } rows[] = {
        {"{\"ppm\":0.02}", 50}, {"{\"ppm\":500}", 50},   {"{\"ppm\":0.021}", 0.021}, {"{\"ppm\":499}", 499},
        {"{\"ppm\":0}", 50},    {"{\"ppm\":-10}", 50},   {"{\"x\":0}", 50},           {"{\"ppm\":\"80\"}", 50},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        // Reset on every row, so each row's expected zoom is measured from 50.
        plan->viewport().setPixelsPerMeter(50);
        answer = parsed(call(processor, "setCameraPos", "openGLPlan", row.json));
        EXPECT_DOUBLE_EQ(plan->viewport().pixelsPerMeter(), row.ppm);
        EXPECT_DOUBLE_EQ(answer.value("ppm").toDouble(), row.ppm);
        // getCameraPos reports the same zoom the setter answered.
        EXPECT_DOUBLE_EQ(parsed(call(processor, "getCameraPos", "openGLPlan")).value("ppm").toDouble(), row.ppm);
    }
    // Never below 0.001, whatever the viewport holds.
    plan->viewport().setPixelsPerMeter(1e-9);
    EXPECT_GE(parsed(call(processor, "getCameraPos", "openGLPlan")).value("ppm").toDouble(), 0.001);
}

TEST_F(ProcessorWindow, ConversionsReadWholePixelsAndGoBothWays)
{
    plan->viewport().camera().setPosition({0, 0, 100});
    // The window centre is the camera's point; 50 pixels per metre.
    QJsonObject world = parsed(call(processor, "realToWorldCordinates", "openGLPlan", "{\"x\":250,\"y\":100}"));
    EXPECT_NEAR(world.value("x").toDouble(), 1.0, 1e-9);
    EXPECT_NEAR(world.value("y").toDouble(), 1.0, 1e-9);

    // A pixel that is not whole reads as 0, as a missing one does.
    const QString origin = call(processor, "realToWorldCordinates", "openGLPlan", "{\"x\":0,\"y\":0}");
    // 10.5 is not a whole number, so x reads as 0 and the answer is the same text as the origin's.
    EXPECT_EQ(call(processor, "realToWorldCordinates", "openGLPlan", "{\"x\":10.5,\"y\":0}"), origin);
    EXPECT_EQ(call(processor, "realToWorldCordinates", "openGLPlan", "{\"y\":0}"), origin);
    EXPECT_NE(call(processor, "realToWorldCordinates", "openGLPlan", "{\"x\":10,\"y\":0}"), origin);

    const QJsonObject pixel =
        parsed(call(processor, "worldToRealCordinates", "openGLPlan", "{\"x\":1.0,\"y\":1.0,\"z\":0}"));
    EXPECT_EQ(pixel.value("x").toInt(), 250);
    EXPECT_EQ(pixel.value("y").toInt(), 100);
    // The pixel is written as a JSON number; isDouble is how QJsonValue reports any number.
    EXPECT_TRUE(pixel.value("x").isDouble());

    // The shorter argument lists: the first view and the zero point or pixel.
    const QString first = call(processor, "worldToRealCordinates");
    EXPECT_EQ(first, call(processor, "worldToRealCordinates", QString(), "{\"x\":0,\"y\":0,\"z\":0}"));
    EXPECT_EQ(parsed(first).value("x").toInt(), 200);
    // With only a view name, the zero pixel is used, which gives the same answer as pixel (0, 0)
    // above.
    EXPECT_EQ(call(processor, "realToWorldCordinates", "openGLPlan"), origin);
    EXPECT_EQ(call(processor, "getCameraPos"), call(processor, "getCameraPos", "openGLPlan"));
    // The zero vector moves the plan camera to x 0 and y 0, where it already was, and z keeps 100.
    EXPECT_FALSE(parsed(call(processor, "setCameraPos")).contains("error"));
    EXPECT_TRUE(math::Vec3::Equals(plan->viewport().camera().position(), math::Vec3(0, 0, 100)));
    EXPECT_FALSE(parsed(call(processor, "getView3dObj")).contains("error"));
    EXPECT_FALSE(parsed(call(processor, "rectFor3DView")).contains("error"));
}

TEST_F(ProcessorWindow, View3dObjDescribesEveryEntityAndItsVertices)
{
    auto triangle = std::make_shared<TriangleEntity>("fixture", QColor::fromRgbF(1, 0, 0.25, 0.5));
    // Starts as identity; RotateZ turns it a quarter about z in place.
    math::Mat4 turn; // identity
    math::RotateZ(turn, M_PI / 2);
    // The turn is applied first and the move by (2, 3, 1) after it, as the vertex check below
    // traces.
    const math::Mat4 pose = math::Multiply(math::MakeTranslation(2, 3, 1), turn);
    triangle->setTransform(pose);
    triangle->setSelected(true);
    triangle->setLocked(true);
    triangle->setTransparent(false);
    // RebuildGeometry is called directly so the pieces exist before the JSON is read from a view
    // that is never shown.
    ASSERT_TRUE(triangle->RebuildGeometry());
    auto painted = std::make_shared<PainterEntity>();
    ASSERT_TRUE(painted->RebuildGeometry());
    auto quad = std::make_shared<view::QuadEntity>("Floor", math::Vec3(0, 0, 0), math::Vec3(0, 1, 0),
                                                   math::Vec3(1, 1, 0), math::Vec3(1, 0, 0), Qt::gray, 1.5, 0.0);
    quad->setListenerHeightEnabled(false);
    side->addEntity(triangle);
    side->addEntity(painted);
    side->addEntity(quad);

    const QString text = call(processor, "getView3dObj", "openGLSide");
    // Compact JSON, without a single line break.
    EXPECT_FALSE(text.contains('\n'));
    const QJsonArray entities = parsed(text).value("entities").toArray();
    // The selection box and the grid come first, then the three above.
    ASSERT_EQ(entities.size(), int(side->entities().size()));
    // The selection box and the grid the view adds itself, then the three entities added above.
    ASSERT_EQ(entities.size(), 5);

    const QJsonObject t = entities[2].toObject();
    // Read through a variant as an unsigned 64-bit value and compared with the entity's own id.
    EXPECT_EQ(t.value("id").toVariant().toULongLong(), triangle->uniqueId());
    EXPECT_EQ(t.value("name").toString(), "fixture");
    EXPECT_EQ(t.value("selected").toBool(), true);
    EXPECT_EQ(t.value("locked").toBool(), true);
    EXPECT_EQ(t.value("transparent").toBool(), false);
    EXPECT_EQ(t.value("visible").toBool(), true);
    EXPECT_NEAR(t.value("pos").toObject().value("x").toDouble(), 2, 1e-12);
    EXPECT_NEAR(t.value("pos").toObject().value("y").toDouble(), 3, 1e-12);
    EXPECT_NEAR(t.value("pos").toObject().value("z").toDouble(), 1, 1e-12);
    // The quarter turn of π/2 is reported as a yaw of 90, in degrees.
    EXPECT_NEAR(t.value("yaw").toDouble(), 90, 1e-9);
    // The key appears only for entities that have a listener height, such as the quad.
    EXPECT_FALSE(t.contains("listenerHeight"));

    const QJsonArray geos = t.value("geos").toArray();
    ASSERT_EQ(geos.size(), 1);
    // The default of -1 makes a missing key fail instead of passing as 0.
    EXPECT_EQ(geos[0].toObject().value("vertexBufferId").toInt(-1), 0); // never drawn
    const QJsonArray vertices = geos[0].toObject().value("vertices").toArray();
    ASSERT_EQ(vertices.size(), 6);
    // Vertex 1: local (1, 0, 0), turned a quarter to (0, 1, 0), moved to (2, 4, 1).
    const QJsonObject v = vertices[1].toObject();
    EXPECT_EQ(v.value("localpos").toObject().value("x").toDouble(), 1);
    EXPECT_NEAR(v.value("worldpos").toObject().value("x").toDouble(), 2, 1e-12);
    EXPECT_NEAR(v.value("worldpos").toObject().value("y").toDouble(), 4, 1e-12);
    EXPECT_NEAR(v.value("worldpos").toObject().value("z").toDouble(), 1, 1e-12);
    // The triangle lies in the local xy plane, and a turn about z leaves its normal along z.
    EXPECT_NEAR(v.value("norm").toObject().value("z").toDouble(), 1, 1e-6);
    const QJsonObject col = v.value("col").toObject();
    EXPECT_EQ(col.value("hex").toString(), "#ff03f");
    EXPECT_EQ(col.value("hexa").toString(), "#ff03f7f");
    EXPECT_EQ(col.value("ir").toInt(), 255);
    EXPECT_EQ(col.value("ig").toInt(), 0);
    EXPECT_EQ(col.value("ib").toInt(), 63);
    EXPECT_EQ(col.value("ia").toInt(), 127);
    // Compared loosely, since the channels are stored at limited precision.
    EXPECT_NEAR(col.value("b").toDouble(), 0.25, 1e-4);
    EXPECT_NEAR(col.value("a").toDouble(), 0.5, 1e-4);

    // Painter pieces are left out.
    const QJsonObject p = entities[3].toObject();
    EXPECT_EQ(p.value("name").toString(), "painted");
    ASSERT_TRUE(p.value("geos").isArray());
    // The key is still present as an array, only empty.
    EXPECT_TRUE(p.value("geos").toArray().isEmpty());

    const QJsonObject q = entities[4].toObject();
    EXPECT_EQ(q.value("listenerHeight").toDouble(), 1.5);
    // The default of true makes a missing key fail instead of passing as false.
    EXPECT_EQ(q.value("listenerHeightEnabled").toBool(true), false);
}

// The window is no MainWindow: no SPL maps to read, and no JSON either.
TEST_F(ProcessorWindow, SplMapIsEmptyTextWithoutTheApplicationsWindow)
{
    EXPECT_EQ(call(processor, "getSplMap"), QString());
}

} // namespace
