#pragma once

// Answers the message boxes a test provokes: a timer finds the first visible
// box among the top-level widgets, records what it showed and clicks its OK
// button (or rejects a box without one).

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <memory>

namespace quanvel::test {

// What a message box showed before a timer answered it with its OK button.
struct SeenBox
{
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    Qt::CursorShape okCursor = Qt::ArrowCursor;
    QSize okMinimum;
    bool modal = false;
    bool parentless = false;
};

// While the returned timer lives, answers the first message box that shows
// with a click on its OK button.
inline std::unique_ptr<QTimer> answerNextMessageBox(SeenBox& seen)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, t, [t, &seen] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            t->stop();
            seen.seen = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttons = box->buttons().size();
            seen.modal = box->isModal();
            seen.parentless = box->parentWidget() == nullptr;
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (!ok) {
                box->reject();
                return;
            }
            seen.okCursor = ok->cursor().shape();
            seen.okMinimum = ok->minimumSize();
            QTest::mouseClick(ok, Qt::LeftButton);
            return;
        }
    });
    timer->start();
    return timer;
}

} // namespace quanvel::test
