#pragma once

class QFrame;
class QGridLayout;
class QMainWindow;
class QStackedWidget;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace quanvel {

// The widgets of the main window: the tool-bar frame at the top, the stacked
// pages below it and a thin bottom border. The object names are those the
// style sheets and the GUI tests look for. The widgets belong to the window.
struct MainWindowForm
{
    QWidget* centralWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* toolbarFrame = nullptr;
    QGridLayout* gridLayout = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QFrame* frameBottomBorder = nullptr;
    QToolBar* mainToolBar = nullptr;

    // Builds the widgets on window, which owns them from then on.
    void setupUi(QMainWindow* window);
};

} // namespace quanvel
