#pragma once

// Answers the next parentless modal file dialog from a timer, as a user
// would: chooses the given path, or cancels when it is empty. Keeps what the
// dialog showed.
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <memory>

namespace quanvel::test {

class FileDialogAnswer
{
public:
    explicit FileDialogAnswer(QString path) : m_path(std::move(path)), m_timer(std::make_unique<QTimer>())
    {
        m_timer->setInterval(10);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { poll(); });
        m_timer->start();
    }

    bool answered() const { return m_answered; }
    // What the dialog gave back when it was accepted.
    QString chosen() const { return m_chosen; }
    QString title() const { return m_title; }
    QString directory() const { return m_directory; }
    // The name in the dialog's name field when it came up.
    QString preselected() const { return m_preselected; }
    bool hadParent() const { return m_hadParent; }
    QFileDialog::FileMode fileMode() const { return m_fileMode; }

private:
    void poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible())
                continue;
            m_timer->stop();
            m_answered = true;
            m_title = dialog->windowTitle();
            m_directory = dialog->directory().absolutePath();
            m_hadParent = dialog->parentWidget() != nullptr;
            m_fileMode = dialog->fileMode();
            const QStringList selected = dialog->selectedFiles();
            m_preselected = selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName();
            if (m_path.isEmpty()) {
                dialog->reject();
            } else {
                // Past the dialog's own checks, as an accepted choice of that path.
                if (dialog->fileMode() == QFileDialog::Directory)
                    dialog->setDirectory(m_path);
                else {
                    // selectFile leaves the name field alone while that field
                    // has the focus, which depends on when the dialog's window
                    // was activated.
                    if (QWidget* focused = dialog->focusWidget())
                        focused->clearFocus();
                    dialog->selectFile(m_path);
                }
                static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
                const QStringList chosen = dialog->selectedFiles();
                m_chosen = chosen.isEmpty() ? QString() : chosen.first();
            }
            return;
        }
    }

    QString m_path;
    std::unique_ptr<QTimer> m_timer;
    bool m_answered = false;
    bool m_hadParent = false;
    QString m_title;
    QString m_chosen;
    QString m_directory;
    QString m_preselected;
    QFileDialog::FileMode m_fileMode = QFileDialog::AnyFile;
};

} // namespace quanvel::test
