#pragma once

#include <QDialog>
#include <QMetaObject>

class QListWidget;
class QPushButton;

namespace quanvel {

// A live view of the log while it is shown: every written line at the top,
// newest first, at most 5000 lines. While paused new lines are dropped and
// the shown ones can be copied or cleared. Closing it never ends the program.
class DiagnosticDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DiagnosticDialog(QWidget* parent = nullptr);
    ~DiagnosticDialog() override;

    // Showing connects the logger's lines (once, however often it is shown),
    // hiding disconnects them.
    void setVisible(bool visible) override;

    QListWidget* messages() const { return m_list; }
    QPushButton* pauseButton() const { return m_pause; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* closeButton() const { return m_close; }
    int maxRows() const { return m_maxRows; }

public slots:
    void handleRxLogEvent(QString msg);
    void btnPauseClicked();
    void btnCopyClicked();
    void btnClearClicked();
    void btnCloseClicked();
    // Paused: the button offers "Resume" and Copy and Clear are available.
    void enablePausedControls(bool isEnabled);

private:
    bool isPaused() const;

    QListWidget* m_list = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_close = nullptr;
    int m_maxRows = 5000;
    QMetaObject::Connection m_feed;
};

} // namespace quanvel
