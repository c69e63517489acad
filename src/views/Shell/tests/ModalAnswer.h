#pragma once

// Answers the next parentless modal message box of the shell from a timer, as
// a user would, and keeps what it showed. With a title, only a box of that
// title is answered, so that a box expected after another one can wait.
#include "src/views/Shell/OpenLocalFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>

#include <memory>

namespace quanvel::test {

class ModalAnswer
{
public:
    using Button = QMessageBox::StandardButton;
    static constexpr Button Ok = QMessageBox::Ok;

    explicit ModalAnswer(Button button, QString onlyTitle = QString())
        : m_button(button), m_onlyTitle(std::move(onlyTitle)), m_timer(std::make_unique<QTimer>())
    {
        m_timer->setInterval(10);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { poll(); });
        m_timer->start();
    }

    // True once a box was found and answered.
    bool answered() const { return m_answered; }
    QString text() const { return m_text; }
    QString title() const { return m_title; }
    QMessageBox::Icon icon() const { return m_icon; }
    // Every push button of the box with the pointing hand and at least 80 x 24.
    bool buttonsFit() const { return m_buttonsFit; }
    bool hadParent() const { return m_hadParent; }
    // The title not elided in a title bar with the window icon and three
    // buttons, at the box's width and the toolkit's title-bar font.
    bool titleShownWhole() const { return m_titleShownWhole; }

private:
    void poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()
                || (!m_onlyTitle.isEmpty() && box->windowTitle() != m_onlyTitle))
                continue;
            m_timer->stop();
            m_text = box->text();
            m_title = box->windowTitle();
            m_icon = box->icon();
            m_hadParent = box->parentWidget() != nullptr;
            QStyleOptionTitleBar bar;
            bar.titleBarFlags = kTitleBarFlags;
            bar.rect = QRect(0, 0, box->width(), box->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar));
            const QRect label = box->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel);
            const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
            m_titleShownWhole = metrics.elidedText(m_title, Qt::ElideRight, label.width()) == m_title;
            m_buttonsFit = !box->buttons().isEmpty();
            for (QAbstractButton* button : box->buttons()) {
                m_buttonsFit = m_buttonsFit && button->cursor().shape() == Qt::PointingHandCursor
                               && button->minimumWidth() >= 80 && button->minimumHeight() >= 24;
            }
            m_answered = true;
            if (QAbstractButton* button = box->button(m_button))
                button->click();
            else
                box->reject();
            return;
        }
    }

    Button m_button;
    QString m_onlyTitle;
    std::unique_ptr<QTimer> m_timer;
    bool m_answered = false;
    bool m_buttonsFit = false;
    bool m_hadParent = false;
    bool m_titleShownWhole = false;
    QString m_text;
    QString m_title;
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
};

} // namespace quanvel::test
