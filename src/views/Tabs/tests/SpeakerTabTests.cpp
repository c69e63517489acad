// The loudspeakers/analysis tab built alone with its adapter, views and the
// standard package (never shown, so no OpenGL): the buttons, Delete and the
// panel's opacity follow the selection; "Send to WLD" is offered only where
// the product type is "windows"; the SPL column, the link, the position and a
// reset reach the right widgets; a beam-data send reports its end to the tab.
#include "src/data/Export/BeamInfoXml.h"
#include "src/data/Logging/LogWriter.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Undo/UndoManager.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/SPLVerticalRangeSliderWidget.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTabForm.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/Tabs/tests/MessageBoxAnswer.h"
#include "testing/FreshProject.h"
#include "testing/LogCapture.h"
#include "testing/Loudspeakers.h"
#include "testing/QtPrint.h"

#include <QFrame>
#include <QGraphicsEffect>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

const QString kLink = QStringLiteral("Toolbar_LinkViews");
const QString kDelete = QStringLiteral("Toolbar_DeleteEntity");
const QString kThrowLines = QStringLiteral("Toolbar_ThrowLines");
const QString kShowMap = QStringLiteral("Spl_ShowSplMap");

// Builds tabs as a system of that product type does, for the life of the scope.
struct ProductType
{
    explicit ProductType(const char* type) { SpeakerAnalysisTab::overrideProductType(QString::fromLatin1(type)); }
    ~ProductType() { SpeakerAnalysisTab::overrideProductType(QString()); }
};

std::vector<ToolBarControl*> barsOf(const SpeakerAnalysisTab& tab)
{
    return {tab.planToolBar(), tab.sideToolBar(), tab.rightToolBar()};
}

bool deleteEnabled(ToolBarControl* bar)
{
    return bar->property(kDelete)->widget()->isEnabled();
}

// The first n arrays of the plan view selected, as the list reports it.
void selectArrays(SpeakerAnalysisTab& tab, int n)
{
    std::vector<view::EntityPtr> chosen;
    for (const view::EntityPtr& e : tab.adapter()->PlanView()->entities())
        if (tab.adapter()->IsSelectable(e) && int(chosen.size()) < n)
            chosen.push_back(e);
    ASSERT_EQ(int(chosen.size()), n);
    tab.adapter()->SetSelection(true, chosen, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.entityList()->isSelectionHandlingSuppressed(); }, 2000));
}

} // namespace

TEST(SpeakerTab, ButtonsDeleteAndPanelFollowTheSelection)
{
    REQUIRE_STANDARD_PACKAGE();
    freshProject();
    const ProductType windows("windows");
    SpeakerAnalysisTab tab;
    const SpeakerAnalysisTabForm& form = tab.form();
    EXPECT_EQ(tab.objectName(), QStringLiteral("tabButtonSpeaker"));
    ASSERT_NE(tab.adapter(), nullptr);
    EXPECT_EQ(tab.adapter()->PlanView(), form.openGLPlanSpkr);
    EXPECT_EQ(tab.adapter()->SideView(), form.openGLSideSpkr);
    EXPECT_EQ(tab.entityList()->parentWidget(), form.speakerSelectionFrame);
    EXPECT_EQ(form.stackedWidgetSpeakerProperties->currentWidget(), tab.arrayPanel()->widget());
    EXPECT_EQ(tab.splPanel()->widget()->parentWidget(), form.splMapContainerFrame);
    EXPECT_EQ(tab.liveMapControls()->widget()->parentWidget(), form.liveSPLMapFrame);
    EXPECT_EQ(tab.colorMapSlider()->parentWidget(), form.splColorFrame);
    EXPECT_EQ(tab.splPanel()->colorMapSlider(), tab.colorMapSlider());
    EXPECT_EQ(tab.findChild<QWidget*>(QStringLiteral("SplColorMapWidget")), tab.colorMapSlider());

    // Nothing selected yet: Delete, Max Gain and Send are off.
    for (ToolBarControl* bar : barsOf(tab))
        EXPECT_FALSE(deleteEnabled(bar));
    EXPECT_FALSE(form.setMaxGainButton->isEnabled());
    EXPECT_FALSE(form.buttonSendToWLD->isEnabled());

    // The bars reach their frames, linked, on the first turn of the event loop;
    // the panel's opacity is set by then too.
    EXPECT_EQ(form.planToolbarContainerFrame->layout(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.rightToolbarContainerFrame->layout() != nullptr; }, 5000));
    EXPECT_EQ(tab.planToolBar()->widget()->parentWidget(), form.planToolbarContainerFrame);
    EXPECT_EQ(tab.sideToolBar()->widget()->parentWidget(), form.sideToolbarContainerFrame);
    EXPECT_EQ(tab.rightToolBar()->widget()->parentWidget(), form.rightToolbarContainerFrame);
    for (ToolBarControl* bar : barsOf(tab))
        EXPECT_EQ(bar->property(kLink)->value(), QVariant(true));
    EXPECT_EQ(tab.arrayPanel()->widget()->graphicsEffect() != nullptr, true);
    EXPECT_DOUBLE_EQ(tab.panelOpacity(), 0.35);

    for (int i = 0; i < 3; ++i)
        tab.adapter()->AddNewItem(false);
    ASSERT_EQ(tab.entityList()->rowCount(), 3);

    const struct
    {
        int selected;
        bool deleteOn, maxGainOn, sendOn;
        double opacity;
    } selections[] = {{2, true, true, false, 0.35}, {1, true, true, true, 0.9}, {3, true, true, false, 0.35},
                      {0, false, false, false, 0.35}};
    for (const auto& s : selections) {
        SCOPED_TRACE(s.selected);
        selectArrays(tab, s.selected);
        for (ToolBarControl* bar : barsOf(tab))
            EXPECT_EQ(deleteEnabled(bar), s.deleteOn);
        EXPECT_EQ(form.setMaxGainButton->isEnabled(), s.maxGainOn);
        EXPECT_EQ(form.buttonSendToWLD->isEnabled(), s.sendOn);
        EXPECT_DOUBLE_EQ(tab.panelOpacity(), s.opacity);
        EXPECT_EQ(tab.arrayPanel()->widget()->graphicsEffect() != nullptr, true);
    }

    // A click on "Set Max Gain" raises the two selected arrays by the smaller
    // headroom of the two, as one undo step.
    selectArrays(tab, 2);
    std::vector<std::shared_ptr<LoudspeakerClusterNode>> arrays;
    for (Id id : tab.adapter()->Selection().Selected())
        arrays.push_back(std::dynamic_pointer_cast<LoudspeakerClusterNode>(tab.adapter()->Links().NodeForId(id)));
    ASSERT_EQ(arrays.size(), 2u);
    ASSERT_TRUE(arrays[0] && arrays[1]);
    const double top = arrays[0]->getGain() + arrays[0]->getGainHeadroom();
    arrays[0]->setGain(top - 3.0);
    arrays[1]->setGain(top - 7.0);
    QUndoStack& stack = *UndoManager::Instance().Stack();
    stack.clear();
    auto* maxGain = tab.findChild<MyPropertyButton*>(QStringLiteral("setMaxGainButton"));
    ASSERT_NE(maxGain, nullptr);
    ASSERT_TRUE(maxGain->isEnabled());
    QTest::mouseClick(maxGain, Qt::LeftButton);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Set speakers to max gain"));
    EXPECT_NEAR(arrays[0]->getGain(), top, 1e-9);
    EXPECT_NEAR(arrays[1]->getGain(), top - 4.0, 1e-9);
    stack.undo();
    EXPECT_NEAR(arrays[0]->getGain(), top - 3.0, 1e-9);
    EXPECT_NEAR(arrays[1]->getGain(), top - 7.0, 1e-9);
    stack.clear();
}

// Where the product type is not "windows" there is no one to send to: the
// button is hidden and the array panel gets its room.
TEST(SpeakerTab, SendIsOfferedOnlyWhereTheProductTypeIsWindows)
{
    freshProject();
    const struct
    {
        const char* type;
        bool offered;
        int panelHeight;
    } systems[] = {{"windows", true, 725}, {"Windows", true, 725}, {"ubuntu", false, 825}, {"macos", false, 825}};
    for (const auto& s : systems) {
        SCOPED_TRACE(s.type);
        const ProductType type(s.type);
        SpeakerAnalysisTab tab;
        const SpeakerAnalysisTabForm& form = tab.form();
        EXPECT_EQ(form.buttonSendToWLD->isHidden(), !s.offered);
        for (QWidget* w : {form.widgetSpeakerPropertiesContainer,
                           static_cast<QWidget*>(form.stackedWidgetSpeakerProperties)}) {
            EXPECT_EQ(w->minimumHeight(), s.panelHeight) << w->objectName().toStdString();
            EXPECT_EQ(w->maximumHeight(), s.panelHeight) << w->objectName().toStdString();
        }
    }
}

// The SPL column collapses and expands by its button and goes with the
// show-map switch; the zoom link shows in every bar; the tool-bar column
// follows the position; a reset brings the start state back.
TEST(SpeakerTab, SplColumnLinkPositionAndReset)
{
    freshProject();
    SpeakerAnalysisTab tab;
    const SpeakerAnalysisTabForm& form = tab.form();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.rightToolbarContainerFrame->layout() != nullptr; }, 5000));

    const struct
    {
        const char* text;
        const char* tooltip;
        bool panelShown;
    } clicks[] = {{"<<", "Expand", false}, {">>", "Collapse", true}};
    EXPECT_EQ(form.hideSplButton->text(), QStringLiteral(">>"));
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.text);
        form.hideSplButton->click();
        EXPECT_EQ(form.hideSplButton->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(form.hideSplButton->toolTip(), QString::fromLatin1(c.tooltip));
        EXPECT_EQ(form.splMapContainerFrame->isHidden(), !c.panelShown);
    }

    // The show-map switch takes the whole column, colour slider included.
    BindableProperty* showMap = tab.liveMapControls()->property(kShowMap);
    ASSERT_NE(showMap, nullptr);
    showMap->setBoundValue(false, true);
    EXPECT_TRUE(form.splMapControlsFrame->isHidden());
    showMap->setBoundValue(true, true);
    EXPECT_FALSE(form.splMapControlsFrame->isHidden());

    // Unlinking in the side bar shows in all three.
    tab.sideToolBar()->property(kLink)->setBoundValue(false, true);
    for (ToolBarControl* bar : barsOf(tab))
        EXPECT_EQ(bar->property(kLink)->value(), QVariant(false));
    EXPECT_FALSE(tab.adapter()->IsZoomPaired());

    tab.onToolbarPositionChanged(UiTypes::Right);
    EXPECT_FALSE(form.rightToolbarContainerFrame->isHidden());
    tab.onToolbarPositionChanged(UiTypes::Top);
    EXPECT_TRUE(form.rightToolbarContainerFrame->isHidden());

    // Collapsed, hidden, unlinked, throw lines off: a reset undoes it all,
    // whatever the project says about the map.
    form.hideSplButton->click();
    showMap->setBoundValue(false, true);
    for (ToolBarControl* bar : barsOf(tab))
        bar->updateBoundPropertyValue(kThrowLines, false);
    ProjectSettings& settings = ProjectDefinition::instance().settings();
    settings.setSplVisibility(false);
    settings.setAutoCalculate(true);
    // The maps follow the switch the reset shows.
    SplAdapter spl(tab.splPanel());
    tab.adapter()->splAdapter = &spl;
    tab.resetTab();
    tab.adapter()->splAdapter = nullptr;
    EXPECT_TRUE(spl.autoCalculate());
    EXPECT_FALSE(form.splMapControlsFrame->isHidden());
    EXPECT_FALSE(form.splMapContainerFrame->isHidden());
    EXPECT_EQ(form.hideSplButton->text(), QStringLiteral(">>"));
    EXPECT_EQ(form.hideSplButton->toolTip(), QStringLiteral("Collapse"));
    for (ToolBarControl* bar : barsOf(tab)) {
        EXPECT_EQ(bar->property(kLink)->value(), QVariant(true));
        EXPECT_EQ(bar->property(kThrowLines)->value(), QVariant(true));
    }
    EXPECT_EQ(showMap->value(), QVariant(false));
    EXPECT_EQ(tab.liveMapControls()->property(QStringLiteral("Spl_AutoCalculate"))->value(), QVariant(true));
    EXPECT_FALSE(tab.arrayPanel()->property(QStringLiteral("Beam_PosX"))->widget()->isEnabled());

    tab.onThemeChanged(UiTypes::Night);
    EXPECT_EQ(tab.theme(), UiTypes::Night);
    EXPECT_EQ(form.liveSPLMapFrame->styleSheet(),
              QStringLiteral("QFrame { background-color: #242424; } "
                             "QPushButton { background-color: #3b3b3b; border-radius: 12px; color: #F8F8F8; }"
                             "QPushButton:hover { background-color: #cccccc; border: none; color: #242424; }"
                             "QPushButton:pressed { border-style: offset; border-width: 4px; }"));
}

// A send that ends in failure is shown in a parentless modal warning, whose
// reason is logged once the box is closed; Send comes back only for a single
// selected array.
TEST(SpeakerTab, FailedTransferWarnsAndLogsItsReason)
{
    REQUIRE_STANDARD_PACKAGE();
    freshProject();
    const ProductType windows("windows");
    SpeakerAnalysisTab tab;
    for (int i = 0; i < 2; ++i)
        tab.adapter()->AddNewItem(false);

    // A port nobody listens on.
    quint16 closedPort = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        closedPort = server.serverPort();
    }
    const WldTransferTarget original = WldFileTransferer::target();
    WldFileTransferer::setTarget({QStringLiteral("127.0.0.1"), closedPort, 50});

    for (int selected : {1, 2}) {
        SCOPED_TRACE(selected);
        selectArrays(tab, selected);
        LogCapture log;
        SeenBox box;
        const auto answer = answerNextMessageBox(box);
        tab.adapter()->Transferer().transfer(QStringLiteral("<beamInfo/>"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.seen && !tab.adapter()->Transferer().isBusy(); }, 10000));
        EXPECT_EQ(box.title, QStringLiteral("WARNING"));
        EXPECT_EQ(box.text, QStringLiteral("Could not connect to Wavelane Designer"));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.buttons, 1);
        EXPECT_EQ(box.okCursor, Qt::PointingHandCursor);
        EXPECT_EQ(box.okMinimum, QSize(80, 24));
        EXPECT_TRUE(box.modal);
        EXPECT_TRUE(box.parentless);
        EXPECT_TRUE(log.contains("Could not connect to Wavelane Designer. Reason: "));
        EXPECT_EQ(tab.form().buttonSendToWLD->isEnabled(), selected == 1);
    }
    WldFileTransferer::setTarget(original);
}

namespace {

// Stands in for the DSP design application: reads every connection to its end.
struct Receiver
{
    Receiver()
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                received.push_back({});
                const std::size_t index = received.size() - 1;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, index] {
                    received[index] += socket->readAll();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, [this, socket] {
                    ++ended;
                    socket->deleteLater();
                });
            }
        });
        EXPECT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    }

    QTcpServer server;
    std::vector<QByteArray> received;
    int ended = 0;
};

} // namespace

// "Send to WLD" hands the selected array's beam information to the DSP design
// application and stays off until the transfer has reported. Rows added by a
// load (or any other add that selects nothing) report one selected array
// each, which leaves Send on with nothing selected: a click then only says so.
TEST(SpeakerTab, SendDeliversTheSelectedArraysBeamInformation)
{
    REQUIRE_STANDARD_PACKAGE();
    freshProject();
    const ProductType windows("windows");
    SpeakerAnalysisTab tab;
    MyPropertyButton* send = tab.form().buttonSendToWLD;
    for (int i = 0; i < 2; ++i)
        tab.adapter()->AddNewItem(false);
    Receiver receiver;
    const WldTransferTarget original = WldFileTransferer::target();
    WldFileTransferer::setTarget({QStringLiteral("127.0.0.1"), receiver.server.serverPort(), 50});

    selectArrays(tab, 1);
    ASSERT_EQ(tab.adapter()->SelectedCount(), 1);
    std::shared_ptr<BeamSpeakerClusterNode> chosen;
    for (const view::EntityPtr& e : tab.adapter()->PlanView()->entities())
        if (!chosen && e->isSelected())
            chosen = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(tab.adapter()->Links().NodeForId(e->uniqueId()));
    ASSERT_TRUE(chosen);
    QString expected;
    writeBeamInfoXml(expected, chosen);
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_TRUE(send->isEnabled());
    send->click();
    EXPECT_FALSE(send->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.ended == 1 && !tab.adapter()->Transferer().isBusy(); }, 10000));
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0], expected.toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return send->isEnabled(); }, 5000));

    selectArrays(tab, 0);
    EXPECT_FALSE(send->isEnabled());
    tab.adapter()->AddNode(makeArray(1), false, true, false, ModelAdapter::Only);
    ASSERT_EQ(tab.adapter()->SelectedCount(), 0);
    ASSERT_TRUE(send->isEnabled());
    // Max Gain is left on the same way; clicked, it finds nothing to raise.
    MyPropertyButton* maxGain = tab.form().setMaxGainButton;
    ASSERT_TRUE(maxGain->isEnabled());
    QUndoStack& stack = *UndoManager::Instance().Stack();
    stack.clear();
    QTest::mouseClick(maxGain, Qt::LeftButton);
    EXPECT_EQ(stack.count(), 0);
    SeenBox box;
    const auto answer = answerNextMessageBox(box);
    send->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.seen; }, 5000));
    EXPECT_EQ(box.title, QStringLiteral("WARNING"));
    EXPECT_EQ(box.text, QStringLiteral("No items were selected for the Wavelane Designer"));
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_TRUE(box.modal);
    EXPECT_TRUE(box.parentless);
    EXPECT_FALSE(tab.adapter()->Transferer().isBusy());
    WldFileTransferer::setTarget(original);
}
