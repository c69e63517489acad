// Whole workflows through the real program, run in-process from its own
// start-up with the window shown under X: a user designs a venue with two
// arrays and reads the report; saves, reopens and exports a design; sends an
// array's beam information to the DSP design application. Input goes in as a
// user gives it (clicks on named buttons, typing, menu actions, dialogs
// answered); results are read back through the GUI-test processor and the
// controls' test properties.
#include "src/data/Export/BeamInfoXml.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Undo/UndoManager.h"
#include "src/Export/tests/XglcLayout.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/Dashboard/Dashboard.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Shell/tests/FileDialogAnswer.h"
#include "src/views/Shell/tests/ProgramInProcess.h"
#include "src/views/Squish/SquishCommandProcessor.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTabForm.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"
#include "src/views/Tabs/Venue/VenueTabForm.h"
#include "testing/FreshProject.h"
#include "testing/QtLeakSuppressions.h"
#include "testing/QtPrint.h"
#include "testing/TemporaryHomeMain.h"
#include "testing/TestFiles.h"
#include "testing/UrlCatcher.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace quanvel {
namespace {

// Timeouts in milliseconds: 10 s for UI changes and 60 s for a full calculation.
constexpr int kUiMs = 10000;
constexpr int kCalculationMs = 60000;

// ---- Reading back through the GUI-test processor -----------------------

QObject* processorOf(MainWindow& window)
{
    // Every read-back goes through this child, found by object name; if it is missing,
    // invokeMethod fails and the EXPECTs below record the failure.
    return window.findChild<QObject*>(QStringLiteral("SquishCommandProcessor"));
}

// Invokes a QString-returning slot of the processor by name. A null view selects the call without
// arguments, while an empty but non-null QString is still passed as an argument.
QString callText(MainWindow& window, const char* method, const QString& view = QString())
{
    QString result;
    const bool called =
        view.isNull()
            ? QMetaObject::invokeMethod(processorOf(window), method, Q_RETURN_ARG(QString, result))
            : QMetaObject::invokeMethod(processorOf(window), method, Q_RETURN_ARG(QString, result), Q_ARG(QString, view));
    EXPECT_TRUE(called) << method;
    return result;
}

// The variant with a JSON argument, used here for coordinate conversion.
QString callText(MainWindow& window, const char* method, const QString& view, const QString& json)
{
    QString result;
    EXPECT_TRUE(QMetaObject::invokeMethod(processorOf(window), method, Q_RETURN_ARG(QString, result),
                                          Q_ARG(QString, view), Q_ARG(QString, json)))
        << method;
    return result;
}

// The processor's undo or redo: false when the stack could not move.
bool stepStack(MainWindow& window, const char* method)
{
    bool moved = false;
    EXPECT_TRUE(QMetaObject::invokeMethod(processorOf(window), method, Q_RETURN_ARG(bool, moved))) << method;
    return moved;
}

int undoStackSize(MainWindow& window)
{
    // The result stays -1 when the call fails, so any size comparison that follows fails too.
    int size = -1;
    EXPECT_TRUE(QMetaObject::invokeMethod(processorOf(window), "getUndoStackSize", Q_RETURN_ARG(int, size)));
    return size;
}

QJsonObject jsonObject(const QString& text)
{
    // Invalid JSON or a document that is not an object gives an empty object, so later lookups
    // read as missing.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString undoText(int index)
{
    // Reads the shared undo stack directly, not through the processor as undoStackSize does.
    return UndoManager::Instance().Stack()->text(index);
}

// The entities of a view by the processor's view read-out.
QJsonArray viewEntities(MainWindow& window, const char* view)
{
    return jsonObject(callText(window, "getView3dObj", QString::fromLatin1(view))).value("entities").toArray();
}

QJsonObject entityNamed(const QJsonArray& entities, const QString& name)
{
    // Returns the first entity with that name. When there is none it returns an empty object,
    // which callers test with isEmpty.
    for (const QJsonValue& e : entities)
        if (e.toObject().value("name").toString() == name)
            return e.toObject();
    return {};
}

struct Point3
{
    double x, y, z;
};

Point3 pointOf(const QJsonObject& o)
{
    // Missing coordinates read as 0.
    return {o.value("x").toDouble(), o.value("y").toDouble(), o.value("z").toDouble()};
}

void expectNear(const Point3& actual, const Point3& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The SPL maps as the processor reports them: names in order, and the levels
// and points of each map that has them.
struct Maps
{
    QStringList names;
    // Keyed by map name; a map reported without points appears in names but has no entries here.
    std::map<QString, std::vector<double>> levels;
    std::map<QString, std::vector<Point3>> points;
};

Maps readMaps(MainWindow& window)
{
    Maps maps;
    for (const QJsonValue& v : jsonObject(callText(window, "getSplMap")).value("pairings").toArray()) {
        const QJsonObject p = v.toObject();
        const QString name = p.value("name").toString();
        maps.names << name;
        // A pairing without points stays in names, so the order check in checkFirstMaps does not
        // depend on which maps carry levels.
        if (!p.contains("points"))
            continue;
        for (const QJsonValue& pt : p.value("points").toArray()) {
            maps.levels[name].push_back(pt.toObject().value("spl").toDouble());
            maps.points[name].push_back(pointOf(pt.toObject()));
        }
    }
    return maps;
}

// The two venue surfaces whose maps every level comparison uses.
const QStringList kSurfaces{QStringLiteral("Surface 1"), QStringLiteral("Surface 2")};

// Every surface map's levels, each at its point index.
using SurfaceLevels = std::map<QString, std::vector<double>>;

SurfaceLevels surfaceLevels(MainWindow& window)
{
    const Maps maps = readMaps(window);
    SurfaceLevels levels;
    for (const QString& s : kSurfaces)
        if (auto it = maps.levels.find(s); it != maps.levels.end())
            levels[s] = it->second;
    return levels;
}

bool engineIdle()
{
    auto engine = CurrentAcousticsEngine();
    // No engine counts as busy, so waits keep polling instead of reading maps.
    return engine && !engine->isCalculating();
}

// Waits, with the engine idle, until each surface map holds as many levels
// as the reference and the test holds between the two; the levels then.
using MapTest = std::function<bool(const std::vector<double>& now, const std::vector<double>& before)>;

SurfaceLevels waitForSurfaces(MainWindow& window, const SurfaceLevels& reference, const MapTest& holds,
                              const char* what)
{
    SurfaceLevels now;
    const bool reached = QTest::qWaitFor(
        [&] {
            // Maps are read only while the engine is idle, so a comparison never sees a map in the
            // middle of a recalculation.
            if (!engineIdle())
                return false;
            now = surfaceLevels(window);
            for (const QString& s : kSurfaces) {
                // operator[] inserts an empty vector for a surface without levels, which then
                // fails the empty check.
                const auto& a = now[s];
                // at() requires the reference to hold both surfaces; the references here come from
                // surfaceLevels after both maps exist.
                const auto& b = reference.at(s);
                // Sizes must match before holds compares element by element; an empty map never
                // passes.
                if (a.size() != b.size() || a.empty() || !holds(a, b))
                    return false;
            }
            return true;
        },
        kCalculationMs);
    // On timeout the last levels read are still returned, and later steps go on with them.
    EXPECT_TRUE(reached) << what;
    return now;
}

// Every level of every surface map in the relation to the reference's level.
SurfaceLevels waitForLevels(MainWindow& window, const SurfaceLevels& reference,
                            const std::function<bool(double now, double before)>& relation, const char* what)
{
    return waitForSurfaces(
        window, reference,
        [&](const std::vector<double>& a, const std::vector<double>& b) {
            // Compared point by point by index. With the relation before - now = 6, a reference
            // level of 90.0 passes for 84.0 and fails for 84.5.
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!relation(a[i], b[i]))
                    return false;
            return true;
        },
        what);
}

// Every surface map changed somewhere from the reference.
SurfaceLevels waitForChange(MainWindow& window, const SurfaceLevels& reference, const char* what)
{
    return waitForSurfaces(
        window, reference,
        [](const std::vector<double>& a, const std::vector<double>& b) {
            // One point that differs by more than 0.01 is enough to count as a change.
            for (std::size_t i = 0; i < a.size(); ++i)
                if (std::abs(a[i] - b[i]) > 0.01)
                    return true;
            return false;
        },
        what);
}

bool within(double now, double before)
{
    // The tolerance used to treat a level as unchanged after undo or redo.
    return std::abs(now - before) <= 0.01;
}

// ---- Input as the user gives it -----------------------------------------

// Scrolls the widget into view where a scroll area holds it, as a user would.
void scrollTo(QWidget* widget)
{
    // Only the nearest enclosing scroll area is asked to scroll.
    for (QWidget* p = widget->parentWidget(); p != nullptr; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(widget);
            return;
        }
}

// The click goes through the window, to whatever the window has at the
// point: it must be the widget.
void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << qPrintable(widget->objectName());
    ASSERT_TRUE(widget->isEnabled()) << qPrintable(widget->objectName());
    scrollTo(widget);
    QWidget* top = widget->window();
    // Hit-tests the top-level window at the widget's centre, so an overlay or a clipped widget
    // fails here instead of the click silently going elsewhere.
    QWidget* hit = top->childAt(widget->mapTo(top, widget->rect().center()));
    ASSERT_TRUE(hit == widget || widget->isAncestorOf(hit))
        << qPrintable(widget->objectName()) << " is covered by " << (hit ? qPrintable(hit->objectName()) : "nothing");
    // The mouse click itself is sent straight to the widget at its centre.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void clickNamed(MainWindow& window, const char* name)
{
    // Only QAbstractButton children match, so a widget of another type with the same name is not
    // found.
    auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    click(button);
}

void keepKeyboard(QWidget* widget)
{
    // Makes the widget's window the active one when another window is active.
    if (QApplication::activeWindow() != widget->window())
        QApplication::setActiveWindow(widget->window());
}

// Clicks into a one-line field, types over its text and commits with Return.
void typeInto(BoundPropertiesGrid* grid, const char* name, const QString& text)
{
    BindableProperty* property = grid->property(QString::fromLatin1(name));
    ASSERT_NE(property, nullptr) << name;
    // Only line-edit controls are supported; any other control type fails here.
    auto* control = dynamic_cast<LineEditPropertyImpl*>(property->control());
    ASSERT_NE(control, nullptr) << name;
    MyLineEdit* edit = control->textField();
    // Without a window manager nothing gives the keyboard back to a window
    // that another test's window took it from.
    keepKeyboard(edit);
    // The window's activation, posted after the click, may give the focus
    // back to the widget that had it before: the user clicks again.
    for (int attempt = 0; attempt < 3 && !edit->hasFocus(); ++attempt) {
        click(edit);
        QApplication::processEvents();
    }
    // A numeric field selects its text for editing on the turn after it
    // takes the focus; a user types after that.
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus() && edit->selectedText() == edit->text(); }, kUiMs))
        << name << " focus " << edit->hasFocus() << " selected '" << qPrintable(edit->selectedText()) << "' of '"
        << qPrintable(edit->text()) << "' focus on "
        << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    // The typed text replaces the selection, which is the whole old text, and Return commits it.
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Opens a panel's list with the mouse and takes the option with the arrow
// keys and Return.
void choose(BoundPropertiesGrid* grid, const char* name, const QString& option)
{
    auto* combo = qobject_cast<QComboBox*>(grid->property(QString::fromLatin1(name))->widget());
    ASSERT_NE(combo, nullptr) << name;
    ASSERT_GE(combo->findText(option), 0) << qPrintable(option);
    keepKeyboard(combo);
    click(combo);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, kUiMs));
    // The target row is reached by counting from the current row. From row 0 to an option at row 2
    // that is two Down presses, then Return.
    const int from = list->currentIndex().row();
    const int to = combo->findText(option);
    for (int i = 0; i < std::abs(to - from); ++i)
        QTest::keyClick(list, to > from ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    // Waits until the popup has closed and the combo shows the option.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible() && combo->currentText() == option; }, kUiMs));
}

QVariant displayValue(BoundPropertiesGrid* grid, const char* name)
{
    // Reads a dynamic property the widget publishes for GUI tests: here the shown value, and below
    // the bound value.
    return grid->property(QString::fromLatin1(name))->widget()->property("squish_display_value");
}

QVariant boundValue(BoundPropertiesGrid* grid, const char* name)
{
    return grid->property(QString::fromLatin1(name))->widget()->property("squish_bound_value");
}

QAction* menuAction(MainWindow& window, const char* name)
{
    auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
}

// Any message box shown since the watch began.
struct MessageBoxWatch
{
    MessageBoxWatch()
    {
        // Every 10 ms it records the text of each visible message box and rejects the box, so no
        // dialog blocks the workflow.
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    seen << box->text();
                    box->reject();
                }
        });
        timer.start();
    }
    QTimer timer;
    QStringList seen;
};

// The user leaves without saving when the window is closed at the end.
void discardChangesOnClose()
{
    // Parented to the application, so it keeps polling through the final close. It clicks Discard
    // only on boxes titled "Save changes?".
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->isVisible() && box->windowTitle() == QStringLiteral("Save changes?"))
                if (QAbstractButton* discard = box->button(QMessageBox::Discard))
                    discard->click();
    });
    poll->start();
}

// ---- The design the workflows share --------------------------------------

const QString kVenueName = QStringLiteral("R&D <Main>; Hall B");
const QString kDesigner = QStringLiteral("\u00c5sa \u00d6berg");
const QString kVersion = QStringLiteral("2.1");
const QString kNotes = QStringLiteral("Balcony closed");

void fillDashboardAndContinue(MainWindow& window)
{
    // Xvfb runs no window manager to give the window the keyboard.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Everything after this types into the window, so it must be active first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, kUiMs));
    ASSERT_EQ(window.currentPage(), MainWindow::DashboardPage);
    auto* prefs = window.dashboard()->projectPreferencesControl();
    typeInto(prefs, "ProjectVenue", kVenueName);
    typeInto(prefs, "ProjectDesigner", kDesigner);
    typeInto(prefs, "ProjectVersion", kVersion);
    auto* notes = qobject_cast<QPlainTextEdit*>(prefs->property(QStringLiteral("ProjectNotes"))->widget());
    ASSERT_NE(notes, nullptr);
    keepKeyboard(notes);
    click(notes);
    ASSERT_TRUE(QTest::qWaitFor([notes] { return notes->hasFocus(); }, kUiMs));
    QTest::keyClicks(notes, kNotes);
    // The notes commit when they lose the focus, to the venue field here.
    click(dynamic_cast<LineEditPropertyImpl*>(prefs->property(QStringLiteral("ProjectVenue"))->control())->textField());
    // The three one-line fields commit on Return and are checked at once; the notes commit later,
    // so they are waited for.
    const ProjectSettings& settings = ProjectDefinition::instance().settings();
    EXPECT_EQ(settings.getVenueName(), kVenueName);
    EXPECT_EQ(settings.getDesigner(), kDesigner);
    EXPECT_EQ(settings.getVersion(), kVersion);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.getNotes() == kNotes; }, kUiMs));

    click(window.dashboard()->continueButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.currentPage() == MainWindow::VenuePage; }, kUiMs));
    // Surface 1 exists from the start at (1,0,0), and the stack must be empty, so the dashboard
    // edits leave no undo steps.
    const QJsonObject first = entityNamed(viewEntities(window, "openGLPlan"), QStringLiteral("Surface 1"));
    ASSERT_FALSE(first.isEmpty());
    expectNear(pointOf(first.value("pos").toObject()), {1, 0, 0});
    EXPECT_EQ(undoStackSize(window), 0);
}

void addSecondSurface(MainWindow& window)
{
    VenueTab* venue = window.venueTab();
    // The tool bar's add button creates Surface 2, which shows up in the plan view's read-out only
    // after a while.
    click(venue->planToolBar()->property(QStringLiteral("Toolbar_AddEntity"))->widget());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !entityNamed(viewEntities(window, "openGLPlan"), QStringLiteral("Surface 2")).isEmpty(); },
        kUiMs));
    const QJsonObject second = entityNamed(viewEntities(window, "openGLPlan"), QStringLiteral("Surface 2"));
    expectNear(pointOf(second.value("pos").toObject()), {4, 2, 0});
    // Placed where the plan view shows it.
    const QJsonObject pixel =
        jsonObject(callText(window, "worldToRealCordinates", QStringLiteral("openGLPlan"),
                            QStringLiteral("{\"x\":4,\"y\":2,\"z\":0}")));
    const QWidget* plan = venue->form().openGLPlan;
    EXPECT_TRUE(plan->rect().contains(pixel.value("x").toInt(), pixel.value("y").toInt()))
        << pixel.value("x").toInt() << "," << pixel.value("y").toInt();
    SurfacePropertiesControl* panel = venue->surfacePanel();
    EXPECT_DOUBLE_EQ(boundValue(panel, "Quad_FrontWidth").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(boundValue(panel, "Quad_BackWidth").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(boundValue(panel, "Quad_BackDepth").toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(boundValue(panel, "Quad_ListenerHeight").toDouble(), 1.0);
    // Adding the surface leaves exactly one undo step, named after the new surface.
    ASSERT_EQ(undoStackSize(window), 1);
    EXPECT_EQ(undoText(0), QStringLiteral("Add Surface 2"));

    // Undo and redo from the tool bar.
    click(venue->planToolBar()->property(QStringLiteral("Toolbar_Undo"))->widget());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return entityNamed(viewEntities(window, "openGLPlan"), QStringLiteral("Surface 2")).isEmpty(); },
        kUiMs));
    // After the undo, the venue root holds Surface 1 alone.
    EXPECT_EQ(ProjectDefinition::instance().venue().root()->children().size(), 1u);
    click(venue->planToolBar()->property(QStringLiteral("Toolbar_Redo"))->widget());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !entityNamed(viewEntities(window, "openGLPlan"), QStringLiteral("Surface 2")).isEmpty(); },
        kUiMs));
    expectNear(pointOf(entityNamed(viewEntities(window, "openGLPlan"), QStringLiteral("Surface 2"))
                           .value("pos")
                           .toObject()),
               {4, 2, 0});
    // Redo moves the index forward without adding a step, so the count stays 1.
    EXPECT_EQ(undoStackSize(window), 1);
}

// Where a widget lies, horizontally, inside the area that shows it.
::testing::AssertionResult insideHorizontally(const QWidget* widget, const QWidget* area)
{
    // The left edge in the area's coordinates. With left 10 and width 100 in an area 100 wide,
    // right is 110 and the check fails.
    const int left = widget->mapTo(area, QPoint(0, 0)).x();
    const int right = left + widget->width();
    if (left >= 0 && right <= area->width())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << widget->objectName().toStdString() << " spans " << left << " to "
                                         << right << " of " << area->width() << " pixels";
}

// At the program's minimum size the array's row, with its icons, and every
// field of the array panel are in sight without scrolling sideways.
void expectArrayPanelInSightAtMinimumSize(MainWindow& window)
{
    window.resize(window.minimumSize());
    // The wait pins the size to 1366x768, so any change to the window's minimum size shows up
    // here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(1366, 768); }, kUiMs));
    QApplication::processEvents();
    SpeakerAnalysisTab* tab = window.speakerTab();
    QScrollArea* scroll = tab->form().scrollAreaSpeakerProperties;
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    int fields = 0;
    for (QWidget* w : tab->arrayPanel()->widget()->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Only visible fields whose names start with Beam_ or Cluster_ are checked. At least 20
        // must be found, so a panel that lost its fields cannot pass with nothing to test.
        if (!w->isVisible() || !(name.startsWith(QLatin1String("Beam_")) || name.startsWith(QLatin1String("Cluster_"))))
            continue;
        ++fields;
        EXPECT_TRUE(insideHorizontally(w, scroll->viewport()));
    }
    EXPECT_GE(fields, 20);
    EntitySelectionControl* list = tab->entityList();
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    ASSERT_FALSE(list->rows().empty());
    const auto& row = *list->rows().front();
    // The mute, visibility and lock icons of the first row must fit inside the list's viewport.
    for (const QWidget* icon : {row.muteContainer(), row.visibilityContainer(), row.lockContainer()})
        EXPECT_TRUE(insideHorizontally(icon, list->viewport()));
}

void addFirstArray(MainWindow& window)
{
    clickNamed(window, "buttonSpeakerTab");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.currentPage() == MainWindow::SpeakerPage; }, kUiMs));
    SpeakerAnalysisTab* tab = window.speakerTab();
    // Counted from the current stack size, since the surface step is already on it.
    const int before = undoStackSize(window);
    click(tab->planToolBar()->property(QStringLiteral("Toolbar_AddEntity"))->widget());
    const QString name = QStringLiteral("Pyxo10 Array 1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !entityNamed(viewEntities(window, "openGLPlanSpkr"), name).isEmpty(); },
                                kUiMs));
    // The new array's default position, then the positions the panel derives for it.
    expectNear(pointOf(entityNamed(viewEntities(window, "openGLPlanSpkr"), name).value("pos").toObject()),
               {0.206, 0, 3.0});
    EXPECT_NEAR(boundValue(tab->arrayPanel(), "Beam_CenterPosition").toDouble(), 2.5075, 1e-9);
    EXPECT_NEAR(boundValue(tab->arrayPanel(), "Beam_BottomPosition").toDouble(), 2.015, 1e-9);
    ASSERT_EQ(undoStackSize(window), before + 1);
    EXPECT_EQ(undoText(before), QStringLiteral("Add Pyxo10 Array 1"));
    // The array also appears in both views of the venue tab.
    for (const char* view : {"openGLPlan", "openGLSide"})
        EXPECT_FALSE(entityNamed(viewEntities(window, view), name).isEmpty()) << view;
    expectArrayPanelInSightAtMinimumSize(window);
}

std::shared_ptr<BeamSpeakerClusterNode> arrayNamed(const QString& name)
{
    // Searches only the direct children of the venue root, comparing names as std::string.
    for (const auto& child : ProjectDefinition::instance().venue().root()->children())
        if (auto a = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(child); a && a->name() == name.toStdString())
            return a;
    return nullptr;
}

// Steering typed past its limit: the panel shows the limit, one step.
void steerFirstArray(MainWindow& window)
{
    BeamSpeakerPropertiesControl* panel = window.speakerTab()->arrayPanel();
    const int before = undoStackSize(window);
    // 30 is past the limit: exactly one undo step is recorded, and the field shows 20.
    typeInto(panel, "Beam_SteeringAngle1", QStringLiteral("30"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoStackSize(window) == before + 1; }, kUiMs));
    EXPECT_EQ(undoText(before), QStringLiteral("Modify Pyxo10 Array 1 steering"));
    EXPECT_DOUBLE_EQ(displayValue(panel, "Beam_SteeringAngle1").toDouble(), 20.0);
    // The same value again is no edit.
    typeInto(panel, "Beam_SteeringAngle1", QStringLiteral("30"));
    QApplication::processEvents();
    EXPECT_EQ(undoStackSize(window), before + 1);
    EXPECT_DOUBLE_EQ(displayValue(panel, "Beam_SteeringAngle1").toDouble(), 20.0);
}

bool autoCalculateOn()
{
    return ProjectDefinition::instance().settings().getAutoCalculate();
}

// The design of the workflows: the dashboard filled in, two surfaces and the
// first array, with automatic calculation off.
void designUpToFirstArray(MainWindow& window)
{
    fillDashboardAndContinue(window);
    // An ASSERT failure inside a helper returns only from that helper, so each step checks
    // HasFatalFailure before going on.
    if (testing::Test::HasFatalFailure())
        return;
    addSecondSurface(window);
    if (testing::Test::HasFatalFailure())
        return;
    addFirstArray(window);
    if (testing::Test::HasFatalFailure())
        return;
    // Automatic calculation must still be off, because the first workflow switches it on itself
    // and waits for the first calculation.
    ASSERT_FALSE(autoCalculateOn());
}

void designUpToSteering(MainWindow& window)
{
    designUpToFirstArray(window);
    if (testing::Test::HasFatalFailure())
        return;
    steerFirstArray(window);
}

// The program run from its start-up with the workflow's steps on its shown
// window; at the end the user closes it without saving.
void runWorkflow(const std::function<void(MainWindow&)>& steps)
{
    test::installStandardPackage();
    // The project is the process's: a workflow run before in this process
    // left its design, settings and undo steps in it.
    test::freshProject();
    test::ProcessArguments args({"pyxo"});
    bool ran = false;
    const auto body = [&](MainWindow& window) {
        // ran shows that the steps actually received a window; a zero result from runProgramWith
        // alone would not prove that.
        ran = true;
        // Installed before the steps, so it is already polling when the final close asks about
        // unsaved changes.
        discardChangesOnClose();
        steps(window);
    };
    EXPECT_EQ(test::runProgramWith(args, body), 0);
    EXPECT_TRUE(ran);
}

// ---- Workflow 1: design, calculate, report --------------------------------

void checkFirstMaps(const Maps& maps)
{
    // Four maps in this order: the two surfaces, the medial plane, then the array.
    EXPECT_EQ(maps.names, (QStringList{QStringLiteral("Surface 1"), QStringLiteral("Surface 2"),
                                       QStringLiteral("MedialPlane"), QStringLiteral("Pyxo10 Array 1")}));
    for (const QString& s : kSurfaces) {
        SCOPED_TRACE(s.toStdString());
        const auto& levels = maps.levels.at(s);
        // Each surface map has 176 points, all at height 1.0, and every level must be finite and
        // lie between 36 and 132.
        ASSERT_EQ(levels.size(), 176u);
        bool allEqual = true;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            EXPECT_DOUBLE_EQ(maps.points.at(s)[i].z, 1.0);
            EXPECT_TRUE(std::isfinite(levels[i]));
            EXPECT_GE(levels[i], 36.0);
            EXPECT_LE(levels[i], 132.0);
            allEqual = allEqual && levels[i] == levels[0];
        }
        // Every level being equal would mean the map shows no variation across the surface.
        EXPECT_FALSE(allEqual);
    }
}

TEST(AcceptanceWorkflow, DesignCalculateAndReport)
{
    // Catches the URLs the program asks to open, in place of a real browser.
    test::UrlCatcher browser;
    runWorkflow([&](MainWindow& window) {
        designUpToFirstArray(window);
        if (HasFatalFailure())
            return;
        SpeakerAnalysisTab* tab = window.speakerTab();
        BeamSpeakerPropertiesControl* panel = tab->arrayPanel();

        // Automatic calculation switched on in the live-map strip.
        click(tab->liveMapControls()->property(QStringLiteral("Spl_AutoCalculate"))->widget());
        ASSERT_TRUE(autoCalculateOn());
        Maps maps;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                maps = readMaps(window);
                // Both surfaces must carry levels, with the engine idle, before the first maps are
                // checked.
                return engineIdle() && maps.levels.count(kSurfaces[0]) && maps.levels.count(kSurfaces[1]);
            },
            kCalculationMs));
        checkFirstMaps(maps);
        if (HasFatalFailure())
            return;
        const SurfaceLevels unsteered = surfaceLevels(window);

        steerFirstArray(window);
        // Steering is waited for as a change against the unsteered levels.
        const SurfaceLevels steered = waitForChange(window, unsteered, "steering changes the levels");

        // Gain -6 dB: every level 6 dB lower; undone, as before.
        const int beforeGain = undoStackSize(window);
        const double gain = displayValue(panel, "Cluster_Gain").toDouble();
        typeInto(panel, "Cluster_Gain", QString::number(gain - 6.0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return undoStackSize(window) == beforeGain + 1; }, kUiMs));
        waitForLevels(window, steered, [](double now, double before) { return std::abs(before - now - 6.0) <= 0.01; },
                      "gain -6 dB lowers every level by 6 dB");
        click(tab->planToolBar()->property(QStringLiteral("Toolbar_Undo"))->widget());
        // Undo leaves the count unchanged and makes redo possible.
        EXPECT_EQ(undoStackSize(window), beforeGain + 1);
        EXPECT_TRUE(UndoManager::Instance().Stack()->canRedo());
        EXPECT_DOUBLE_EQ(displayValue(panel, "Cluster_Gain").toDouble(), gain);
        waitForLevels(window, steered, within, "undoing the gain restores the levels");

        // A second array of two modules; both steps undone and redone.
        const int beforeSecond = UndoManager::Instance().Stack()->index();
        click(tab->planToolBar()->property(QStringLiteral("Toolbar_AddEntity"))->widget());
        const QString second = QStringLiteral("Pyxo10 Array 2");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !entityNamed(viewEntities(window, "openGLPlanSpkr"), second).isEmpty(); }, kUiMs));
        expectNear(pointOf(entityNamed(viewEntities(window, "openGLPlanSpkr"), second).value("pos").toObject()),
                   {1.206, 1.0, 3.0});
        // Each step waited for on its own, so that the levels kept are those
        // of the two modules and not of a calculation in between.
        const SurfaceLevels one = waitForChange(window, steered, "the second array changes the levels");
        choose(panel, "Beam_Modules", QStringLiteral("2"));
        if (HasFatalFailure())
            return;
        // Two steps: adding the array and setting its module count.
        ASSERT_EQ(UndoManager::Instance().Stack()->index(), beforeSecond + 2);
        ASSERT_NE(arrayNamed(second), nullptr);
        EXPECT_EQ(boundValue(panel, "Beam_Modules").toString(), QStringLiteral("2"));
        const SurfaceLevels two = waitForChange(window, one, "a second module changes the levels");
        // Each undo through the processor must report that the stack moved.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(stepStack(window, "undo"));
        // Undoing pushes nothing: the two steps stay to be redone.
        EXPECT_EQ(UndoManager::Instance().Stack()->index(), beforeSecond);
        EXPECT_EQ(UndoManager::Instance().Stack()->count(), beforeSecond + 2);
        EXPECT_EQ(arrayNamed(second), nullptr);
        waitForLevels(window, steered, within, "undoing the second array restores the levels");
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(stepStack(window, "redo"));
        ASSERT_NE(arrayNamed(second), nullptr);
        EXPECT_EQ(UndoManager::Instance().Stack()->index(), beforeSecond + 2);
        EXPECT_EQ(UndoManager::Instance().Stack()->count(), beforeSecond + 2);
        // The redone levels are compared with the two-module levels read before the undo.
        waitForLevels(window, two, within, "redoing the second array brings its levels back");

        // The report: three modules of each item.
        clickNamed(window, "buttonBomTab");
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.currentPage() == MainWindow::ReportPage; }, kUiMs));
        auto* table = window.findChild<QTableView*>(QStringLiteral("tableBomInfo"));
        ASSERT_NE(table, nullptr);
        QAbstractItemModel* model = table->model();
        QStringList rows;
        // Rows with an empty item column are skipped; every other row must show quantity 3.
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString item = model->index(r, 0).data().toString();
            if (item.isEmpty())
                continue;
            EXPECT_EQ(model->index(r, 3).data().toUInt(), 3u) << qPrintable(item);
            rows << QStringLiteral("%1\t%2\t%3\t%4")
                        .arg(item, model->index(r, 1).data().toString(), model->index(r, 2).data().toString(),
                             model->index(r, 3).data().toString());
        }
        // Exactly two item rows.
        ASSERT_EQ(rows.size(), 2);

        clickNamed(window, "buttonCopy");
        // A title line, four labelled lines, a blank line, then the header and the rows as
        // tab-separated text, ending in a newline.
        const QString expected = QStringLiteral("UntitledProject\nVenue:\t") + kVenueName +
                                 QStringLiteral("\nDesigner:\t") + kDesigner + QStringLiteral("\nVersion:\t") +
                                 kVersion + QStringLiteral("\nNotes:\t") + kNotes +
                                 QStringLiteral("\n\nITEM\tSKU\tDESCRIPTION\tQUANTITY\n") + rows.join('\n') +
                                 QStringLiteral("\n");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

        // The preview in the user's own temporary place, shown by a browser.
        clickNamed(window, "buttonPreview");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.urls.isEmpty(); }, kUiMs));
        const QUrl url = browser.urls.last();
        ASSERT_TRUE(url.isLocalFile()) << qPrintable(url.toString());
        const QString page = url.toLocalFile();
        EXPECT_EQ(QFileInfo(page).fileName(), QStringLiteral("Report Preview.html"));
        // The page must lie inside both the home directory and the temporary directory.
        EXPECT_TRUE(page.startsWith(QDir::homePath() + QLatin1Char('/'))) << qPrintable(page);
        EXPECT_TRUE(page.startsWith(QDir::tempPath() + QLatin1Char('/'))) << qPrintable(page);

        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        ASSERT_FALSE(chromium.isEmpty()) << "chromium is not installed: run scripts/setup";
        QTemporaryDir profile;
        ASSERT_TRUE(profile.isValid());
        QProcess browserRun;
        // The browser is not ours: none of the sanitizer runtime preloaded
        // into the test reaches it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LD_PRELOAD", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            environment.remove(QString::fromLatin1(name));
        browserRun.setProcessEnvironment(environment);
        // Runs headless with a throw-away profile; --dump-dom prints the rendered DOM to standard
        // output.
        browserRun.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                    QStringLiteral("--disable-gpu"),
                                    QStringLiteral("--user-data-dir=") + profile.path(),
                                    QStringLiteral("--dump-dom"), url.toString()});
        const bool finished = browserRun.waitForFinished(60000);
        // A browser that does not finish is killed, so its process does not outlive the test.
        if (!finished) {
            browserRun.kill();
            browserRun.waitForFinished(5000);
        }
        ASSERT_TRUE(finished) << "chromium did not finish within 60 s";
        const QString dom = QString::fromUtf8(browserRun.readAllStandardOutput());
        // The &, < and > in the venue name must come out HTML-escaped, while the designer name is
        // matched as is.
        EXPECT_TRUE(dom.contains(QStringLiteral("R&amp;D &lt;Main&gt;; Hall B"))) << qPrintable(dom);
        EXPECT_TRUE(dom.contains(kDesigner)) << qPrintable(dom);
        // Four header cells, and three rows: the header plus the two items.
        EXPECT_EQ(dom.count(QStringLiteral("<th ")), 4) << qPrintable(dom);
        EXPECT_EQ(dom.count(QStringLiteral("<tr")), 3) << qPrintable(dom);
    });
}

// ---- Workflow 2: save, open, export ---------------------------------------

// What a view shows of the venue's surfaces and arrays, with their vertices.
struct ViewItem
{
    QString name;
    bool transparent, visible, locked, selected;
    Point3 pos;
    double yaw;
    std::vector<Point3> vertices;
};

// Keeps only entities whose names are listed. The vertices are the world positions from every
// geometry, in order.
std::vector<ViewItem> viewItems(MainWindow& window, const char* view, const QStringList& names)
{
    std::vector<ViewItem> items;
    for (const QJsonValue& v : viewEntities(window, view)) {
        const QJsonObject e = v.toObject();
        if (!names.contains(e.value("name").toString()))
            continue;
        ViewItem item{e.value("name").toString(), e.value("transparent").toBool(), e.value("visible").toBool(),
                      e.value("locked").toBool(), e.value("selected").toBool(),
                      pointOf(e.value("pos").toObject()), e.value("yaw").toDouble(), {}};
        for (const QJsonValue& g : e.value("geos").toArray())
            for (const QJsonValue& vertex : g.toObject().value("vertices").toArray())
                item.vertices.push_back(pointOf(vertex.toObject().value("worldpos").toObject()));
        items.push_back(item);
    }
    return items;
}

// Every entity name a view shows, with how often.
std::map<QString, int> entityNames(MainWindow& window, const char* view)
{
    // Counting each name lets duplicates or losses after reopening show up.
    std::map<QString, int> names;
    for (const QJsonValue& v : viewEntities(window, view))
        ++names[v.toObject().value("name").toString()];
    return names;
}

// The views of both work tabs as the user sees them: each tab shown in turn
// (a view builds an entity's geometry when it draws it), the selections
// cleared first, read once every listed item has its geometry.
struct ViewContents
{
    std::map<std::string, std::vector<ViewItem>> items;
    std::map<std::string, std::map<QString, int>> names;
};

ViewContents readViews(MainWindow& window, const QStringList& listed)
{
    // The selection is cleared in both tabs, so the selected flags compare equal across save and
    // reopen.
    window.venueTab()->adapter()->SetSelection(true, {}, true, false);
    window.speakerTab()->adapter()->SetSelection(true, {}, true, false);
    ViewContents contents;
    const struct
    {
        const char* button;
        int page;
        const char* views[2];
    } tabs[] = {{"buttonVenueTab", MainWindow::VenuePage, {"openGLPlan", "openGLSide"}},
                {"buttonSpeakerTab", MainWindow::SpeakerPage, {"openGLPlanSpkr", "openGLSideSpkr"}}};
    for (const auto& tab : tabs) {
        clickNamed(window, tab.button);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.currentPage() == tab.page; }, kUiMs)) << tab.button;
        for (const char* view : tab.views) {
            std::vector<ViewItem> items;
            // A listed item without vertices has not been drawn yet, so the read waits until every
            // item has them.
            const bool drawn = QTest::qWaitFor(
                [&] {
                    items = viewItems(window, view, listed);
                    if (items.empty())
                        return false;
                    for (const ViewItem& item : items)
                        if (item.vertices.empty())
                            return false;
                    return true;
                },
                kUiMs);
            EXPECT_TRUE(drawn) << view;
            contents.items[view] = items;
            contents.names[view] = entityNames(window, view);
        }
    }
    return contents;
}

TEST(AcceptanceWorkflow, SaveOpenAndExport)
{
    runWorkflow([](MainWindow& window) {
        designUpToSteering(window);
        if (HasFatalFailure())
            return;

        // The project file in the test's home directory.
        const QString project = QDir::home().filePath(QStringLiteral("Hall.at"));
        {
            // The dialog answer is scoped to this one menu action.
            test::FileDialogAnswer dialog(project);
            menuAction(window, "actionSaveAs")->trigger();
            EXPECT_TRUE(dialog.answered());
        }
        ASSERT_TRUE(QFile::exists(project));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Hall - Pyxo Design Tool"));

        const QStringList names{QStringLiteral("Surface 1"), QStringLiteral("Surface 2"),
                                QStringLiteral("Pyxo10 Array 1")};
        const ViewContents saved = readViews(window, names);
        // Four views are read, two per tab.
        ASSERT_EQ(saved.items.size(), 4u);

        {
            test::FileDialogAnswer dialog(project);
            menuAction(window, "actionOpen")->trigger();
            EXPECT_TRUE(dialog.answered());
        }
        EXPECT_EQ(ProjectDefinition::instance().fileName(), project);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Hall - Pyxo Design Tool"));
        // Opening a file starts with an empty undo stack.
        EXPECT_EQ(undoStackSize(window), 0);
        const ViewContents reopened = readViews(window, names);
        // Items are compared by index, so each view must list them in the same order after
        // reopening.
        for (const auto& [view, before] : saved.items) {
            SCOPED_TRACE(view);
            const std::vector<ViewItem>& now = reopened.items.at(view);
            EXPECT_EQ(reopened.names.at(view), saved.names.at(view));
            ASSERT_EQ(now.size(), before.size());
            for (std::size_t i = 0; i < now.size(); ++i) {
                const ViewItem& a = now[i];
                const ViewItem& b = before[i];
                SCOPED_TRACE(a.name.toStdString());
                EXPECT_EQ(a.name, b.name);
                EXPECT_EQ(a.transparent, b.transparent);
                EXPECT_EQ(a.visible, b.visible);
                EXPECT_EQ(a.locked, b.locked);
                EXPECT_EQ(a.selected, b.selected);
                expectNear(a.pos, b.pos);
                EXPECT_NEAR(a.yaw, b.yaw, 1e-6);
                ASSERT_EQ(a.vertices.size(), b.vertices.size());
                for (std::size_t k = 0; k < a.vertices.size(); ++k)
                    expectNear(a.vertices[k], b.vertices[k]);
            }
        }

        // The array picked in the list shows its steering.
        clickNamed(window, "buttonSpeakerTab");
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.currentPage() == MainWindow::SpeakerPage; }, kUiMs));
        EntitySelectionControl* list = window.speakerTab()->entityList();
        ASSERT_EQ(list->rowCount(), 1);
        // Clicks the centre of column 1 in the first row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(0, 1)).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.speakerTab()->adapter()->SelectedCount() == 1; }, kUiMs));
        // The reopened array keeps the limited steering value.
        EXPECT_DOUBLE_EQ(displayValue(window.speakerTab()->arrayPanel(), "Beam_SteeringAngle1").toDouble(), 20.0);

        // The export: one file, named after the project and the array.
        const QString out = QDir::home().filePath(QStringLiteral("export"));
        ASSERT_TRUE(QDir().mkpath(out));
        {
            test::FileDialogAnswer dialog(out);
            // Any message box during the export is recorded and fails the check below.
            MessageBoxWatch boxes;
            menuAction(window, "actionExportEaseData")->trigger();
            EXPECT_TRUE(dialog.answered());
            EXPECT_TRUE(boxes.seen.isEmpty()) << qPrintable(boxes.seen.join('\n'));
        }
        // Exactly one file, named after the project and the array, with the .xglc extension.
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("Hall-Pyxo10 Array 1.xglc")});
        const test::XglcLayout layout("Single Pyxo10", "Pyxo10 Array 1", {12}, 513);
        // The file is split at CR LF line ends before the layout check.
        layout.check(
            test::splitCrLf(test::readBytes(out + QStringLiteral("/Hall-Pyxo10 Array 1.xglc")).toStdString()));
    });
}

// ---- Workflow 3: send to the DSP design application -------------------------

// Stands in for the DSP design application on its port: reads every
// connection to its end.
struct DspListener
{
    DspListener()
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // Takes every pending connection at once; each socket appends to the same buffer.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { received += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, [this, socket] {
                    // Bytes still buffered are read on disconnect, before the end is counted.
                    received += socket->readAll();
                    ++ended;
                    socket->deleteLater();
                });
            }
        });
    }
    QTcpServer server;
    QByteArray received;
    int connections = 0;
    int ended = 0;
};

TEST(AcceptanceWorkflow, SendBeamInformation)
{
    // Overridden for this test and cleared after the run, so the send button is shown here and
    // later tests see no override.
    SpeakerAnalysisTab::overrideProductType(QStringLiteral("Windows"));
    runWorkflow([](MainWindow& window) {
        designUpToSteering(window);
        if (HasFatalFailure())
            return;
        DspListener dsp;
        // Must be listening on the port before the click.
        ASSERT_TRUE(dsp.server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 10003))
            << qPrintable(dsp.server.errorString());
        QAbstractButton* send = window.speakerTab()->form().buttonSendToWLD;
        ASSERT_TRUE(send->isVisible());
        EXPECT_EQ(send->text(), QStringLiteral("Send to WLD"));
        const auto array = arrayNamed(QStringLiteral("Pyxo10 Array 1"));
        ASSERT_NE(array, nullptr);
        QString document;
        // The expected bytes are the output of the same XML writer for this array.
        writeBeamInfoXml(document, array);

        MessageBoxWatch boxes;
        click(send);
        // The button is disabled while sending and must be enabled again once the connection has
        // ended.
        EXPECT_FALSE(send->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return dsp.ended == 1 && send->isEnabled(); }, 15000))
            << "connections " << dsp.connections << ", ended " << dsp.ended << ", send enabled " << send->isEnabled();
        EXPECT_EQ(dsp.connections, 1);
        EXPECT_EQ(dsp.received, document.toUtf8());
        // The limited steering value of 20 must appear in the sent XML.
        EXPECT_TRUE(dsp.received.contains("<Property name=\"SteerAngle\" value=\"20.0\"")) << dsp.received.constData();
        EXPECT_TRUE(boxes.seen.isEmpty()) << qPrintable(boxes.seen.join('\n'));
    });
    SpeakerAnalysisTab::overrideProductType(QString());
}

} // namespace
} // namespace quanvel

int main(int argc, char** argv)
{
    // Runs all tests with a temporary home directory, so settings and saved files stay out of the
    // real home.
    return quanvel::test::runTestsInTemporaryHome(argc, argv);
}
