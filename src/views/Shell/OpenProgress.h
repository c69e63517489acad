#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>

class QWidget;

namespace quanvel {

// The progress of building the work tabs from an opened project, one step per
// node each tab takes in. The dialog shows only when the whole is expected to
// take longer than a second; it has no cancel button (a half-built tab would
// not match its project) and blocks the window's input while it runs.
class OpenProgress
{
public:
    OpenProgress(QWidget* window, int steps);
    ~OpenProgress();
    OpenProgress(const OpenProgress&) = delete;
    OpenProgress& operator=(const OpenProgress&) = delete;

    // One more step done. The dialog is told at most every 100 ms: once shown,
    // each update lets the event loop run to draw it.
    void step();

    const QProgressDialog& dialog() const { return m_dialog; }

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_sinceUpdate;
    int m_done = 0;
};

} // namespace quanvel
