/*
 * Answers a GUI test's calls with plain values or compact JSON text. View commands find the first
 * top-level main window, then the VenueView3D of the given object name below it; a JSON argument
 * is parsed before the view is looked up, and either failure returns {"error": text}. Undo
 * commands work on the UndoManager stack, while entity and SPL map reads hand off to entityToJson
 * and splMapToJson. test runs a TestCommand through the undo manager, turning any exception into a
 * logged error and false.
 */
#include "src/views/Squish/SquishCommandProcessor.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/FloatCompare.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Squish/EntityJson.h"
#include "src/views/Squish/SplMapJson.h"
#include "src/views/Squish/TestCommand.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <typeinfo>

namespace quanvel {

// Compact texts of a zero vector and a zero screen position.
const QString SquishCommandProcessor::kZeroVector = QStringLiteral("{\"x\":0.0,\"y\":0.0,\"z\":0.0}");
const QString SquishCommandProcessor::kZeroPosition = QStringLiteral("{\"x\":0.0,\"y\":0.0}");

namespace {

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString error(const QString& text)
{
    return compact({{QStringLiteral("error"), text}});
}

QString viewNotFound(const QString& name)
{
    return error(QStringLiteral("could not find VenueView3D using object name: ") + name);
}

// The top-level object of a JSON argument; false (and the error text) when
// the text is not a JSON document or one the toolkit calls empty.
bool parseArgument(const QString& text, const char* argumentName, QJsonObject& object, QString& failure)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // An array document passes this check if it is not empty; its object() is empty, so every
    // member then reads as 0.
    if (document.isNull() || document.isEmpty()) {
        failure = error(QString::fromLatin1(argumentName) + QStringLiteral(" was not valid json: ") +
                        parseError.errorString());
        return false;
    }
    object = document.object();
    return true;
}

// The first top-level main window of the application.
QMainWindow* findMainWindow()
{
    // The first main window in the toolkit's top-level list, in the order that list gives.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(widget))
            return window;
    return nullptr;
}

// The first view of that object name below the main window.
view::VenueView3D* findView(const QString& name)
{
    QMainWindow* window = findMainWindow();
    // findChild searches the whole subtree; an empty name matches any view.
    return window ? window->findChild<view::VenueView3D*>(name) : nullptr;
}

// Runs the action on the named view; the error text without one.
template <typename Action>
QString onView(const QString& name, Action action)
{
    view::VenueView3D* view = findView(name);
    if (view == nullptr)
        return viewNotFound(name);
    return action(*view);
}

// The same with a JSON argument, read first.
template <typename Action>
QString onView(const QString& name, const QString& json, const char* argumentName, Action action)
{
    QJsonObject argument;
    QString failure;
    if (!parseArgument(json, argumentName, argument, failure))
        return failure;
    return onView(name, [&](view::VenueView3D& view) { return action(view, argument); });
}

double member(const QJsonObject& object, const char* name)
{
    // A missing or non-numeric member reads as 0.0.
    return object.value(QLatin1String(name)).toDouble();
}

QString cameraJson(view::Viewport& viewport)
{
    const math::Vec3& p = viewport.camera().position();
    return compact({{QStringLiteral("x"), p.x},
                    {QStringLiteral("y"), p.y},
                    {QStringLiteral("z"), p.z},
                    {QStringLiteral("ppm"), std::max(viewport.pixelsPerMeter(), 0.001)}});
}

} // namespace

SquishCommandProcessor::SquishCommandProcessor(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("SquishCommandProcessor"));
}

SquishCommandProcessor::~SquishCommandProcessor() = default;

QString SquishCommandProcessor::getAppDataLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void SquishCommandProcessor::clearRecentProjectFiles()
{
    // The store the project definition keeps its list in.
    QSettings settings(QCoreApplication::translate("ProjectDefinition", "Velkor Dizidididavu"),
                       QCoreApplication::translate("ProjectDefinition", "Pyxo Design Tool"));
    // Writes an empty list rather than removing the key.
    settings.setValue(QStringLiteral("RecentFileList"), QStringList());
}

bool SquishCommandProcessor::canUndo()
{
    return UndoManager::Instance().Stack()->canUndo();
}

bool SquishCommandProcessor::canRedo()
{
    return UndoManager::Instance().Stack()->canRedo();
}

bool SquishCommandProcessor::undo()
{
    QUndoStack* stack = UndoManager::Instance().Stack();
    // Nothing to undo: false, and the stack is not touched; redo does the same.
    if (!stack->canUndo())
        return false;
    stack->undo();
    return true;
}

bool SquishCommandProcessor::redo()
{
    QUndoStack* stack = UndoManager::Instance().Stack();
    if (!stack->canRedo())
        return false;
    stack->redo();
    return true;
}

int SquishCommandProcessor::getUndoStackSize()
{
    return UndoManager::Instance().Stack()->count();
}

bool SquishCommandProcessor::clearUndoStack()
{
    QUndoStack* stack = UndoManager::Instance().Stack();
    // Already empty: false, so true means something was cleared.
    if (stack->count() == 0)
        return false;
    stack->clear();
    return true;
}

QString SquishCommandProcessor::worldToRealCordinates(const QString& view3dObjectName, const QString& jsonVectorStr)
{
    return onView(view3dObjectName, jsonVectorStr, "jsonVectorStr", [](view::VenueView3D& view, const QJsonObject& a) {
        // World x, y, z go in and the pixel comes back; missing members project the point 0, 0, 0.
        const QPoint pixel = view.viewport().WorldToScreen({member(a, "x"), member(a, "y"), member(a, "z")});
        return compact({{QStringLiteral("x"), pixel.x()}, {QStringLiteral("y"), pixel.y()}});
    });
}

QString SquishCommandProcessor::realToWorldCordinates(const QString& view3dObjectName, const QString& jsonPosStr)
{
    return onView(view3dObjectName, jsonPosStr, "jsonPosStr", [](view::VenueView3D& view, const QJsonObject& a) {
        // Whole numbers only: 10.5 reads as 0, as does a missing member.
        const math::Vec3 origin =
            view.viewport().ScreenToRay(a.value(QStringLiteral("x")).toInt(), a.value(QStringLiteral("y")).toInt())
                .getOrigin();
        return compact(
            {{QStringLiteral("x"), origin.x}, {QStringLiteral("y"), origin.y}, {QStringLiteral("z"), origin.z}});
    });
}

QString SquishCommandProcessor::getCameraPos(const QString& view3dObjectName)
{
    return onView(view3dObjectName, [](view::VenueView3D& view) { return cameraJson(view.viewport()); });
}

QString SquishCommandProcessor::setCameraPos(const QString& view3dObjectName, const QString& jsonVectorStr)
{
    return onView(view3dObjectName, jsonVectorStr, "jsonVectorStr", [](view::VenueView3D& view, const QJsonObject& a) {
        view::Viewport& viewport = view.viewport();
        view::Camera& camera = viewport.camera();
        // Only the coordinates across the viewing direction move the camera.
        const math::Vec3 forward = camera.Forward();
        math::Vec3 position = camera.position();
        // Looking straight down z, forward is (0, 0, −1): x and y take the argument, while z keeps
        // the camera's own value.
        if (math::IsNearlyZero(forward.x, 25))
            position.x = member(a, "x");
        if (math::IsNearlyZero(forward.y, 25))
            position.y = member(a, "y");
        if (math::IsNearlyZero(forward.z, 25))
            position.z = member(a, "z");
        camera.setPosition(position);

        const double ppm = member(a, "ppm");
        // Only pixels per metre strictly between 0.02 and 500 apply; a missing ppm reads 0 and
        // leaves the scale as it is. The reply gives the camera as it ends.
        if (ppm > 0.02 && ppm < 500)
            viewport.setPixelsPerMeter(ppm);
        return cameraJson(viewport);
    });
}

QString SquishCommandProcessor::getView3dObj(const QString& view3dObjectName)
{
    // A hidden loudspeakers tab takes the venue's changed surfaces when it
    // next shows: read now, it gives them as they are.
    if (auto* window = qobject_cast<MainWindow*>(findMainWindow()))
        if (SpeakerAnalysisTab* tab = window->speakerTab(); tab && tab->adapter())
            tab->adapter()->BringSurfacesUpToDate();
    return onView(view3dObjectName, [](view::VenueView3D& view) {
        // Null entities are left out; the rest keep the view's order.
        QJsonArray entities;
        for (const view::EntityPtr& entity : view.entities())
            if (entity)
                entities.append(entityToJson(*entity));
        return compact({{QStringLiteral("entities"), entities}});
    });
}

QString SquishCommandProcessor::getSplMap()
{
    auto* window = qobject_cast<MainWindow*>(findMainWindow());
    if (window == nullptr)
        return QString();
    SplAdapter* adapter = window->splAdapter();
    if (adapter == nullptr)
        return error(QStringLiteral("could not get pointer to SplAdapter"));
    return compact(splMapToJson(*adapter));
}

QString SquishCommandProcessor::rectFor3DView(const QString& view3dObjectName)
{
    return onView(view3dObjectName, [](view::VenueView3D& view) {
        // Without a grid QRect() reports 0, 0, 0, 0.
        const QRect rect = view.grid() ? view.grid()->screenRect() : QRect();
        return compact({{QStringLiteral("x"), rect.left()},
                        {QStringLiteral("y"), rect.top()},
                        {QStringLiteral("width"), rect.width()},
                        {QStringLiteral("height"), rect.height()}});
    });
}

void SquishCommandProcessor::startTest(const QString&) {}

void SquishCommandProcessor::finishTest(const QString&) {}

void SquishCommandProcessor::addTestHtmlComment(const QString&) {}

void SquishCommandProcessor::clearTestHtmlComment() {}

QString SquishCommandProcessor::getTestMsg()
{
    return TestCommand::testMessage();
}

bool SquishCommandProcessor::test(const QString& msg)
{
    TestCommand command(TestCommand::testMessage(), msg);
    try {
        // The result is whatever the undo manager returns for this command.
        return UndoManager::Instance().Execute(command);
    } catch (...) {
        // Any exception is caught, logged with the command's type name and answered with false.
        TidewellLogger::instance().log(LogLevel::Error,
                                       QStringLiteral("Error: SquishCommandProcessor failed to execute command %1")
                                           .arg(QString::fromLatin1(typeid(command).name())));
        return false;
    }
}

} // namespace quanvel
