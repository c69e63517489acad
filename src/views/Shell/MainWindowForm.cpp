/*
 * Builds the main window's widget tree on a QMainWindow. The central widget holds a zero-margin
 * vertical layout that stacks three bands: a frame fixed at 60 pixels, a grid holding the page
 * stack, and a frame fixed at 8 pixels. A toolbar that cannot be moved or floated sits at the top.
 * Every member pointer stays nullptr until setupUi runs, and each widget is parented to the window
 * or its central widget so that it goes with the window.
 */
#include "src/views/Shell/MainWindowForm.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QMainWindow>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace quanvel {

void MainWindowForm::setupUi(QMainWindow* window)
{
    // A name the caller has already set is kept; only an unnamed window gets this one.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("quanvel__MainWindow"));
    window->resize(1366, 768);
    // The minimum equals the initial size, so the window can never be shrunk below 1366 by 768.
    window->setMinimumSize(1366, 768);
    window->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // A style sheet on the window cascades to every descendant, so any horizontal splitter handle
    // inside gets this 13-pixel gradient look.
    window->setStyleSheet(QStringLiteral("QSplitter::handle:horizontal {\n"
                                         "background: qlineargradient(x1:0, y1:0, x2:1, y2:1,\n"
                                         "    stop:0 #eee, stop:1 #ccc);\n"
                                         "border: 1px solid #777;\n"
                                         "width: 13px;\n"
                                         "margin-top: 2px;\n"
                                         "margin-bottom: 2px;\n"
                                         "border-radius: 4px;\n"
                                         "}"));
    window->setWindowIcon(QIcon(QStringLiteral(":/Resources/Icons/PyxoDesignTool.ico")));

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Zero spacing and zero margins make the three bands touch each other and the window's edges.
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    toolbarFrame = new QFrame(centralWidget);
    toolbarFrame->setObjectName(QStringLiteral("toolbarFrame"));
    toolbarFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Equal minimum and maximum heights with a Fixed vertical policy pin the frame at 60 pixels
    // whatever the window's height.
    toolbarFrame->setMinimumHeight(60);
    toolbarFrame->setMaximumHeight(60);
    verticalLayout->addWidget(toolbarFrame);

    // The grid is created without a parent; addLayout below makes verticalLayout its owner.
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    const int top = window->style()->pixelMetric(QStyle::PM_LayoutTopMargin);
    // A style may report a negative metric, so it is clamped to zero; a reported 11 gives margins
    // 10, 11, 10, 0, and -1 gives 10, 0, 10, 0.
    gridLayout->setContentsMargins(10, top < 0 ? 0 : top, 10, 0);
    stackedWidget = new QStackedWidget(centralWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The stack is the grid's only item, and with its Expanding policy it takes all the height the
    // two fixed frames leave.
    gridLayout->addWidget(stackedWidget, 0, 0);
    verticalLayout->addLayout(gridLayout);

    frameBottomBorder = new QFrame(centralWidget);
    frameBottomBorder->setObjectName(QStringLiteral("frameBottomBorder"));
    frameBottomBorder->setMinimumHeight(8);
    frameBottomBorder->setMaximumHeight(8);
    verticalLayout->addWidget(frameBottomBorder);

    window->setCentralWidget(centralWidget);

    mainToolBar = new QToolBar(window);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    mainToolBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QFont font = mainToolBar->font();
    font.setPointSize(16);
    mainToolBar->setFont(font);
    // With no context menu and neither moving nor floating allowed, the user cannot hide or drag
    // the toolbar away.
    mainToolBar->setContextMenuPolicy(Qt::NoContextMenu);
    mainToolBar->setMovable(false);
    mainToolBar->setFloatable(false);
    mainToolBar->setAllowedAreas(Qt::TopToolBarArea | Qt::RightToolBarArea);
    mainToolBar->addSeparator();
    mainToolBar->setMinimumSize(100, 40);
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);

    // The title is translated under the main window's context, so translations must be filed under
    // that context.
    window->setWindowTitle(QCoreApplication::translate("quanvel::MainWindow", "Pyxo Design Tool"));
}

} // namespace quanvel
